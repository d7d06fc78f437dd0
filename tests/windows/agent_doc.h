#pragma once

#include <nlohmann/json.hpp>

#include "tenant/agent_status.h"

namespace velbrin::windows::testdoc {

// A status document of a rented Mac, with `localMount` as given (none when null).
inline nlohmann::json status(const nlohmann::json& localMount) {
    nlohmann::json doc = {
        {"version", "0.9.26"},
        {"platform", {{"ok", true}}},
        {"relay", {{"name", "relay-1"}, {"connected", true}}},
        {"network", {{"capped", true}, {"capDown", 200}, {"capUp", 30}}},
        {"mdm", {{"enrolled", true}}},
        {"uu", {{"state", "installed"}}},
    };
    if (!localMount.is_null()) doc["localMount"] = localMount;
    return doc;
}

inline std::optional<tenant::AgentStatus> decoded(const nlohmann::json& localMount) {
    return tenant::AgentStatus::decode(status(localMount));
}

// A mounted disk whose backup record is `backup` (none when null).
inline nlohmann::json mounted(const nlohmann::json& backup = nullptr) {
    nlohmann::json lm = {{"state", "mounted"}, {"path", "direct-ipv6"}, {"volumeName", "T7"}};
    if (!backup.is_null()) lm["backup"] = backup;
    return lm;
}

}  // namespace velbrin::windows::testdoc
