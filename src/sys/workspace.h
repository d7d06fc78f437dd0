#pragma once

#include <filesystem>
#include <string>

namespace velbrin::sys {

// What the desktop offers for opening things.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens a web page in the default browser. Only http and https URLs are
    // opened; anything else is refused (false).
    virtual bool openUrl(const std::string& url) = 0;
    // Opens a file or folder with its default application.
    virtual bool openFile(const std::filesystem::path& path) = 0;
    // Starts an application by its path.
    virtual bool openApplication(const std::filesystem::path& path) = 0;
    // Opens a system settings pane by its identifier; false where the desktop has none.
    virtual bool openSettingsPane(const std::string& pane) = 0;
    // Whether an application with this identifier runs for the user.
    virtual bool isApplicationRunning(const std::string& identifier) = 0;
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void setText(const std::string& text) = 0;
};

[[nodiscard]] bool isWebUrl(const std::string& url);

}  // namespace velbrin::sys
