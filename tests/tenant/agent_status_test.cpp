/*
 * Tests tenant::AgentStatus::decode and toJson using JSON fixture files. Most tests load
 * status_full.json, change one member through a JSON pointer, pass the result to decode as text
 * and check whether the document is accepted and what it holds. A missing or null required member
 * fails the whole document at any depth, while a missing or null optional member reads as empty
 * and is left out when encoding. Types must match exactly, dates fall back to distantPast, unknown
 * keys are ignored, and decoding what was encoded gives the same record.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "sys/iso8601.h"
#include "tenant/agent_status.h"

namespace velbrin::tenant {
namespace {

using nlohmann::json;
using namespace std::chrono;

// Reads the whole fixture file into a string and parses it; nlohmann's parse throws on empty or
// malformed text, so a missing or broken file fails the test.
json fixture(const std::string& name) {
    std::ifstream in(std::string(VELBRIN_TEST_FIXTURES) + "/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return json::parse(ss.str());
}

// Takes whole seconds only; the tests add fractions with milliseconds.
async::WallTime utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return async::WallTime(sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s));
}

// Goes through the text form that decode takes, so the tests use the same path as real input.
std::optional<AgentStatus> decodeWith(const json& doc) {
    return AgentStatus::decode(doc.dump());
}

TEST(AgentStatusDecode, FullDocumentReadsEveryMember) {
    auto s = decodeWith(fixture("status_full.json"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->version, "2.4.1");
    EXPECT_EQ(s->platform.lastOk, utc(2026, 11, 19, 8));
    EXPECT_EQ(s->network.down, 96);
    ASSERT_TRUE(s->rental && s->rental->violations);
    // The fixture writes a .250 fraction here.
    EXPECT_EQ(s->rental->endsAt, utc(2026, 11, 20) + milliseconds(250));
    EXPECT_EQ(s->rental->paused->kind, "owner");
    EXPECT_EQ(s->rental->violations->size(), 2u);
    EXPECT_EQ((*s->rental->violations)[0].n, 2);
    // The second violation leaves its note out.
    EXPECT_FALSE((*s->rental->violations)[1].note);
    ASSERT_TRUE(s->localMount && s->localMount->backup);
    const auto& bk = *s->localMount->backup;
    EXPECT_DOUBLE_EQ(*bk.progress->percent, 0.426);
    EXPECT_DOUBLE_EQ(*bk.speed, 12345678.5);
    EXPECT_EQ(bk.deleting->serial, "H7QX");
    EXPECT_EQ(bk.local->code, "local_share");
    EXPECT_EQ(s->localMount->disk->interface, "USB 10Gb/s");
    EXPECT_EQ(s->localMount->migration->state, "done");
    EXPECT_EQ(s->uu.total, 9437184);
    EXPECT_EQ(s->city, "东京");
}

// Each required key missing (or null) fails the whole document, at any depth,
// even inside records that are themselves optional.
TEST(AgentStatusDecode, MissingRequiredKeyFailsTheDocument) {
    // Some entries sit inside optional records such as rental, lan, lock and localMount, or inside
    // array elements. Removing them must still fail the whole document.
    const char* required[] = {
        "/version",
        "/platform",
        "/platform/ok",
        "/relay",
        "/relay/name",
        "/relay/connected",
        "/network",
        "/network/capped",
        "/network/capDown",
        "/network/capUp",
        "/mdm",
        "/mdm/enrolled",
        "/lan/on",
        "/rental/status",
        "/rental/violations/0/id",
        "/rental/violations/1/kind",
        "/rental/violations/0/tier",
        "/rental/violations/0/at",
        "/uu",
        "/uu/state",
        "/lock/locked",
        "/localMount/state",
        "/localMount/backup/deleting/serial",
        "/localMount/backup/deleteError/serial",
        "/localMount/backup/local/ready",
    };
    for (const char* pointer : required) {
        json missing = fixture("status_full.json");
        const json::json_pointer p(pointer);
        // Erases the last key from its parent object; for "/version" the parent is the root.
        missing[p.parent_pointer()].erase(p.back());
        EXPECT_FALSE(decodeWith(missing)) << "without " << pointer;

        json nulled = fixture("status_full.json");
        // Null must be refused the same way as absence.
        nulled[p] = nullptr;
        EXPECT_FALSE(decodeWith(nulled)) << "null " << pointer;
    }
}

TEST(AgentStatusDecode, OptionalMembersMissingOrNullAreEmpty) {
    // Every optional member of every record in the full document.
    const char* optional[] = {"/lan",
                              "/display",
                              "/rental",
                              "/lock",
                              "/localMount",
                              "/netTestedAt",
                              "/city",
                              "/platform/lastOk",
                              "/network/down",
                              "/network/up",
                              "/display/w",
                              "/display/h",
                              "/rental/kind",
                              "/rental/startedAt",
                              "/rental/endsAt",
                              "/rental/paused",
                              "/rental/protectedUntil",
                              "/rental/monthPrice",
                              "/rental/weekPrice",
                              "/rental/renewed",
                              "/rental/verifiedAt",
                              "/rental/verifyDeadline",
                              "/rental/verifyError",
                              "/rental/tenantName",
                              "/rental/violations",
                              "/rental/paused/at",
                              "/rental/paused/kind",
                              "/rental/violations/0/n",
                              "/rental/violations/0/note",
                              "/uu/step",
                              "/uu/done",
                              "/uu/total",
                              "/uu/error",
                              "/lock/reason",
                              "/lock/lockAt",
                              "/localMount/path",
                              "/localMount/crossBorder",
                              "/localMount/volumeName",
                              "/localMount/readOnly",
                              "/localMount/reason",
                              "/localMount/latencyMs",
                              "/localMount/disk",
                              "/localMount/backup",
                              "/localMount/migration",
                              "/localMount/disk/name",
                              "/localMount/disk/usedBytes",
                              "/localMount/disk/totalBytes",
                              "/localMount/disk/format",
                              "/localMount/disk/interface",
                              "/localMount/backup/enabled",
                              "/localMount/backup/state",
                              "/localMount/backup/encrypted",
                              "/localMount/backup/needPassword",
                              "/localMount/backup/lastSuccess",
                              "/localMount/backup/needBytes",
                              "/localMount/backup/freeBytes",
                              "/localMount/backup/progress",
                              "/localMount/backup/error",
                              "/localMount/backup/errorCode",
                              "/localMount/backup/deleting",
                              "/localMount/backup/deleteError",
                              "/localMount/backup/local",
                              "/localMount/backup/sent",
                              "/localMount/backup/speed",
                              "/localMount/backup/heldBy",
                              "/localMount/backup/progress/phase",
                              "/localMount/backup/progress/percent",
                              "/localMount/backup/progress/bytes",
                              "/localMount/backup/progress/totalBytes",
                              "/localMount/backup/progress/timeRemaining",
                              "/localMount/backup/deleting/done",
                              "/localMount/backup/deleting/total",
                              "/localMount/backup/deleteError/error",
                              "/localMount/backup/local/code",
                              "/localMount/migration/state"};
    // Each member is tried both removed and set to null, each time on a fresh copy of the fixture.
    for (const char* pointer : optional) {
        const json::json_pointer p(pointer);
        for (bool useNull : {false, true}) {
            json doc = fixture("status_full.json");
            if (useNull) {
                doc[p] = nullptr;
            } else {
                doc[p.parent_pointer()].erase(p.back());
            }
            auto s = decodeWith(doc);
            ASSERT_TRUE(s) << pointer << (useNull ? " null" : " missing");
            // Re-encoding leaves the member out, so the key is absent again.
            EXPECT_FALSE(s->toJson().contains(p)) << pointer;
        }
    }
    // The minimal fixture holds none of the top-level optional records.
    auto minimal = decodeWith(fixture("status_minimal.json"));
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->rental || minimal->lan || minimal->display || minimal->lock || minimal->localMount ||
                 minimal->netTestedAt || minimal->city);
}

TEST(AgentStatusDecode, TypesAreExact) {
    struct Case {
        const char* pointer;
        json value;
        bool decodes;
    };
    // A number with no fraction counts as an integer even when written as 100.0, but 1e30 does not
    // fit, and a double accepts an integer. An optional member that is present with the wrong type
    // fails the document like a required one. Arrays and records must be JSON arrays and objects.
    const Case cases[] = {
        {"/network/capDown", "100", false},
        {"/network/capDown", 100.5, false},
        {"/network/capDown", 100.0, true},  // an integral number is an integer
        {"/platform/ok", 1, false},
        {"/city", 5, false},  // optional, but present with the wrong type
        {"/lan", true, false},
        {"/rental/violations", json::object(), false},
        {"/rental/violations/0", "v1", false},
        {"/localMount/backup/speed", 12, true},  // a double may be written as an integer
        {"/localMount/backup/progress/percent", "43%", false},
        {"/uu/done", 1e30, false},
    };
    for (const auto& c : cases) {
        json doc = fixture("status_full.json");
        // Assigning through the pointer replaces the member at that path.
        doc[json::json_pointer(c.pointer)] = c.value;
        EXPECT_EQ(decodeWith(doc).has_value(), c.decodes) << c.pointer << " = " << c.value.dump();
    }
}

TEST(AgentStatusDecode, DatesTryFractionThenWholeSecondsThenDistantPast) {
    struct Case {
        json value;
        std::optional<async::WallTime> expected;  // none: the document fails
    };
    // A valid date string keeps its value with the offset applied: 08:00:00.5 at +08:00 is
    // midnight UTC plus 500 ms. A string that is not a full date-time reads as distantPast, and a
    // non-string fails the document.
    const Case cases[] = {
        {"2026-11-20T00:00:00Z", utc(2026, 11, 20)},
        {"2026-11-20T00:00:00.000Z", utc(2026, 11, 20)},
        {"2026-11-20T08:00:00.5+08:00", utc(2026, 11, 20) + milliseconds(500)},
        {"2026-11-20", sys::distantPast()},
        {"tomorrow", sys::distantPast()},
        {"", sys::distantPast()},
        {1795132800, std::nullopt},
        {json::array(), std::nullopt},
    };
    for (const auto& c : cases) {
        // The same rule holds for a date in the rental record, one deep inside localMount and one
        // in an array element.
        for (const char* pointer : {"/rental/endsAt", "/localMount/backup/lastSuccess", "/rental/violations/0/at"}) {
            json doc = fixture("status_full.json");
            doc[json::json_pointer(pointer)] = c.value;
            auto s = decodeWith(doc);
            ASSERT_EQ(s.has_value(), c.expected.has_value()) << pointer << " = " << c.value.dump();
            if (!s) continue;
            const auto encoded = s->toJson()[json::json_pointer(pointer)].get<std::string>();
            // The encoded string is read back with decodeDate, so even distantPast must be written
            // in a form that reads back to itself.
            EXPECT_EQ(sys::decodeDate(encoded), *c.expected) << pointer << " = " << c.value.dump();
        }
    }
}

TEST(AgentStatusDecode, UnknownKeysAreIgnoredEverywhere) {
    json doc = fixture("status_full.json");
    // Adds unknown keys at the top, in an array element, deep in a record and with a null value.
    doc["future"] = {{"anything", 1}};
    doc["rental"]["violations"][0]["severity"] = "high";
    doc["localMount"]["backup"]["progress"]["eta"] = "soon";
    doc["uu"]["channel"] = nullptr;
    auto s = decodeWith(doc);
    ASSERT_TRUE(s);
    // Comparing the optionals also requires both to hold a value.
    EXPECT_EQ(s, decodeWith(fixture("status_full.json")));
}

TEST(AgentStatusDecode, TextThatIsNoObjectIsNoDocument) {
    // "{}" is an object but lacks every required member; the rest are not objects or not valid
    // JSON.
    for (std::string text : {"", "null", "[]", "[{}]", "\"status\"", "42", "{", "<html>oops</html>", "{}"}) {
        EXPECT_FALSE(AgentStatus::decode(text)) << text;
    }
}

TEST(AgentStatusEncode, RoundTripsExactly) {
    // Encoding what was decoded gives back the document itself, key for key
    // (dates with fractional seconds are written with six digits).
    json full = fixture("status_full.json");
    // Guards the fixture's own value before the expected document is edited.
    ASSERT_EQ(full["rental"]["endsAt"], "2026-11-20T00:00:00.250Z");
    // The encoder writes fractional seconds with six digits, so the expected document is adjusted
    // to match.
    full["rental"]["endsAt"] = "2026-11-20T00:00:00.250000Z";
    EXPECT_EQ(decodeWith(fixture("status_full.json"))->toJson(), full);
    for (const char* name : {"status_full.json", "status_minimal.json"}) {
        auto s = decodeWith(fixture(name));
        ASSERT_TRUE(s) << name;
        // Decoding the encoder's output gives the same record, for both the full and the minimal
        // document.
        auto again = AgentStatus::decode(s->toJson());
        ASSERT_TRUE(again) << name;
        EXPECT_EQ(*again, *s) << name;
    }
    // Sub-millisecond parts survive the trip too.
    json doc = fixture("status_full.json");
    doc["netTestedAt"] = "2026-11-19T06:30:00.123456Z";
    auto s = decodeWith(doc);
    ASSERT_TRUE(s);
    // Microseconds survive in both directions.
    EXPECT_EQ(s->toJson()["netTestedAt"], "2026-11-19T06:30:00.123456Z");
    EXPECT_EQ(AgentStatus::decode(s->toJson()), s);
}

TEST(AgentStatusEncode, RecordsBuiltInCodeEncode) {
    // A default record with only version and uu.state set, plus a localMount whose backup has only
    // enabled set.
    AgentStatus s;
    s.version = "1";
    s.uu.state = "none";
    s.localMount = AgentStatus::LocalMount{.state = "mounted", .backup = AgentStatus::Backup{.enabled = true}};
    const json j = s.toJson();
    // Unset optional members are left out, so backup encodes as its one key.
    EXPECT_EQ(j["localMount"], json({{"state", "mounted"}, {"backup", {{"enabled", true}}}}));
    EXPECT_FALSE(j.contains("rental"));
    // The decoded record equals the one built in code, so defaults and empty members match after
    // the trip.
    EXPECT_EQ(AgentStatus::decode(j), s);
}

}  // namespace
}  // namespace velbrin::tenant
