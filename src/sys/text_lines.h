#pragma once

#include <string_view>
#include <vector>

namespace velbrin::sys {

// Helpers for the line-oriented text that tools and kernel files print.

// Without leading and trailing blanks (space, tab, CR, LF, and the NUL some
// kernel files end with).
inline std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The lines of `text`, without their "\n"; a final line without one counts.
inline std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        out.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace velbrin::sys
