#include "update/version.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace velbrin::update {

namespace {

// A whole component read as a signed decimal integer; anything else is 0,
// including values that do not fit.
std::int64_t componentValue(std::string_view text) {
    // One sign at most: "+3" and "-3" are numbers, "+-3" and "++3" are not.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0;
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::vector<std::int64_t> components(std::string_view version) {
    std::vector<std::int64_t> out;
    while (!version.empty()) {
        auto dot = version.find('.');
        auto part = version.substr(0, dot);
        if (!part.empty()) out.push_back(componentValue(part));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool newer(std::string_view a, std::string_view than) {
    const auto x = components(a);
    const auto y = components(than);
    const auto n = std::max(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t l = i < x.size() ? x[i] : 0;
        const std::int64_t r = i < y.size() ? y[i] : 0;
        if (l != r) return l > r;
    }
    return false;
}

int compareNumeric(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare digit runs by value without converting: skip leading
            // zeros, then the longer run is larger, then the first differing digit.
            std::size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            while (i + 1 < ie && a[i] == '0') ++i;
            while (j + 1 < je && b[j] == '0') ++j;
            const auto x = a.substr(i, ie - i);
            const auto y = b.substr(j, je - j);
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace velbrin::update
