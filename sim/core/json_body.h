#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velbrin::sim {

using nlohmann::json;

// The body as a JSON object; an empty body counts as {} when `emptyIsObject`.
// None for anything else (bad JSON, an array, a number).
std::optional<json> parseObject(std::string_view body, bool emptyIsObject);

// A compact JSON error answer: {"error": text}.
std::string errorBody(const std::string& text);

// Reads a date field written by the simulators or by a control patch; none when
// absent or not an internet date-time.
std::optional<std::chrono::sys_time<std::chrono::microseconds>> dateOf(const json& object, const char* key);

}  // namespace velbrin::sim
