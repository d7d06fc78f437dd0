#pragma once

// The screens of the backup window and their parts; BackupWindowView picks one.

#include <string>

#include "view/view.h"
#include "windows/backup_texts.h"
#include "windows/backup_window_view.h"

namespace velbrin::windows {

// What every part of the backup window reads, gathered once per build.
struct BackupScreen {
    const BackupWindowContext& ctx;
    std::optional<LocalMount> lm;
    std::optional<Backup> bk;
    std::string disk;  // diskName
    std::function<void(const std::string&)> web;

    [[nodiscard]] BackupFlow& flow() const { return ctx.flow; }
};

[[nodiscard]] view::View homeScreen(const BackupScreen& s);
[[nodiscard]] view::View migrateOffer(const BackupScreen& s);
[[nodiscard]] view::View backupList(const BackupScreen& s);
[[nodiscard]] view::View enableScreen(const BackupScreen& s);
[[nodiscard]] view::View migrateScreen(const BackupScreen& s);

// "正在备份 43%", the bar and the progress row, as the home and enable screens show them.
[[nodiscard]] view::View runningExtra(const BackupScreen& s);
// The error line under every screen: the flow's error in badInk, or nothing.
[[nodiscard]] view::View errorLine(const BackupFlow& flow);

}  // namespace velbrin::windows
