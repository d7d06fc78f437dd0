#pragma once

// Documents and files the tenant tests share.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "async/executor.h"
#include "sys/iso8601.h"

namespace velbrin::tenant::testdata {

inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(VELBRIN_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline nlohmann::json fixtureJson(const std::string& name) {
    return nlohmann::json::parse(fixtureText(name));
}

inline std::string iso(async::WallTime t) {
    return sys::formatInternetDateTime(t);
}

// The smallest valid status document.
inline nlohmann::json minimalStatus() {
    return fixtureJson("status_minimal.json");
}

// A status with an active rental ending at `endsAt`.
inline nlohmann::json rentedStatus(async::WallTime endsAt, const std::string& rentalStatus = "active") {
    auto doc = minimalStatus();
    doc["rental"] = {{"status", rentalStatus}, {"kind", "week"}, {"endsAt", iso(endsAt)}};
    return doc;
}

// A status whose disk is in `state`, with the backup `enabled` or not.
inline nlohmann::json mountedStatus(const std::string& state = "mounted", bool enabled = false) {
    auto doc = minimalStatus();
    doc["localMount"] = {{"state", state}, {"backup", {{"enabled", enabled}}}};
    return doc;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace velbrin::tenant::testdata
