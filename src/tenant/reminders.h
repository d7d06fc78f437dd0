#pragma once

#include <optional>
#include <string>

#include "async/clock.h"
#include "sys/notifier.h"

namespace velbrin::tenant {

// The two lease-end reminders ("rm-24h", "rm-1h"). Remembers the end it last
// scheduled for, so an unchanged end costs nothing; not persisted, so a new
// launch schedules again on its first cycle.
class Reminders {
public:
    explicit Reminders(sys::Notifier& notifier) : notifier_(&notifier) {}

    // Makes the two pending reminders match this lease end.
    void schedule(async::WallTime endsAt);
    // Withdraws them.
    void clear();

    [[nodiscard]] const std::optional<async::WallTime>& scheduledFor() const { return scheduledFor_; }

    // The text of a reminder for this end that shows at `firesAt`: its day
    // word ("今天", "明天") is counted from the moment it shows.
    [[nodiscard]] static std::string body(async::WallTime endsAt, async::WallTime firesAt);

private:
    sys::Notifier* notifier_;
    std::optional<async::WallTime> scheduledFor_;
};

}  // namespace velbrin::tenant
