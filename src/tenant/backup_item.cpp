/*
 * Reads one backup entry leniently from JSON and writes it back. read needs only string serial and
 * computerName values, and every other key fills its field only when present. toJson always writes
 * every key, with null for each empty optional.
 */
#include "tenant/backup_item.h"

#include <cmath>
#include <limits>

#include "sys/iso8601.h"
#include "sys/json_read.h"

namespace velbrin::tenant {

namespace {

using nlohmann::json;

// A JSON number of any form, truncated as a byte count.
std::optional<std::int64_t> anyInteger(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_integer()) return sys::json::intIf(o, key);
    const double d = it->get<double>();
    // 9.2233720368547758e18 is 2^63. Values at or above it, or below −2^63, would overflow the
    // cast. Inside that range the cast truncates toward zero, so 3.9 gives 3 and −3.9 gives −3.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

std::optional<async::WallTime> readableDate(const json& o, const char* key) {
    auto text = sys::json::stringIf(o, key);
    if (!text) return std::nullopt;
    // The parse is tried with the second argument true first, then false, and either result is
    // accepted.
    if (auto t = sys::parseInternetDateTime(*text, true)) return t;
    return sys::parseInternetDateTime(*text, false);
}

}  // namespace

std::optional<BackupItem> BackupItem::read(const json& o) {
    auto serial = sys::json::stringIf(o, "serial");
    auto computerName = sys::json::stringIf(o, "computerName");
    if (!serial || !computerName) return std::nullopt;
    BackupItem item;
    item.serial = std::move(*serial);
    item.computerName = std::move(*computerName);
    // Marketing names have a space ("Mac mini"); model identifiers ("Mac14,3") do not.
    if (auto model = sys::json::stringIf(o, "model"); model && model->find(' ') != std::string::npos) {
        item.model = std::move(*model);
    }
    // `createdAt` is used only when `latest` is missing or unparsable. When both fail, the distant
    // past is used, so an undated backup still reads.
    auto latest = readableDate(o, "latest");
    if (!latest) latest = readableDate(o, "createdAt");
    item.latest = latest.value_or(sys::distantPast());
    item.sizeBytes = anyInteger(o, "sizeBytes");
    item.osVersion = sys::json::stringIf(o, "osVersion");
    item.verified = sys::json::boolIf(o, "verified").value_or(false);
    item.current = sys::json::boolIf(o, "current").value_or(false);
    return item;
}

std::string BackupItem::shortName() const {
    constexpr std::string_view prefix = "velbrin ";
    // The prefix includes the space, so "velbrin Studio" becomes "Studio", while a bare "velbrin"
    // is returned unchanged.
    if (computerName.starts_with(prefix)) return computerName.substr(prefix.size());
    return computerName;
}

nlohmann::json BackupItem::toJson() const {
    json o = {{"serial", serial},
              {"computerName", computerName},
              {"model", model ? json(*model) : json(nullptr)},
              {"latest", sys::formatInternetDateTime(latest)},
              {"sizeBytes", sizeBytes ? json(*sizeBytes) : json(nullptr)},
              {"osVersion", osVersion ? json(*osVersion) : json(nullptr)},
              {"verified", verified},
              {"current", current}};
    return o;
}

}  // namespace velbrin::tenant
