/*
 * Tests atomic file writes and the JSON-backed Defaults store: a replace leaves no files behind,
 * values survive a reopen, and wrongly typed values read as absent. Two stores share one file, and
 * good keys are recovered from a damaged file. A last test checks that every folder TestEnv hands
 * out lies under its sandbox root.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_env.h"
#include "sys/defaults.h"
#include "sys/files.h"

namespace velbrin {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    // The folder name carries the process id, so test programs running at the same time use
    // separate folders.
    fs::path dir = fs::temp_directory_path() / ("velbrin-files-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(FilesTest, AtomicWriteCreatesFoldersReplacesAndSetsMode) {
    auto path = dir / "a" / "b" / "secret";
    ASSERT_TRUE(sys::Files::writeAtomically(path, "one"));
    ASSERT_TRUE(sys::Files::writeAtomically(path, "two"));
    EXPECT_EQ(sys::Files::read(path), "two");
    EXPECT_EQ(sys::Files::permissions(path), fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    // After two writes the parent folder should hold only the target. A temporary sibling left by
    // either write would raise the count above one.
    for ([[maybe_unused]] auto& e : fs::directory_iterator(path.parent_path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file left behind";
    EXPECT_FALSE(sys::Files::read(dir / "missing"));
}

TEST_F(FilesTest, DefaultsSurviveARestartAndWrongTypesReadAsAbsent) {
    auto file = dir / "defaults.json";
    {
        sys::Defaults d(file);
        d.setString("machineName", "工作室 Mac");
        d.setStringList("notifiedViolations", {"v1", "v2"});
        // An integer stored under its own key is read back below as a list and must come out
        // absent.
        d.setValue("broken", 42);
    }
    sys::Defaults again(file);
    EXPECT_EQ(again.string("machineName"), "工作室 Mac");
    EXPECT_EQ(again.stringList("notifiedViolations"), (std::vector<std::string>{"v1", "v2"}));
    EXPECT_FALSE(again.stringList("broken"));
    // A list read as a string is absent as well, so a type mismatch reads as absent in both
    // directions.
    EXPECT_FALSE(again.string("notifiedViolations"));
    again.remove("machineName");
    // A fresh store on the same file shows that the removal reached the file and not only memory.
    EXPECT_FALSE(sys::Defaults(file).string("machineName"));
}

TEST_F(FilesTest, CorruptDefaultsFileCountsAsEmpty) {
    auto file = dir / "defaults.json";
    // writeAtomically accepts any text, which here produces a file the store cannot parse.
    ASSERT_TRUE(sys::Files::writeAtomically(file, "{not json"));
    sys::Defaults d(file);
    EXPECT_FALSE(d.string("machineName"));
    d.setString("machineName", "x");
    EXPECT_EQ(sys::Defaults(file).string("machineName"), "x");
}

// The tray and `velbrin --status` (or two trays) share one file: each sees
// what the other wrote, and a write of one key keeps the other's keys.
TEST_F(FilesTest, TwoStoresOnOneFileKeepEachOthersWrites) {
    auto file = dir / "defaults.json";
    sys::Defaults tray(file);
    sys::Defaults status(file);
    tray.setString("machineName", "工作室 Mac");
    status.setStringList("notifiedViolations", {"v1"});
    // Each store sees a key the other wrote after both were opened, so a read reflects the file's
    // current contents.
    EXPECT_EQ(tray.stringList("notifiedViolations"), (std::vector<std::string>{"v1"}));
    EXPECT_EQ(status.string("machineName"), "工作室 Mac");
    tray.setString("machineName", "客厅");
    status.setStringList("notifiedViolations", {"v1", "v2"});
    sys::Defaults later(file);
    EXPECT_EQ(later.string("machineName"), "客厅");
    EXPECT_EQ(later.stringList("notifiedViolations"), (std::vector<std::string>{"v1", "v2"}));
    status.remove("machineName");
    // After status removes the name, tray reads it as absent while still seeing the list status
    // wrote.
    EXPECT_EQ(tray.string("machineName"), std::nullopt);
    EXPECT_EQ(tray.stringList("notifiedViolations"), (std::vector<std::string>{"v1", "v2"}));
}

// A damaged file loses only what is damaged: a member that is not one of our
// keys with its type is dropped, whatever its nesting, and the rest is kept
// through the next save.
TEST_F(FilesTest, ADamagedDefaultsFileKeepsItsGoodKeys) {
    // A list nested 100000 levels deep. The cases below expect the store to open beside such
    // values and keep its other members.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepObject = [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "{\"a\":";
        return s + "1" + std::string(50000, '}');
    }();
    struct Case {
        const char* name;
        std::string text;
        // name_ and handled are the expected machineName and notifiedViolations, and nullopt means
        // the key reads as absent.
        std::optional<std::string> name_;
        std::optional<std::vector<std::string>> handled;
    };
    using List = std::vector<std::string>;
    // When the deep value sits under our list key, only the name survives. When it sits under an
    // unknown key, both of ours are read. An element of the wrong type or an extra nesting level
    // drops the whole list.
    const Case cases[] = {
        {"deep list in a key of ours", R"({"machineName":"书房","notifiedViolations":)" + deep + "}", "书房",
         std::nullopt},
        {"deep list in another key", R"({"x":)" + deep + R"(,"machineName":"书房","notifiedViolations":["a"]})", "书房",
         List{"a"}},
        {"deep object in a list", R"({"machineName":"书房","notifiedViolations":["a",)" + deepObject + "]}", "书房",
         std::nullopt},
        {"an element of another type", R"({"machineName":"书房","notifiedViolations":["a",1]})", "书房", std::nullopt},
        {"a nested list", R"({"machineName":"书房","notifiedViolations":["a",["b"]]})", "书房", std::nullopt},
        {"a name of another type", R"({"machineName":{"n":"书房"},"notifiedViolations":["a"]})", std::nullopt,
         List{"a"}},
        {"unknown keys", R"({"other":"x","more":{"a":[1,2]},"machineName":"书房"})", "书房", std::nullopt},
        {"cut off after a whole member", R"({"machineName":"书房","notifiedViolations":["a",)", "书房", std::nullopt},
        {"not an object", R"(["machineName","书房"])", std::nullopt, std::nullopt},
    };
    auto file = dir / "defaults.json";
    for (const auto& c : cases) {
        ASSERT_TRUE(sys::Files::writeAtomically(file, c.text));
        sys::Defaults d(file);
        EXPECT_EQ(d.string("machineName"), c.name_) << c.name;
        EXPECT_EQ(d.stringList("notifiedViolations"), c.handled) << c.name;
        // Writing an unrelated key forces a save. The saved text staying under 200 bytes shows
        // that deep values and unknown keys were not written back.
        d.setStringList("seen", {"s"});  // any save rewrites the file from what was kept
        const auto saved = sys::Files::read(file);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_LT(saved->size(), 200u) << c.name;
        EXPECT_EQ(saved->find("other"), std::string::npos) << c.name;
        sys::Defaults again(file);
        // Reopening gives the same answers as before the save, so the kept members went through
        // the rewrite unchanged.
        EXPECT_EQ(again.string("machineName"), c.name_) << c.name;
        EXPECT_EQ(again.stringList("notifiedViolations"), c.handled) << c.name;
    }
}

TEST(TestEnvSandbox, KeepsEverythingOutOfTheRealHome) {
    testing::TestEnv t;
    const char* home = std::getenv("HOME");
    for (const auto& p : {t.env.files.dataDir(), t.env.files.tempDir(), t.env.files.homeDir()}) {
        EXPECT_TRUE(fs::exists(p));
        // rfind from position 0 succeeds only when the path string starts with the root string.
        EXPECT_EQ(p.string().rfind(t.root().string(), 0), 0u);
        // HOME may be unset, so this comparison runs only when it is present.
        if (home) EXPECT_NE(p, fs::path(home));
    }
}

}  // namespace
}  // namespace velbrin
