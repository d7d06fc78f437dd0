/*
 * Checks, writes and reads the line-based message that a later start sends to the running
 * instance. accepts is the one filter used on both sides. encode keeps the first kMaxUrls accepted
 * URLs and falls back to a lone line feed. decode splits on line feeds, skips empty lines, and
 * uses what it saw to tell a request to show the panel apart from bytes that are not a message.
 */
#include "app/hand_over_message.h"

#include "sys/utf8.h"

namespace velbrin::app {

namespace {

bool isSchemeStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c) {
    return isSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// C0 controls, space, DEL and the C1 controls (U+0080..U+009F, which UTF-8
// writes as C2 80..C2 9F).
bool hasControlOrSpace(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c <= 0x20 || c == 0x7F) return true;
        // This runs only after the UTF-8 check, so a byte after C2 is a continuation byte 80..BF,
        // and <= 0x9F picks out exactly U+0080..U+009F.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return true;
    }
    return false;
}

}  // namespace

bool HandOverMessage::accepts(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlBytes || !isSchemeStart(url[0])) return false;
    const std::size_t colon = url.find(':');
    // Only the first colon counts, and it cannot be at 0 because url[0] is a letter; a bare scheme
    // such as "http:" is refused.
    if (colon == std::string_view::npos || colon + 1 == url.size()) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        if (!isSchemeChar(url[i])) return false;
    }
    return sys::isValidUtf8(url) && !hasControlOrSpace(url);
}

std::string HandOverMessage::encode(const std::vector<std::string>& urls) {
    std::string message;
    std::size_t kept = 0;
    for (const std::string& url : urls) {
        if (kept == kMaxUrls) break;
        if (!accepts(url)) continue;
        message += url;
        message += '\n';
        ++kept;
    }
    // With no URL kept, the lone line feed is sent, which decode reads as an empty list: show the
    // panel.
    return message.empty() ? std::string("\n") : message;
}

std::optional<std::vector<std::string>> HandOverMessage::decode(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxBytes) return std::nullopt;
    std::vector<std::string> urls;
    bool sawLine = false;
    std::size_t start = 0;
    // Only text ended by a line feed is visited; whatever follows the last line feed is left for
    // the check below.
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n', start)) {
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        sawLine = true;
        if (urls.size() < kMaxUrls && accepts(line)) urls.emplace_back(line);
    }
    // Leftover bytes are a line cut short: they count as seen, so a message made only of them is
    // refused.
    if (start < bytes.size()) sawLine = true;
    // Only line feeds: the request to show the panel. Lines, none of them ours
    // (or a message without a line feed): not a message.
    if (urls.empty() && (sawLine || start == 0)) return std::nullopt;
    // For example, "\n\n" gives an empty list, "x\n" gives none because "x" has no colon, and
    // "abc" gives none because start stayed 0.
    return urls;
}

}  // namespace velbrin::app
