/*
 * Validates and repairs UTF-8 with one scanner. Both public functions step through the bytes with
 * sequenceAt. Repair replaces each maximal ill-formed subpart with one U+FFFD.
 */
#include "sys/utf8.h"

namespace velbrin::sys {

namespace {

// Length of the well-formed sequence at s[i], or 0 when ill-formed; `used` is
// how many bytes the maximal ill-formed subpart covers.
std::size_t sequenceAt(std::string_view s, std::size_t i, std::size_t& used) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    used = 1;
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // These narrowed second-byte ranges exclude overlong forms (E0, F0), surrogates (ED) and
        // code points beyond U+10FFFF (F4).
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return 0;
        unsigned char d = b(i + k);
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (d < l || d > h) return 0;
        // `used` grows with each accepted continuation byte. For E2 82 41 it ends at 2, so E2 82
        // becomes one U+FFFD and 41 is read again as its own character.
        used = k + 1;
    }
    return len;
}

}  // namespace

std::string repairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t used = 1;
        std::size_t len = sequenceAt(bytes, i, used);
        if (len) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            i += used;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t used = 1;
        std::size_t len = sequenceAt(bytes, i, used);
        if (!len) return false;
        i += len;
    }
    return true;
}

}  // namespace velbrin::sys
