#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velbrin::sim::html {

// Text made safe for HTML content and attribute values.
std::string esc(std::string_view text);

// A whole small page: title, the simulators' one style sheet, the body.
std::string page(std::string_view title, std::string_view body);

// A form that POSTs to `action` with one button; hidden fields ride along.
std::string button(std::string_view action, std::string_view label,
                   const std::vector<std::pair<std::string, std::string>>& hidden = {});

}  // namespace velbrin::sim::html
