/*
 * Small JSON helpers for request bodies and documents: parsing a body into an object, wrapping an
 * error text and reading a date field.
 */
#include "sim/core/json_body.h"

#include "sys/iso8601.h"

namespace velbrin::sim {

std::optional<json> parseObject(std::string_view body, bool emptyIsObject) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        if (emptyIsObject) return json::object();
        return std::nullopt;
    }
    // Parsing without exceptions marks bad input as discarded; valid JSON that is not an object,
    // such as an array, is refused as well.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

std::string errorBody(const std::string& text) {
    return json{{"error", text}}.dump();
}

std::optional<std::chrono::sys_time<std::chrono::microseconds>> dateOf(const json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    const auto& text = it->get_ref<const std::string&>();
    if (auto t = sys::parseInternetDateTime(text, true)) return t;
    return sys::parseInternetDateTime(text, false);
}

}  // namespace velbrin::sim
