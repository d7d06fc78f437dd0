/*
 * Covers the text helpers under sys: reading dates with sys::decodeDate and
 * sys::parseInternetDateTime and writing them with sys::formatInternetDateTime. It also covers
 * property list parsing into nlohmann::json, typed reads from JSON objects through json::decode
 * with a reader function, the JSON nesting limit, UTF-8 repair, SHA-256 and secure random bytes.
 * Expected times are built with utc(), which works in UTC so results do not depend on the
 * machine's zone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/crypto.h"
#include "sys/iso8601.h"
#include "sys/json_read.h"
#include "sys/plist.h"
#include "sys/utf8.h"

namespace velbrin {
namespace {

using namespace std::chrono;
namespace json = sys::json;

// Counts whole seconds from the civil date, converts them to microseconds and adds micros;
// utc(2026, 11, 20, 0, 0, 0, 250000) is a quarter second past midnight.
async::WallTime utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros = 0) {
    return async::WallTime(
        duration_cast<microseconds>(
            (sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s)).time_since_epoch()) +
        microseconds(micros));
}

TEST(DateRule, FractionFirstThenWithoutThenDistantPast) {
    struct Case {
        const char* text;
        async::WallTime expected;
    };
    // The offset is subtracted to reach UTC: 08:00 at +08:00 is midnight, and 00:00:00.5 at -01:30
    // is 01:30:00.5. A missing offset, a missing time, an impossible day, hour 24 or a dot with no
    // digits each give distantPast instead of failing.
    const Case cases[] = {
        {"2026-11-20T00:00:00Z", utc(2026, 11, 20, 0, 0, 0)},
        {"2026-11-20T00:00:00.250Z", utc(2026, 11, 20, 0, 0, 0, 250000)},
        {"2026-11-20T08:00:00+08:00", utc(2026, 11, 20, 0, 0, 0)},
        {"2026-11-20T00:00:00.5-01:30", utc(2026, 11, 20, 1, 30, 0, 500000)},
        {"2026-11-20", sys::distantPast()},
        {"2026-11-20T00:00:00", sys::distantPast()},
        {"2026-02-30T00:00:00Z", sys::distantPast()},
        {"2026-11-20T24:00:00Z", sys::distantPast()},
        {"2026-11-20T00:00:00.Z", sys::distantPast()},
        {"", sys::distantPast()},
        {"yesterday", sys::distantPast()},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::decodeDate(c.text), c.expected) << c.text;
    // distantPast is written as the first day of year 1.
    EXPECT_EQ(sys::formatInternetDateTime(sys::distantPast()), "0001-01-01T00:00:00Z");
}

TEST(DateRule, FormatsUtcAndRoundTrips) {
    auto t = utc(2026, 12, 13, 7, 5, 9, 123456);
    // Without the second argument the fraction is dropped. With true it is written to
    // milliseconds, cut rather than rounded: .123456 becomes .123.
    EXPECT_EQ(sys::formatInternetDateTime(t), "2026-12-13T07:05:09Z");
    EXPECT_EQ(sys::formatInternetDateTime(t, true), "2026-12-13T07:05:09.123Z");
    // The whole-second text reads back without the microseconds.
    EXPECT_EQ(sys::decodeDate(sys::formatInternetDateTime(t)), utc(2026, 12, 13, 7, 5, 9));
}

TEST(DateRule, DatesAtTheEdgesOfTheWrittenRangeRoundTripOrAreRefused) {
    struct Case {
        const char* text;
        std::optional<async::WallTime> expected;  // none: refused
    };
    // After the offset is applied, the result must still lie within years 0 through 9999, the
    // range four digits can write. A second of 60 reads as the next second, so at the last second
    // of 9999 it would leave the range; a second of 61 is refused.
    const Case cases[] = {
        {"0000-01-01T00:00:00Z", utc(0, 1, 1, 0, 0, 0)},
        {"0000-01-01T00:59:00+00:59", utc(0, 1, 1, 0, 0, 0)},
        {"0000-01-01T00:00:00+01:00", std::nullopt},  // would be year -1
        {"9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59)},
        {"9999-12-31T23:59:60Z", std::nullopt},  // would be year 10000
        {"9999-12-31T23:30:00-01:00", std::nullopt},
        {"2016-12-31T23:59:60Z", utc(2017, 1, 1, 0, 0, 0)},  // a leap second reads as the next one
        {"2026-06-30T08:59:60+09:00", utc(2026, 6, 30, 0, 0, 0)},
        {"2026-06-30T08:59:61+09:00", std::nullopt},
    };
    for (const auto& c : cases) {
        auto t = sys::parseInternetDateTime(c.text, false);
        EXPECT_EQ(t, c.expected) << c.text;
        if (!t) continue;
        // Anything accepted must write out and read back to the same value.
        EXPECT_EQ(sys::parseInternetDateTime(sys::formatInternetDateTime(*t), false), t) << c.text;
    }
}

TEST(Plist, AKeyWhereAValueBelongsReadsAsItsText) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><key>stray</key><string>s</string></array></plist>)";
    auto doc = sys::plist::parse(xml);
    ASSERT_TRUE(doc.has_value());
    // The stray key becomes a plain string element beside the value that follows it.
    EXPECT_EQ(*doc, nlohmann::json::parse(R"(["stray","s"])"));
}

// A NUL inside a text. libplist ends a binary list's ASCII text there; a
// UTF-16 text holding U+0000, as a key or a value, and XML holding a NUL byte
// (XML has no such character) are not property lists. None of them may reach
// libplist's assertion.
TEST(Plist, ANulInsideATextNeverTripsTheReader) {
    using namespace std::string_literals;
    // A binary list of the given objects, the first the top one, the offset
    // table after them and the trailer (offset and reference sizes 1).
    const auto binary = [](const std::vector<std::string>& objects) {
        // Records each object's offset as one byte before appending the object, so the whole list
        // must stay under 256 bytes. The trailer then holds the object count and the table's
        // start.
        std::string out = "bplist00", table;
        for (const auto& o : objects) {
            table += static_cast<char>(out.size());
            out += o;
        }
        const char tableAt = static_cast<char>(out.size());
        return out + table + std::string(6, '\0') + "\x01\x01"s + std::string(7, '\0') +
               static_cast<char>(objects.size()) + std::string(8, '\0') + std::string(7, '\0') + tableAt;
    };
    auto ascii =
        sys::plist::parse(binary({"\x53"
                                  "a\0b"s}));
    // Parsing succeeds and yields only the text before the NUL.
    ASSERT_TRUE(ascii.has_value());
    EXPECT_EQ(*ascii, "a");

    const std::string refused[] = {
        binary({"\x63"
                "\0a\0\0\0b"s}),  // a UTF-16 value
        binary({"\xd1\x01\x02"s,
                "\x63"
                "\0a\0\0\0b"s,
                "\x09"s}),                                                      // a UTF-16 key
        "<plist version=\"1.0\"><string>a\0b</string></plist>"s,                // XML
        "<plist version=\"1.0\"><dict><key>a\0b</key><true/></dict></plist>"s,  // an XML key
        "<plist version=\"1.0\"><array><key>a\0b</key></array></plist>"s,       // a key for a value
    };
    // PrintToString escapes the NULs and other raw bytes so the failure message stays readable.
    for (const auto& bytes : refused) EXPECT_FALSE(sys::plist::parse(bytes)) << ::testing::PrintToString(bytes);
}

// A binary list's ASCII text may hold any byte; what is read is UTF-8, keys too.
TEST(Plist, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    using namespace std::string_literals;
    // bplist00, a dictionary of one key ("k\xd3") and one value ("v\xff"), offsets 8, 11, 14.
    const std::string bytes = "bplist00"s + "\xd1\x01\x02"s + "\x52k\xd3"s + "\x52v\xff"s + "\x08\x0b\x0e"s +
                              std::string(6, '\0') + "\x01\x01"s + std::string(7, '\0') + "\x03"s +
                              std::string(8, '\0') + std::string(7, '\0') + "\x11"s;
    auto doc = sys::plist::parse(bytes);
    ASSERT_TRUE(doc.has_value());
    // Both the key and the value have their bad byte replaced.
    EXPECT_EQ(*doc, (nlohmann::json{{"k\uFFFD", "v\uFFFD"}}));
}

// Mixes required and optional members of each JSON type that the json_read helpers read.
struct Record {
    std::string name;
    std::optional<std::int64_t> count;
    double ratio;
    std::optional<async::WallTime> at;
    bool on;
};

// The braced list reads the members in order. A rejection by any helper makes decodeRecord return
// no value, as the cases below show.
Record readRecord(const json::Json& o) {
    return Record{json::requiredString(o, "name"), json::optionalInt(o, "count"), json::requiredDouble(o, "ratio"),
                  json::optionalDate(o, "at"), json::requiredBool(o, "on")};
}

std::optional<Record> decodeRecord(std::string_view text) {
    // json::decode parses the text and hands the object to readRecord.
    return json::decode<Record>(text, readRecord);
}

TEST(JsonRead, TellsRequiredOptionalNullAndTypesApart) {
    struct Case {
        const char* doc;
        bool decodes;
    };
    // Integers accept 3.0 but not 3.5, a string or a value beyond int64. A bool must be a JSON
    // bool, and null or absence fails a required member. "at" refuses a number but accepts a
    // string that is no date. Non-object tops, invalid UTF-8 inside a string, empty or cut text
    // and a second value after the first are all refused, while unknown keys are ignored.
    const Case cases[] = {
        {R"({"name":"a","ratio":1,"on":true})", true},
        {R"({"name":"a","ratio":0.5,"on":false,"count":null,"at":null,"extra":[1,2]})", true},
        {R"({"name":"a","ratio":1,"on":true,"count":3.0})", true},
        {R"({"name":"a","ratio":1,"on":true,"count":3.5})", false},
        {R"({"name":"a","ratio":1,"on":true,"count":"3"})", false},
        {R"({"name":"a","ratio":1,"on":true,"count":18446744073709551615})", false},
        {R"({"name":"a","ratio":1,"on":1})", false},
        {R"({"name":null,"ratio":1,"on":true})", false},
        {R"({"ratio":1,"on":true})", false},
        {R"({"name":"a","ratio":"1","on":true})", false},
        {R"({"name":"a","ratio":1,"on":true,"at":12})", false},
        {R"({"name":"a","ratio":1,"on":true,"at":"not a date"})", true},
        {R"([1,2])", false},
        {R"("text")", false},
        {"{\"name\":\"a\xff\",\"ratio\":1,\"on\":true}", false},
        {"", false},
        {"{", false},
        {"{}{}", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeRecord(c.doc).has_value(), c.decodes) << c.doc;
    auto r = decodeRecord(R"({"name":"x","ratio":2,"on":true,"count":7,"at":"2026-11-20T00:00:00Z"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count, 7);
    // An integer written for a double reads as that double.
    EXPECT_EQ(r->ratio, 2.0);
    EXPECT_EQ(r->at, utc(2026, 11, 20, 0, 0, 0));
}

TEST(JsonRead, RefusesDeepNestingButNotBracketsInStrings) {
    // Ten million unclosed brackets must be refused rather than crash.
    std::string deep(10'000'000, '[');
    EXPECT_FALSE(json::parse(deep));
    // The depth limit lies between 200 and 300 levels.
    EXPECT_FALSE(json::parse(std::string(300, '[') + std::string(300, ']')));
    EXPECT_TRUE(json::parse(std::string(200, '[') + std::string(200, ']')));
    EXPECT_TRUE(json::parseObject(R"({"a":"[[[[\"[[[[","b":[{"c":[]}]})"));
    std::string manyInString = "{\"s\":\"" + std::string(100000, '[') + "\"}";
    // Brackets inside a string do not count towards depth.
    EXPECT_TRUE(json::parseObject(manyInString));
}

TEST(Utf8, ReplacesEachIllFormedSubpart) {
    struct Case {
        std::string in, out;
    };
    // Each maximal ill-formed subpart becomes one U+FFFD. A cut three-byte sequence gives one. A
    // surrogate encoding and an overlong form give one per byte, since their second byte is
    // already out of range.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},  // 中
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE4\xB8", "\xEF\xBF\xBD"},                              // truncated sequence: one replacement
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sys::repairUtf8(c.in), c.out);
        // The repaired text always checks as valid.
        EXPECT_TRUE(sys::isValidUtf8(sys::repairUtf8(c.in)));
    }
}

TEST(Crypto, Sha256AndRandom) {
    // The expected values are the SHA-256 digests of the empty string and of "abc", in lowercase
    // hex.
    EXPECT_EQ(sys::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sys::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::array<std::byte, 32> a{}, b{};
    ASSERT_TRUE(sys::secureRandom(a));
    ASSERT_TRUE(sys::secureRandom(b));
    // Two independent 32-byte draws match only with chance 2^-256.
    EXPECT_NE(a, b);
    // Two hex digits per byte give 64 characters.
    EXPECT_EQ(sys::toHex(a).size(), 64u);
}

}  // namespace
}  // namespace velbrin
