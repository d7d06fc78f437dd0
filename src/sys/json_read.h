#pragma once

// Reading outside JSON documents into typed records.
//
// Presence rules: a required member must be present, not null, and of the
// right type; an optional member may be missing or null (no value) but, when
// present, must have the right type. Integers are JSON integers that fit a
// signed 64-bit value (an integral floating literal such as 3.0 is accepted);
// doubles are any JSON number; dates are strings read by decodeDate.
// Violations throw DecodeError, which `decode` turns into "no document", so
// no exception ever reaches callers of `decode`.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "async/clock.h"

namespace velbrin::sys::json {

using Json = nlohmann::json;

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses text; none when it is not JSON (never throws).
std::optional<Json> parse(std::string_view text);
// Parses text; none unless the top level is an object.
std::optional<Json> parseObject(std::string_view text);

std::string requiredString(const Json& obj, std::string_view key);
std::optional<std::string> optionalString(const Json& obj, std::string_view key);
bool requiredBool(const Json& obj, std::string_view key);
std::optional<bool> optionalBool(const Json& obj, std::string_view key);
std::int64_t requiredInt(const Json& obj, std::string_view key);
std::optional<std::int64_t> optionalInt(const Json& obj, std::string_view key);
double requiredDouble(const Json& obj, std::string_view key);
std::optional<double> optionalDouble(const Json& obj, std::string_view key);
async::WallTime requiredDate(const Json& obj, std::string_view key);
std::optional<async::WallTime> optionalDate(const Json& obj, std::string_view key);
const Json& requiredObject(const Json& obj, std::string_view key);
const Json* optionalObject(const Json& obj, std::string_view key);
const Json& requiredArray(const Json& obj, std::string_view key);
const Json* optionalArray(const Json& obj, std::string_view key);

// Value conversions used by the readers above, for array elements.
std::int64_t asInt(const Json& v, std::string_view what);
double asDouble(const Json& v, std::string_view what);

// Lenient reads that never fail: the value only when present with the type.
std::optional<std::string> stringIf(const Json& obj, std::string_view key);
std::optional<bool> boolIf(const Json& obj, std::string_view key);
std::optional<std::int64_t> intIf(const Json& obj, std::string_view key);

// Runs a record reader over a document; none on any failure.
template <class T>
std::optional<T> decode(const Json& doc, const std::function<T(const Json&)>& read) {
    try {
        if (!doc.is_object()) return std::nullopt;
        return read(doc);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class T>
std::optional<T> decode(std::string_view text, const std::function<T(const Json&)>& read) {
    auto doc = parse(text);
    if (!doc) return std::nullopt;
    return decode<T>(*doc, read);
}

}  // namespace velbrin::sys::json
