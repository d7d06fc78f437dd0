#pragma once

// Shared ground for the owner tests: a sandboxed Env whose API base is a
// loopback test server, a macOS-like host answered by recorded tool output,
// and helpers for the credential file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "owner/app_state.h"
#include "owner/backend.h"
#include "owner/device_credential.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "sys/files.h"
#include "sys/qt_executor.h"

namespace velbrin::owner::test {

inline std::string fixture(const std::string& name) {
    auto text = sys::Files::read(std::filesystem::path(VELBRIN_TEST_FIXTURES) / name);
    if (!text) throw std::runtime_error("missing fixture " + name);
    return *text;
}

inline constexpr const char* kSecret = "c2VjcmV0LXNlY3JldC1zZWNyZXQtc2VjcmV0LXNlY3I";
inline constexpr const char* kMePath = "/api/device/devices/me";
inline constexpr const char* kPayoutPath = "/api/device/devices/me/payout";
inline constexpr const char* kHardwarePath = "/api/device/devices/me/hardware";
inline constexpr const char* kSessionsPath = "/api/device/bind-sessions";

class OwnerTest : public testing::AsyncTest {
protected:
    OwnerTest() {
        env().config.apiOverride = server.base();
        makeMacHost();
    }

    Env& env() { return te.env; }

    // A host whose system_profiler exists, answered from fixtures: an Apple
    // silicon Mac mini with a live Ethernet port, not enrolled anywhere.
    void makeMacHost() {
        const auto marker = env().config.hostRoot / "usr/sbin/system_profiler";
        std::filesystem::create_directories(marker.parent_path());
        std::ofstream(marker) << "";
        te.tools.answer("/usr/sbin/system_profiler", {"SPHardwareDataType", "-json"},
                        fixture("system_profiler/mac_mini_m2_pro.json"));
        te.tools.answer("/usr/bin/sw_vers", {"-productVersion"}, "15.1\n");
        te.tools.answer("/usr/sbin/sysctl", {"-n", "kern.osversion"}, "24B83\n");
        te.tools.answer("/usr/sbin/networksetup", {"-listallhardwareports"}, fixture("networksetup/mac_mini.txt"));
        te.tools.answer("/sbin/ifconfig", {"en0"}, fixture("ifconfig/en0_active.txt"));
        te.tools.answer("/usr/bin/profiles", {"status", "-type", "enrollment"}, fixture("profiles/not_enrolled.txt"));
    }

    void writeCredential(const std::string& secret = kSecret) { DeviceCredential::save(env(), secret); }
    [[nodiscard]] bool credentialExists() { return sys::Files::exists(DeviceCredential::file(env())); }

    // Lets outside events (replies, worker results) arrive, without moving
    // virtual time, until pred holds: for looking at a state mid-request.
    bool waitFor(const std::function<bool()>& pred) {
        // Generous: only a failing wait reaches it, and a loaded machine is slow.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            loop.runPosted();
            sys::pumpQtEvents(std::chrono::milliseconds(5));
        }
        return true;
    }

    AppState& makeState() {
        state = std::make_unique<AppState>(env());
        return *state;
    }

    testing::TestEnv te;
    testing::TestServer server;
    std::unique_ptr<AppState> state;
};

}  // namespace velbrin::owner::test
