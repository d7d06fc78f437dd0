#pragma once

// The client of the platform server's device API (JSON under /api/device/).
// The device is known by a secret of its own: the bind-session creation sends
// only its SHA-256, every later call the secret itself as "Device <secret>".
//
// Every call: 10-second time-out, never from a cache, no retries (callers
// decide), and no exception out: the result holds the value or the failure.

#include <optional>
#include <string>

#include "async/task.h"
#include "owner/backend_result.h"
#include "owner/machine_info.h"
#include "owner/owner_types.h"
#include "sys/env.h"

namespace velbrin::owner {

struct Backend {
    using Failure = BackendFailure;
    template <class T>
    using Result = BackendResult<T>;

    struct BindSession {
        std::string code;
        std::string url;
        std::int64_t expiresIn = 0;  // seconds
    };

    struct DeviceMe {
        std::string id;
        std::optional<std::string> name;
        std::optional<std::string> ownerName;
        std::optional<std::string> ownerType;
        std::optional<std::string> serial;
        std::optional<bool> ownerAgreed;
        std::optional<std::string> hostStatus;
        std::optional<std::string> joinStep;
        std::optional<std::string> joinUrl;
    };

    // The base URL: VELBRIN_API when set, else the platform's web origin;
    // trailing slashes dropped. None when VELBRIN_API is set but is not an
    // absolute http(s) URL with a host and without query or fragment: the
    // program then sends nothing anywhere (every call fails as `network`)
    // rather than quietly talking to a server the operator did not name.
    [[nodiscard]] static std::optional<std::string> base(const Config& config);

    // The bind code comes from outside; it always stays one path segment.
    [[nodiscard]] static std::string bindStatusPath(std::string_view code);

    // The endpoints. `env` must outlive the task; strings are taken by value.
    static async::Task<Result<BindSession>> createBindSession(const Env& env, MachineInfo machine, std::string name,
                                                              std::string secret);
    static async::Task<Result<std::string>> bindStatus(const Env& env, std::string code, std::string secret);
    static async::Task<Result<DeviceMe>> me(const Env& env, std::string secret);
    static async::Task<Result<void>> setOwnerType(const Env& env, OwnerType type, std::string secret);
    static async::Task<Result<void>> reportHardware(const Env& env, MachineInfo machine, std::string secret);
    static async::Task<Result<void>> eraseOpened(const Env& env, std::string secret);
    static async::Task<Result<void>> agreeOwner(const Env& env, std::string secret);
    static async::Task<Result<std::optional<std::string>>> payoutStatus(const Env& env, std::string secret);
    static async::Task<Result<std::string>> startManagedJoin(const Env& env, std::string secret);
};

}  // namespace velbrin::owner
