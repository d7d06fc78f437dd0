#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "async/clock.h"
#include "async/executor.h"
#include "async/observable.h"
#include "async/spawn.h"
#include "async/task.h"
#include "sys/env.h"

namespace velbrin::update {

// One answer of the agent about a macOS upgrade, as the record stores it.
struct OSUpgradeReport {
    std::string state = "none";
    std::optional<std::string> target;
    std::optional<double> percent;  // a fraction (0..1) or a percentage (above 1)
    std::optional<std::int64_t> downloaded;
    std::optional<std::int64_t> total;
    std::optional<double> speed;  // bytes per second
    std::optional<std::string> failure;
    std::optional<async::WallTime> deadline;

    bool operator==(const OSUpgradeReport&) const = default;

    // Lenient: a missing or ill-typed key gives the absent value ("none" for state).
    [[nodiscard]] static OSUpgradeReport fromJson(const nlohmann::json& object);
};

// The first two dot-separated components of a version, empty ones dropped
// ("15.3.1" → "15.3").
[[nodiscard]] std::string shortOS(const std::string& version);

// The agent's record of a macOS upgrade pushed by the platform, kept fresh by
// a watch loop for the life of the process. Lives on the main thread.
class OSUpgrade : public async::Observable {
public:
    // `here` is this Mac's system version: "14.5", or "15.3.1" when the
    // patch number is 1 or more.
    OSUpgrade(Env& env, std::string here);
    static OSUpgrade& shared();
    // This machine's system version, from the host's own version record.
    [[nodiscard]] static std::string systemVersion(Env& env);

    [[nodiscard]] const std::string& state() const { return report_.state; }
    [[nodiscard]] const std::optional<std::string>& target() const { return report_.target; }
    [[nodiscard]] const std::optional<double>& percent() const { return report_.percent; }
    [[nodiscard]] const std::optional<std::int64_t>& downloaded() const { return report_.downloaded; }
    [[nodiscard]] const std::optional<std::int64_t>& total() const { return report_.total; }
    [[nodiscard]] const std::optional<double>& speed() const { return report_.speed; }
    [[nodiscard]] const std::optional<std::string>& failure() const { return report_.failure; }
    [[nodiscard]] const std::optional<async::WallTime>& deadline() const { return report_.deadline; }
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] const OSUpgradeReport& report() const { return report_; }

    // One of "requested", "downloading", "downloaded", "ready", "installing".
    [[nodiscard]] bool active() const;
    [[nodiscard]] const std::string& here() const { return here_; }
    // Whether this Mac's macOS sorts before `version`; false without one.
    [[nodiscard]] bool older(const std::optional<std::string>& than) const;
    // Download progress 0..1 from the byte counts, else from `percent`.
    [[nodiscard]] std::optional<double> fraction() const;
    // "已下载 1.5 / 12 GB · 8.3 MB/s".
    [[nodiscard]] std::string downloadLine() const;
    // The deadline as local "HH:mm"; "" without one.
    [[nodiscard]] std::string atTime() const;
    // Time left to the deadline as "m:ss", never below "0:00".
    [[nodiscard]] std::string countdown(async::WallTime now) const;
    [[nodiscard]] std::string countdown() const { return countdown(async::now()); }

    // Writes the fields that differ; unchanged fields wake nobody.
    void apply(const OSUpgradeReport& report);
    void setBusy(bool busy) { set(busy_, busy); }

    // One poll of the agent. An agent without an answer changes nothing.
    async::Task<void> refresh();
    // Starts the watch loop once; later calls do nothing.
    void startWatching();
    [[nodiscard]] bool watching() const { return watching_; }
    // Asks the agent to upgrade to `target`; returns at once.
    void begin(std::string target);

    // Called after every poll and every second while an upgrade is ready, so
    // the toast can show or hide itself.
    void setToastSync(std::function<void()> sync) { toastSync_ = std::move(sync); }

    // Every field by its code name (dates ISO 8601 UTC, absent → null) and
    // the derived values the views read.
    [[nodiscard]] nlohmann::json statusJson() const;

private:
    async::Task<void> watchLoop();
    async::Task<void> beginTask(std::string target);
    void syncToast() const;

    Env& env_;
    std::string here_;
    OSUpgradeReport report_;
    bool busy_ = false;
    bool watching_ = false;
    std::function<void()> toastSync_;
    // Last: these end their tasks before the fields they use go away.
    std::vector<async::ScopedTask> begins_;
    async::ScopedTask watch_;
};

}  // namespace velbrin::update
