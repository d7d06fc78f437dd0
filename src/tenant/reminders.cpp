/*
 * Keeps two timed local notifications in step with the lease end: schedule replaces both, clear
 * withdraws them, and both go through the injected notifier.
 */
#include "tenant/reminders.h"

#include <chrono>
#include <iterator>

#include "async/executor.h"
#include "tenant/fmt.h"

namespace velbrin::tenant {

namespace {

struct Row {
    const char* identifier;
    int hoursBefore;
    const char* title;
};

constexpr Row kRows[] = {
    {"rm-24h", 24, "租期还剩 24 小时"},
    {"rm-1h", 1, "租期还剩 1 小时"},
};

std::vector<std::string> identifiers() {
    std::vector<std::string> ids;
    for (const auto& row : kRows) ids.emplace_back(row.identifier);
    return ids;
}

}  // namespace

std::string Reminders::body(async::WallTime endsAt, async::WallTime firesAt) {
    return Fmt::when(endsAt, firesAt) + " 到期，到期 1 小时后这台 Mac 会被抹掉。需要的文件请提前带走，或者续租。";
}

void Reminders::schedule(async::WallTime endsAt) {
    // The end is stamped before adding, so an end too near for any reminder is still not retried
    // on the next identical call.
    if (scheduledFor_ == endsAt) return;
    scheduledFor_ = endsAt;
    notifier_->requestAuthorization();
    // Both identifiers are withdrawn first, so a changed end never leaves a reminder for the old
    // one.
    notifier_->removePending(identifiers());
    const auto now = async::now();
    for (const auto& row : kRows) {
        const auto fireAt = endsAt - std::chrono::hours(row.hoursBefore);
        // Worked: with the end at 20:00 and now at 10:00, only the 1-hour reminder is scheduled,
        // 32,400 s away; at 19:30 none is.
        if (fireAt <= now) continue;  // already past: this reminder would come too late
        const double after = std::chrono::duration<double>(fireAt - now).count();
        notifier_->add(sys::NotificationRequest{.identifier = row.identifier,
                                                .title = row.title,
                                                .body = body(endsAt, fireAt),
                                                .sound = true,
                                                .afterSeconds = after});
    }
}

void Reminders::clear() {
    if (!scheduledFor_) return;
    scheduledFor_.reset();
    notifier_->removePending(identifiers());
}

}  // namespace velbrin::tenant
