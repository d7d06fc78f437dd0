#pragma once

#include "sys/workspace.h"

namespace velbrin::sys {

// The Linux desktop: URLs and files through the desktop's opener (xdg-open
// through Qt), applications started detached.
class QtWorkspace : public Workspace {
public:
    bool openUrl(const std::string& url) override;
    bool openFile(const std::filesystem::path& path) override;
    bool openApplication(const std::filesystem::path& path) override;
    bool openSettingsPane(const std::string& pane) override;
    bool isApplicationRunning(const std::string& identifier) override;
};

class QtPasteboard : public Pasteboard {
public:
    void setText(const std::string& text) override;
};

}  // namespace velbrin::sys
