#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velbrin::owner {

// Host types; the raw values travel over the wire.
enum class OwnerType { managed, standard, direct };
inline constexpr OwnerType kAllOwnerTypes[] = {OwnerType::managed, OwnerType::standard, OwnerType::direct};

// The pages of the add-host flow.
enum class SetupStep { sign, type, conditions, confirm };

enum class BindPhase { starting, waitingScan, scanned, failed };

[[nodiscard]] const char* rawValue(OwnerType t);
// None for a text that is the raw value of no case (compared exactly).
[[nodiscard]] std::optional<OwnerType> ownerTypeFromRaw(std::string_view raw);

// How the add-host pages name a host type: "托管", and a line on what it means.
[[nodiscard]] const char* title(OwnerType t);
[[nodiscard]] const char* summary(OwnerType t);

[[nodiscard]] const char* caseName(SetupStep s);
[[nodiscard]] const char* caseName(BindPhase p);

}  // namespace velbrin::owner
