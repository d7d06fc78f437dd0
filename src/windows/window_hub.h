#pragma once

#include <array>
#include <functional>
#include <memory>

#include "windows/backup_flow.h"
#include "windows/diag_flow.h"

namespace velbrin::windows {

// One tool window as the hub drives it: view::ToolWindow on screen, a fake
// in tests. Created on the first opening and kept for the life of the hub.
class HubWindow {
public:
    virtual ~HubWindow() = default;
    // Shows it and brings it to the front (creating the native window on first use).
    virtual void show() = 0;
    // Hides it; the next show() reuses it.
    virtual void close() = 0;
    // Shown, not minimised, and not covered as far as the window system tells.
    [[nodiscard]] virtual bool inView() const = 0;
};

enum class ToolSlot { backup, mount, diag };

// Opens, reuses and closes the three tool windows of the tenant side. The
// diagnostics window is never open together with the other two. Main thread only.
class WindowHub {
public:
    // Makes the window of a slot on its first opening.
    using MakeWindow = std::function<std::unique_ptr<HubWindow>(ToolSlot, WindowHub&)>;

    WindowHub(BackupFlow& backup, DiagFlow& diag, MakeWindow make);
    ~WindowHub();
    WindowHub(const WindowHub&) = delete;
    WindowHub& operator=(const WindowHub&) = delete;

    // Resets the backup flow to `screen`, closes the diagnostics window, shows the backup window.
    void openBackup(BackupFlow::Screen screen);
    // Closes the diagnostics window and shows the mount window. The flag comes
    // from the tools card's acceleration action and changes nothing shown.
    void openMount(bool scrollToConnection = false);
    // Back to a fresh form unless a send is in flight, closes the backup and
    // mount windows, shows the diagnostics window.
    void openDiag();
    void closeDiag();
    // Closes the backup window (its "continue in the background" button).
    void closeBackup();

    // True only while the backup window is on its home screen, shown and not covered.
    [[nodiscard]] bool backupVisible() const;
    // Whether the slot's window has been made.
    [[nodiscard]] bool made(ToolSlot slot) const { return window(slot) != nullptr; }

private:
    [[nodiscard]] HubWindow* window(ToolSlot slot) const { return slots_[static_cast<int>(slot)].get(); }
    void show(ToolSlot slot);
    void close(ToolSlot slot);

    BackupFlow& backup_;
    DiagFlow& diag_;
    MakeWindow make_;
    std::array<std::unique_ptr<HubWindow>, 3> slots_;
};

}  // namespace velbrin::windows
