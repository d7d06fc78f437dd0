#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velbrin::app {

// What a later start writes to the running program's socket: each URL on a
// line of its own, ended by a line feed; a lone line feed asks it to show its
// panel. Any local process of the same user can write there, so the reader
// trusts nothing: it bounds the message, the number of URLs and their length,
// and keeps only lines that are URLs it accepts.
struct HandOverMessage {
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr std::size_t kMaxUrls = 16;
    static constexpr std::size_t kMaxUrlBytes = 4096;

    // An absolute URL (a scheme, ":", then the rest) of valid UTF-8, at most
    // kMaxUrlBytes long, with no control character and no space in it.
    [[nodiscard]] static bool accepts(std::string_view url);

    // The first kMaxUrls URLs it accepts, one per line; none: the request to
    // show the panel.
    [[nodiscard]] static std::string encode(const std::vector<std::string>& urls);

    // The URLs of a message (empty: show the panel). None when the bytes are
    // not a message: nothing, more than kMaxBytes, or lines of which not one
    // is a URL it accepts. A line without its line feed (a writer cut short)
    // is not read; past kMaxUrls, the rest are dropped.
    [[nodiscard]] static std::optional<std::vector<std::string>> decode(std::string_view bytes);
};

}  // namespace velbrin::app
