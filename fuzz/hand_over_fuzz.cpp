// What a later start, or any local process of the same user, writes to the
// running program's socket: no crash, at most the bounded number of URLs,
// each one the reader accepts (valid UTF-8, no control character, within the
// length bound), and what it read writes and reads back equal. The URLs then
// go where the program sends them: the velbrin://verified check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/hand_over_message.h"
#include "app/url_handler.h"
#include "fuzz_check.h"

namespace fuzz = velbrin::fuzz;
using velbrin::app::HandOverMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto urls = HandOverMessage::decode(bytes);
    if (urls) {
        fuzz::check(urls->size() <= HandOverMessage::kMaxUrls, "at most the bounded number of URLs");
        for (const std::string& url : *urls) {
            fuzz::checkUtf8(url, "URL");
            fuzz::check(HandOverMessage::accepts(url), "only URLs the reader accepts");
            fuzz::check(url.size() <= HandOverMessage::kMaxUrlBytes, "URL within its bound");
        }
        fuzz::check(HandOverMessage::decode(HandOverMessage::encode(*urls)) == urls, "decode(encode(x)) == x");
        const bool verified = velbrin::app::handleOpenUrls(*urls, [] {});
        bool any = false;
        for (const std::string& url : *urls) any = any || velbrin::app::isVerifiedUrl(url);
        fuzz::check(verified == any, "the follow-up runs only for velbrin://verified");
    }

    // A start given these bytes as its URLs (one per NUL-separated piece):
    // what it writes is a message, and reads back as the pieces it accepts.
    std::vector<std::string> given;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        given.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::string message = HandOverMessage::encode(given);
    const auto read = HandOverMessage::decode(message);
    fuzz::check(read.has_value(), "what a start writes is a message");
    std::vector<std::string> kept;
    for (const std::string& url : given) {
        if (kept.size() < HandOverMessage::kMaxUrls && HandOverMessage::accepts(url)) kept.push_back(url);
    }
    fuzz::check(*read == kept, "a start's URLs arrive as the ones the reader accepts");
    return 0;
}
