#include <gtest/gtest.h>

#include <filesystem>

#include "sys/defaults.h"
#include "sys/files.h"
#include "support/test_env.h"

namespace velbrin {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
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
        d.setValue("broken", 42);
    }
    sys::Defaults again(file);
    EXPECT_EQ(again.string("machineName"), "工作室 Mac");
    EXPECT_EQ(again.stringList("notifiedViolations"), (std::vector<std::string>{"v1", "v2"}));
    EXPECT_FALSE(again.stringList("broken"));
    EXPECT_FALSE(again.string("notifiedViolations"));
    again.remove("machineName");
    EXPECT_FALSE(sys::Defaults(file).string("machineName"));
}

TEST_F(FilesTest, CorruptDefaultsFileCountsAsEmpty) {
    auto file = dir / "defaults.json";
    ASSERT_TRUE(sys::Files::writeAtomically(file, "{not json"));
    sys::Defaults d(file);
    EXPECT_FALSE(d.string("machineName"));
    d.setString("machineName", "x");
    EXPECT_EQ(sys::Defaults(file).string("machineName"), "x");
}

TEST(TestEnvSandbox, KeepsEverythingOutOfTheRealHome) {
    testing::TestEnv t;
    const char* home = std::getenv("HOME");
    for (const auto& p : {t.env.files.dataDir(), t.env.files.tempDir(), t.env.files.homeDir()}) {
        EXPECT_TRUE(fs::exists(p));
        EXPECT_EQ(p.string().rfind(t.root().string(), 0), 0u);
        if (home) EXPECT_NE(p, fs::path(home));
    }
}

}  // namespace
}  // namespace velbrin
