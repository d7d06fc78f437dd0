#pragma once

// The accessible items of a view tree as one readable row each, so tests
// compare whole pages against a table: "role name [states] (value)".

#include <cmath>
#include <string>
#include <vector>

#include "view/accessible.h"
#include "view/tree.h"

namespace velbrin::testing {

inline std::string accessibleRow(const view::AccessibleItem& i) {
    std::string row = std::string(view::roleName(i.role)) + " " + i.name;
    std::string states;
    auto add = [&](const char* s) { states += states.empty() ? s : std::string(", ") + s; };
    if (!i.enabled) add("disabled");
    if (i.checked) add(*i.checked ? "checked" : "unchecked");
    if (i.busy) add("busy");
    if (!states.empty()) row += " [" + states + "]";
    if (!i.description.empty()) row += " — " + i.description;
    if (i.value) row += " (" + std::to_string(static_cast<int>(std::lround(*i.value * 100))) + "%)";
    return row;
}

inline std::vector<std::string> accessibleRows(const view::Tree& tree) {
    std::vector<std::string> rows;
    for (const auto& i : view::accessibleItems(tree)) rows.push_back(accessibleRow(i));
    return rows;
}

// The names the keyboard's Tab reaches, in order.
inline std::vector<std::string> tabStops(const view::Tree& tree) {
    const auto items = view::accessibleItems(tree);
    std::vector<std::string> names;
    for (auto id : view::focusOrder(items)) {
        for (const auto& i : items) {
            if (i.id == id) names.push_back(i.name);
        }
    }
    return names;
}

}  // namespace velbrin::testing
