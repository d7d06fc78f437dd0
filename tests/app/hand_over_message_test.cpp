// What a later start (or any local process of the same user) writes to the
// running program's socket, and what the program takes from it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/hand_over_message.h"

namespace velbrin::app {
namespace {

using Urls = std::vector<std::string>;

// The cases expect a scheme that starts with a letter and goes on in letters, digits, '+', '-' or
// '.', then a colon and a rest that is not empty. They also expect no space, C0 or C1 control, DEL
// or ill-formed UTF-8 anywhere, while well-formed non-ASCII text such as the path in the third
// case passes.
TEST(HandOverMessageTest, AcceptsOnlyAbsoluteUrlsOfCleanText) {
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"velbrin://verified", true},
        {"velbrin://verified?x=1&y=%20", true},
        {"https://a.example/路径", true},
        {"x-my+scheme.1:rest", true},
        {"", false},
        {"velbrin", false},
        {"velbrin:", false},
        {":verified", false},
        {"1velbrin://verified", false},
        {"vel brin://verified", false},
        {"velbrin://verified x", false},
        {"velbrin://verified\r", false},
        {std::string("velbrin://ver\0ified", 19), false},
        {"velbrin://verified\x7f", false},
        {"velbrin://verified\xc2\x85", false},  // NEL, a C1 control
        {"velbrin://verified\xff", false},
        {"velbrin://\xed\xa0\x80", false},  // a lone surrogate
        {"velbrin://" + std::string(HandOverMessage::kMaxUrlBytes - 10, 'a'), true},
        {"velbrin://" + std::string(HandOverMessage::kMaxUrlBytes - 9, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(HandOverMessage::accepts(c.url), c.accepted) << c.url;
}

// encode writes each URL that accepts() takes, each ended by a line feed, and drops the rest. A
// list with nothing kept becomes the lone "\n", which decode reads back as an empty list: the
// request to show the panel.
TEST(HandOverMessageTest, WhatIsWrittenReadsBackAsTheUrlsItKept) {
    const struct {
        const char* name;
        Urls given;
        std::string message;
        Urls read;
    } cases[] = {
        {"URLs",
         {"velbrin://verified?x=1", "https://a.example"},
         "velbrin://verified?x=1\nhttps://a.example\n",
         {"velbrin://verified?x=1", "https://a.example"}},
        {"no URL: show the panel", {}, "\n", {}},
        {"a URL cannot smuggle a second one in", {"velbrin://a\nvelbrin://verified"}, "\n", {}},
        {"what is not a URL is left out",
         {"notes.txt", "velbrin://verified"},
         "velbrin://verified\n",
         {"velbrin://verified"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = HandOverMessage::encode(c.given);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(HandOverMessage::decode(message), c.read);
    }

    // 40 URLs are more than the count bound, and the round trip keeps only the first kMaxUrls of
    // them, in order.
    Urls many;
    for (int i = 0; i < 40; ++i) many.push_back("velbrin://verified/" + std::to_string(i));
    const auto read = HandOverMessage::decode(HandOverMessage::encode(many));
    // decode gives an optional, so it is checked before it is dereferenced.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Urls(many.begin(), many.begin() + HandOverMessage::kMaxUrls));
}

// The whole message gives nullopt when it is empty, has no line feed, holds ill-formed UTF-8 or is
// over kMaxBytes. Otherwise the result holds the terminated lines accepts() takes: blank or
// rejected lines and a trailing unterminated piece are dropped, and the count is capped at
// kMaxUrls.
TEST(HandOverMessageTest, BytesFromAnyLocalProcessGiveOnlyUrlsItAccepts) {
    // The message is kMaxBytes + 1 line feeds, all blank lines, so only the size bound can turn it
    // into nullopt.
    const std::string tooLong(HandOverMessage::kMaxBytes + 1, '\n');
    std::string manyLines;
    // Each line is 19 bytes, 19,000 in all; the case expects a capped list, not nullopt, so these
    // bytes stay within kMaxBytes.
    for (int i = 0; i < 1000; ++i) manyLines += "velbrin://verified\n";
    const struct {
        const char* name;
        std::string bytes;
        std::optional<Urls> read;
    } cases[] = {
        {"nothing", "", std::nullopt},
        {"only line feeds: show the panel", "\n\n\n", Urls{}},
        {"garbage", "\x01\x02garbage\xff\n", std::nullopt},
        {"no line feed: cut short", "velbrin://verified", std::nullopt},
        {"the line cut short is not read", "velbrin://a\nvelbrin://verif", Urls{"velbrin://a"}},
        {"blank lines around are nothing", "\nvelbrin://a\n\n", Urls{"velbrin://a"}},
        {"a CR LF line is not a URL", "velbrin://a\r\nvelbrin://b\n", Urls{"velbrin://b"}},
        {"a NUL inside is not a URL", std::string("velbrin://a\0b\nvelbrin://c\n", 26), Urls{"velbrin://c"}},
        {"ill-formed UTF-8", "velbrin://\xc3\x28\n", std::nullopt},
        {"past the size bound", tooLong, std::nullopt},
        {"past the count bound", manyLines, Urls(HandOverMessage::kMaxUrls, "velbrin://verified")},
    };
    for (const auto& c : cases) EXPECT_EQ(HandOverMessage::decode(c.bytes), c.read) << c.name;
}

}  // namespace
}  // namespace velbrin::app
