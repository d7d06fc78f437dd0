#include "sys/plist.h"

#include <plist/plist.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "sys/files.h"
#include "sys/iso8601.h"
#include "sys/utf8.h"

namespace velbrin::sys::plist {

namespace {

using Json = nlohmann::json;

// Preference files are small; anything larger is not one we want to hold.
constexpr std::size_t kMaxPlistBytes = 8u << 20;
// Deeper nesting than any preference file has; guards the recursion.
constexpr int kMaxDepth = 64;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Strings handed out by libplist belong to the caller. A binary list's ASCII
// text may hold any byte; what we read is UTF-8, ill-formed bytes as U+FFFD.
std::string takeString(char* s) {
    if (!s) return {};
    std::string out = repairUtf8(s);
    std::free(s);
    return out;
}

// Property-list dates count seconds from 2001-01-01T00:00:00Z.
std::string dateText(std::int32_t sec, std::int32_t usec) {
    using namespace std::chrono;
    constexpr auto kReference = sys_days(year(2001) / January / 1);
    const auto t = kReference + seconds(sec) + microseconds(usec);
    return formatInternetDateTime(async::WallTime(duration_cast<microseconds>(t.time_since_epoch())));
}

Json toJson(plist_t node, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return v != 0;
        }
        case PLIST_UINT: {
            // libplist keeps every integer as 64 raw bits; the signed reading is
            // the one the files mean.
            std::uint64_t v = 0;
            plist_get_uint_val(node, &v);
            return static_cast<std::int64_t>(v);
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return v;
        }
        case PLIST_STRING: {
            // By its length: a binary list's string may hold a NUL, which
            // plist_get_string_val would fail an assertion on.
            std::uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            return s ? repairUtf8(std::string_view(s, length)) : std::string();
        }
        case PLIST_KEY: {
            // A key where a value belongs (libplist reads one from hostile XML);
            // asking it for a string value would fail libplist's assertion.
            char* s = nullptr;
            plist_get_key_val(node, &s);
            return takeString(s);
        }
        case PLIST_DATA: {
            char* d = nullptr;
            std::uint64_t n = 0;
            plist_get_data_val(node, &d, &n);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(d);
            Json out = Json::binary(std::vector<std::uint8_t>(bytes, bytes + (d ? n : 0)));
            std::free(d);
            return out;
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            const std::string text = dateText(sec, usec);
            return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kDateSubtype);
        }
        case PLIST_UID: {
            std::uint64_t v = 0;
            plist_get_uid_val(node, &v);
            return v;
        }
        case PLIST_ARRAY: {
            Json out = Json::array();
            const std::uint32_t n = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < n; ++i) out.push_back(toJson(plist_array_get_item(node, i), depth + 1));
            return out;
        }
        case PLIST_DICT: {
            Json out = Json::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) return out;
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                std::string k = takeString(key);
                out[k] = toJson(value, depth + 1);
            }
            std::free(it);
            return out;
        }
        default:
            return nullptr;
    }
}

// Big-endian unsigned integer of `size` bytes at `at`; none past the end.
std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
    if (size == 0 || size > 8 || at > bytes.size() || size > bytes.size() - at) return std::nullopt;
    std::uint64_t v = 0;
    for (std::uint64_t i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Whether a binary list holds a UTF-16 text with U+0000 in it. libplist keeps
// it, converted, in a key or string whose length then disagrees with the
// text's, and reading such a key back fails its assertion. The objects are
// found through the list's offset table, as the format lays them out; what
// lies outside the data is left for libplist to refuse.
bool holdsUtf16Nul(std::string_view bytes) {
    constexpr std::uint64_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer) return false;
    const std::uint64_t trailer = bytes.size() - kTrailer;
    const auto offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    const auto count = bigEndian(bytes, trailer + 8, 8);
    const auto table = bigEndian(bytes, trailer + 24, 8);
    if (!count || !table || offsetSize < 1 || offsetSize > 8 || *table > trailer ||
        *count > (trailer - *table) / offsetSize)
        return false;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto at = bigEndian(bytes, *table + i * offsetSize, offsetSize);
        if (!at || *at >= trailer) continue;
        const auto marker = static_cast<unsigned char>(bytes[*at]);
        if ((marker >> 4) != 0x6) continue;  // not a UTF-16 text
        std::uint64_t units = marker & 0xF;
        std::uint64_t start = *at + 1;
        if (units == 0xF) {  // the length follows as an integer object
            if (start >= trailer || (static_cast<unsigned char>(bytes[start]) >> 4) != 0x1) continue;
            const std::uint64_t size = std::uint64_t{1} << (bytes[start] & 0x3);
            const auto n = bigEndian(bytes, start + 1, size);
            if (!n) continue;
            units = *n;
            start += 1 + size;
        }
        if (start > trailer || units > (trailer - start) / 2) continue;
        for (std::uint64_t u = 0; u < units; ++u)
            if (bytes[start + 2 * u] == '\0' && bytes[start + 2 * u + 1] == '\0') return true;
    }
    return false;
}

}  // namespace

std::optional<nlohmann::json> parse(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxPlistBytes) return std::nullopt;
    plist_t root = nullptr;
    const auto n = static_cast<std::uint32_t>(bytes.size());
    if (plist_is_binary(bytes.data(), n)) {
        if (holdsUtf16Nul(bytes)) return std::nullopt;
        plist_from_bin(bytes.data(), n, &root);
    } else {
        // XML has no NUL character; libplist would keep one inside a key or
        // string and then fail an assertion reading it back.
        if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
        // The XML reader wants a terminated buffer.
        const std::string text(bytes);
        plist_from_xml(text.c_str(), n, &root);
    }
    if (!root) return std::nullopt;
    PlistPtr owner(root);
    return toJson(root, 0);
}

std::optional<std::string> dateText(const nlohmann::json& value) {
    if (!value.is_binary() || !value.get_binary().has_subtype() || value.get_binary().subtype() != kDateSubtype) {
        return std::nullopt;
    }
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<nlohmann::json> readFile(const std::filesystem::path& path) {
    auto bytes = Files::read(path, kMaxPlistBytes);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

}  // namespace velbrin::sys::plist
