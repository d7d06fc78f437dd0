/*
 * Keeps one lazily made window per slot. It makes a window on the first show and reuses it
 * afterwards. It keeps the diagnostics window apart from the other two by closing the other
 * windows whenever one side is opened.
 */
#include "windows/window_hub.h"

#include <utility>

namespace velbrin::windows {

WindowHub::WindowHub(BackupFlow& backup, DiagFlow& diag, MakeWindow make)
    : backup_(backup), diag_(diag), make_(std::move(make)) {}

WindowHub::~WindowHub() = default;

void WindowHub::show(ToolSlot slot) {
    auto& w = slots_[static_cast<int>(slot)];
    // Without a factory nothing is made and show does nothing. If the factory returns null, the
    // slot stays empty and the next show tries again.
    if (!w && make_) w = make_(slot, *this);
    if (w) w->show();
}

void WindowHub::close(ToolSlot slot) {
    if (HubWindow* w = window(slot)) w->close();
}

void WindowHub::openBackup(BackupFlow::Screen screen) {
    backup_.start(screen);
    close(ToolSlot::diag);
    show(ToolSlot::backup);
}

void WindowHub::openMount(bool /*scrollToConnection*/) {
    close(ToolSlot::diag);
    show(ToolSlot::mount);
}

void WindowHub::openDiag() {
    // A send in flight is not reset, so reopening the window shows its progress instead of a fresh
    // form.
    if (diag_.stage() != DiagFlow::Stage::sending) diag_.start();
    close(ToolSlot::backup);
    close(ToolSlot::mount);
    show(ToolSlot::diag);
}

void WindowHub::closeDiag() {
    close(ToolSlot::diag);
}

void WindowHub::closeBackup() {
    close(ToolSlot::backup);
}

bool WindowHub::backupVisible() const {
    const HubWindow* w = window(ToolSlot::backup);
    // The screen is checked first, and short-circuiting keeps a window that was never made from
    // being dereferenced.
    return backup_.screen() == BackupFlow::Screen::home && w && w->inView();
}

}  // namespace velbrin::windows
