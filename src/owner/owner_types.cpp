/*
 * Maps host types and the setup and bind enums to their wire values, case names, and the titles
 * and summaries that the add-host pages show. Each switch returns a fixed fallback for a value
 * outside its enum.
 */
#include "owner/owner_types.h"

namespace velbrin::owner {

const char* rawValue(OwnerType t) {
    switch (t) {
        case OwnerType::managed:
            return "managed";
        case OwnerType::standard:
            return "standard";
        case OwnerType::direct:
            return "direct";
    }
    // Out-of-range values read as "standard", which ownerTypeFromRaw maps back to standard.
    return "standard";
}

// Each case is tried in turn against its raw value, so "Managed" or " managed" gives none.
std::optional<OwnerType> ownerTypeFromRaw(std::string_view raw) {
    for (auto t : {OwnerType::managed, OwnerType::standard, OwnerType::direct}) {
        if (raw == rawValue(t)) return t;
    }
    return std::nullopt;
}

const char* title(OwnerType t) {
    switch (t) {
        case OwnerType::managed:
            return "托管";
        case OwnerType::standard:
            return "标准";
        case OwnerType::direct:
            return "自主";
    }
    return "";
}

const char* summary(OwnerType t) {
    switch (t) {
        case OwnerType::managed:
            return "平台全权管理，省心简单";
        case OwnerType::standard:
            return "每次租完自己抹盘恢复";
        case OwnerType::direct:
            return "自主定价，自由交易";
    }
    return "";
}

// Returns the enumerator's own spelling, with "sign" for an out-of-range value.
const char* caseName(SetupStep s) {
    switch (s) {
        case SetupStep::sign:
            return "sign";
        case SetupStep::type:
            return "type";
        case SetupStep::conditions:
            return "conditions";
        case SetupStep::confirm:
            return "confirm";
    }
    return "sign";
}

const char* caseName(BindPhase p) {
    switch (p) {
        case BindPhase::starting:
            return "starting";
        case BindPhase::waitingScan:
            return "waitingScan";
        case BindPhase::scanned:
            return "scanned";
        case BindPhase::failed:
            return "failed";
    }
    return "starting";
}

}  // namespace velbrin::owner
