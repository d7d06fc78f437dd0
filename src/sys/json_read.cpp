/*
 * Parses outside JSON text with nlohmann::json and reads its members with type checks. parse first
 * scans the raw text for nesting depth, then parses with exceptions turned off. The required and
 * optional readers go through member and present and throw DecodeError carrying "key: problem",
 * which decode in the header catches. The stringIf, boolIf and intIf readers throw nothing: a
 * missing member, a wrong type or a non-object container gives none.
 */
#include "sys/json_read.h"

#include <cmath>
#include <limits>

#include "sys/iso8601.h"

namespace velbrin::sys::json {

namespace {

// Documents from outside are flat; a deeply nested one is an attack on memory
// and time (each level costs a node), so it is refused before parsing.
constexpr int kMaxDepth = 256;

// Counts bracket depth outside string literals and tracks backslash escapes, so an escaped quote
// does not end a string. Closing brackets are not matched against opening ones, e.g. "[[1]]" peaks
// at 2; malformed text that passes this scan is still refused by the parser.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> parse(std::string_view text) {
    if (nestsTooDeep(text)) return std::nullopt;
    // With no callback and allow_exceptions false, malformed text gives a discarded value instead
    // of throwing.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

std::optional<Json> parseObject(std::string_view text) {
    auto doc = parse(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    return doc;
}

namespace {

// The message names the key first, e.g. "id: missing" or "count: not a number".
[[noreturn]] void fail(std::string_view key, std::string_view problem) {
    throw DecodeError(std::string(key) + ": " + std::string(problem));
}

// The member, or null when missing or JSON null.
const Json* member(const Json& obj, std::string_view key) {
    // A non-object container is a decode error, not a missing member, so required and optional
    // readers both throw on it.
    if (!obj.is_object()) fail(key, "container is not an object");
    auto it = obj.find(key);
    // JSON null counts as missing: an optional member set to null has no value, and a required one
    // fails as "missing".
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& present(const Json& obj, std::string_view key) {
    const Json* v = member(obj, key);
    if (!v) fail(key, "missing");
    return *v;
}

std::string asString(const Json& v, std::string_view key) {
    if (!v.is_string()) fail(key, "not a string");
    return v.get<std::string>();
}

bool asBool(const Json& v, std::string_view key) {
    if (!v.is_boolean()) fail(key, "not a bool");
    return v.get<bool>();
}

async::WallTime asDate(const Json& v, std::string_view key) {
    if (!v.is_string()) fail(key, "date is not a string");
    // A malformed date string does not fail here; decodeDate turns it into distantPast.
    return decodeDate(v.get_ref<const std::string&>());
}

}  // namespace

std::int64_t asInt(const Json& v, std::string_view key) {
    // nlohmann marks a non-negative integer as unsigned, so a signed one is returned directly and
    // the unsigned case is range checked: 9223372036854775808 fails as out of range.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) fail(key, "integer out of range");
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // An exactly integral number such as 3.0 is an integer; 3.5 is not.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
            return static_cast<std::int64_t>(d);
        }
        fail(key, "not an integer");
    }
    // Strings, booleans, arrays and objects end here.
    fail(key, "not a number");
}

double asDouble(const Json& v, std::string_view key) {
    if (!v.is_number()) fail(key, "not a number");
    // Integers are accepted too and converted to double.
    return v.get<double>();
}

std::string requiredString(const Json& o, std::string_view k) {
    return asString(present(o, k), k);
}
bool requiredBool(const Json& o, std::string_view k) {
    return asBool(present(o, k), k);
}
std::int64_t requiredInt(const Json& o, std::string_view k) {
    return asInt(present(o, k), k);
}
double requiredDouble(const Json& o, std::string_view k) {
    return asDouble(present(o, k), k);
}
async::WallTime requiredDate(const Json& o, std::string_view k) {
    return asDate(present(o, k), k);
}

std::optional<std::string> optionalString(const Json& o, std::string_view k) {
    const Json* v = member(o, k);
    if (!v) return std::nullopt;
    return asString(*v, k);
}
std::optional<bool> optionalBool(const Json& o, std::string_view k) {
    const Json* v = member(o, k);
    if (!v) return std::nullopt;
    return asBool(*v, k);
}
std::optional<std::int64_t> optionalInt(const Json& o, std::string_view k) {
    const Json* v = member(o, k);
    if (!v) return std::nullopt;
    return asInt(*v, k);
}
std::optional<double> optionalDouble(const Json& o, std::string_view k) {
    const Json* v = member(o, k);
    if (!v) return std::nullopt;
    return asDouble(*v, k);
}
std::optional<async::WallTime> optionalDate(const Json& o, std::string_view k) {
    const Json* v = member(o, k);
    if (!v) return std::nullopt;
    return asDate(*v, k);
}

const Json& requiredObject(const Json& o, std::string_view k) {
    const Json& v = present(o, k);
    if (!v.is_object()) fail(k, "not an object");
    return v;
}
const Json* optionalObject(const Json& o, std::string_view k) {
    const Json* v = member(o, k);
    // Missing or null gives nullptr; a present member of another type throws.
    if (v && !v->is_object()) fail(k, "not an object");
    return v;
}
const Json& requiredArray(const Json& o, std::string_view k) {
    const Json& v = present(o, k);
    if (!v.is_array()) fail(k, "not an array");
    return v;
}
const Json* optionalArray(const Json& o, std::string_view k) {
    const Json* v = member(o, k);
    if (v && !v->is_array()) fail(k, "not an array");
    return v;
}

std::optional<std::string> stringIf(const Json& o, std::string_view k) {
    // Unlike member, a non-object container gives none instead of throwing.
    if (!o.is_object()) return std::nullopt;
    auto it = o.find(k);
    // Null, numbers and any other non-string count as absent.
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
std::optional<bool> boolIf(const Json& o, std::string_view k) {
    if (!o.is_object()) return std::nullopt;
    auto it = o.find(k);
    if (it == o.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}
std::optional<std::int64_t> intIf(const Json& o, std::string_view k) {
    if (!o.is_object()) return std::nullopt;
    auto it = o.find(k);
    if (it == o.end()) return std::nullopt;
    // asInt throws DecodeError on a wrong type or range; catching it here makes null, a string or
    // 3.5 give none, while 3.0 still reads as 3.
    try {
        return asInt(*it, k);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

}  // namespace velbrin::sys::json
