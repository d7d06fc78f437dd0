#pragma once

// The local agent's status document as typed records.
//
// Every member is named exactly as its JSON key. Decoding is strict: a
// required key that is missing, null or of the wrong type anywhere fails the
// whole document, and so does an optional one present with the wrong type;
// unknown keys are ignored. Dates are strings read with fractional seconds,
// then without, and otherwise become the distant past; a date that is not a
// string fails the document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "async/clock.h"

namespace velbrin::tenant {

struct AgentStatus {
    struct Platform {
        bool ok = false;
        std::optional<async::WallTime> lastOk;
        bool operator==(const Platform&) const = default;
    };
    struct Relay {
        std::string name;
        bool connected = false;
        bool operator==(const Relay&) const = default;
    };
    // Megabits per second.
    struct Network {
        bool capped = false;
        std::int64_t capDown = 0;
        std::int64_t capUp = 0;
        std::optional<std::int64_t> down;
        std::optional<std::int64_t> up;
        bool operator==(const Network&) const = default;
    };
    struct MDM {
        bool enrolled = false;
        bool operator==(const MDM&) const = default;
    };
    struct LAN {
        bool on = false;
        bool operator==(const LAN&) const = default;
    };
    struct Display {
        std::optional<std::int64_t> w;
        std::optional<std::int64_t> h;
        bool operator==(const Display&) const = default;
    };
    struct Paused {
        std::optional<async::WallTime> at;
        std::optional<std::string> kind;
        bool operator==(const Paused&) const = default;
    };
    struct Violation {
        std::string id;
        std::string kind;
        std::string tier;
        async::WallTime at{};
        std::optional<std::int64_t> n;
        std::optional<std::string> note;
        bool operator==(const Violation&) const = default;
    };
    struct Rental {
        std::string status;
        std::optional<std::string> kind;
        std::optional<async::WallTime> startedAt;
        std::optional<async::WallTime> endsAt;
        std::optional<Paused> paused;
        std::optional<async::WallTime> protectedUntil;
        std::optional<std::int64_t> monthPrice;
        std::optional<std::int64_t> weekPrice;
        std::optional<bool> renewed;
        std::optional<async::WallTime> verifiedAt;
        std::optional<async::WallTime> verifyDeadline;
        std::optional<std::string> verifyError;
        std::optional<std::string> tenantName;
        std::optional<std::vector<Violation>> violations;
        bool operator==(const Rental&) const = default;
    };
    struct UU {
        std::string state;
        std::optional<std::string> step;
        std::optional<std::int64_t> done;
        std::optional<std::int64_t> total;
        std::optional<std::string> error;
        bool operator==(const UU&) const = default;
    };
    struct Lock {
        bool locked = false;
        std::optional<std::string> reason;
        std::optional<async::WallTime> lockAt;
        bool operator==(const Lock&) const = default;
    };
    struct Disk {
        std::optional<std::string> name;
        std::optional<std::int64_t> usedBytes;
        std::optional<std::int64_t> totalBytes;
        std::optional<std::string> format;
        std::optional<std::string> interface;
        bool operator==(const Disk&) const = default;
    };
    struct Progress {
        std::optional<std::string> phase;
        std::optional<double> percent;  // 0..1
        std::optional<std::int64_t> bytes;
        std::optional<std::int64_t> totalBytes;
        std::optional<double> timeRemaining;  // seconds
        bool operator==(const Progress&) const = default;
    };
    struct Deleting {
        std::string serial;
        std::optional<std::int64_t> done;
        std::optional<std::int64_t> total;
        bool operator==(const Deleting&) const = default;
    };
    struct DeleteError {
        std::string serial;
        std::optional<std::string> error;
        bool operator==(const DeleteError&) const = default;
    };
    struct LocalInit {
        bool ready = false;
        std::optional<std::string> code;
        bool operator==(const LocalInit&) const = default;
    };
    struct Backup {
        std::optional<bool> enabled;
        std::optional<std::string> state;
        std::optional<bool> encrypted;
        std::optional<bool> needPassword;
        std::optional<async::WallTime> lastSuccess;
        std::optional<std::int64_t> needBytes;
        std::optional<std::int64_t> freeBytes;
        std::optional<Progress> progress;
        std::optional<std::string> error;
        std::optional<std::string> errorCode;
        std::optional<Deleting> deleting;
        std::optional<DeleteError> deleteError;
        std::optional<LocalInit> local;
        std::optional<std::int64_t> sent;
        std::optional<double> speed;
        std::optional<std::string> heldBy;
        bool operator==(const Backup&) const = default;
    };
    struct Migration {
        std::optional<std::string> state;
        bool operator==(const Migration&) const = default;
    };
    struct LocalMount {
        std::string state;
        std::optional<std::string> path;
        std::optional<bool> crossBorder;
        std::optional<std::string> volumeName;
        std::optional<bool> readOnly;
        std::optional<std::string> reason;
        std::optional<std::int64_t> latencyMs;
        std::optional<Disk> disk;
        std::optional<Backup> backup;
        std::optional<Migration> migration;
        bool operator==(const LocalMount&) const = default;
    };

    std::string version;
    Platform platform;
    Relay relay;
    Network network;
    MDM mdm;
    std::optional<LAN> lan;
    std::optional<Display> display;
    std::optional<Rental> rental;
    std::optional<Lock> lock;
    std::optional<LocalMount> localMount;
    UU uu;
    std::optional<async::WallTime> netTestedAt;
    std::optional<std::string> city;

    bool operator==(const AgentStatus&) const = default;

    // None when the text is not JSON, not an object, or breaks a rule above.
    [[nodiscard]] static std::optional<AgentStatus> decode(std::string_view json);
    [[nodiscard]] static std::optional<AgentStatus> decode(const nlohmann::json& doc);
    // Text in any string form (a std::string would otherwise convert to both of the above).
    [[nodiscard]] static std::optional<AgentStatus> decode(const std::string& json) {
        return decode(std::string_view(json));
    }
    [[nodiscard]] static std::optional<AgentStatus> decode(const char* json) { return decode(std::string_view(json)); }

    // The same keys again; dates as ISO 8601 UTC, absent members left out,
    // so that decode(toJson()) gives back an equal record.
    [[nodiscard]] nlohmann::json toJson() const;
};

}  // namespace velbrin::tenant
