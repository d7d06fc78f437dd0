/*
 * Tests DeviceCredential, the device's secret kept in one file under the data folder. It covers
 * how new secrets are made and encoded, how a secret is hashed, and how load, save and remove
 * treat the file. The save tests pin the file's and folder's permissions, the failure into a
 * read-only folder, and that no temporary file is left behind. A save also sweeps the temporaries
 * that a killed save left.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "owner/device_credential.h"
#include "support/test_env.h"
#include "sys/files.h"

namespace velbrin::owner {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test its own TestEnv, whose data folder holds the credential file.
class CredentialTest : public ::testing::Test {
protected:
    // Writes bytes straight to the credential file, bypassing save, so load can be tried on any
    // content.
    void writeRaw(const std::string& bytes) {
        fs::create_directories(DeviceCredential::file(te.env).parent_path());
        std::ofstream(DeviceCredential::file(te.env), std::ios::binary) << bytes;
    }
    testing::TestEnv te;
};

TEST_F(CredentialTest, NewSecretsAreUrlSafeBase64OfThirtyTwoFreshBytes) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto secret = DeviceCredential::newSecret();
        ASSERT_TRUE(secret);
        // 32 bytes are 256 bits, which base64 without padding writes in ceil(256 / 6) = 43
        // characters.
        EXPECT_EQ(secret->size(), 43u);
        EXPECT_EQ(secret->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << *secret;
        seen.insert(*secret);
    }
    // 64 draws with no repeat show the bytes are fresh for each call.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Base64Url, MatchesTheAlphabetAndDropsPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"\xfb\xff", "-_8"},
        {"\xff\xff\xfe", "___-"},
    };
    // The alphabet uses - and _ in place of + and /, and trailing = padding is dropped, so 1 byte
    // gives 2 characters and 2 bytes give 3.
    for (const auto& [in, out] : cases) EXPECT_EQ(base64Url(in), out) << in;
}

// Each digest is 64 lower-case hex characters.
TEST(CredentialHash, IsLowerCaseHexSha256OfTheUtf8Bytes) {
    EXPECT_EQ(DeviceCredential::hash(""), "e3b021cf675f0899c37facfd21ee4521f41936ef885fcc8988be15649731e707");
    EXPECT_EQ(DeviceCredential::hash("abc"), "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212");
    EXPECT_EQ(DeviceCredential::hash("密钥"), "f675c3b17062e43b9e750ccbdf8d08b26b9d6b60cac045eab12039c1dac13eaf");
}

TEST_F(CredentialTest, LoadTrimsWhiteSpaceAndRefusesBlankOrUndecodableFiles) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"abc", "abc"},
        {"abc\n", "abc"},
        {"\r\n\t abc \r\n", "abc"},
        {"\xC2\xA0"
         "abc\xE3\x80\x80",
         "abc"},         // no-break space, ideographic space
        {"a b", "a b"},  // inner space is part of the secret
        {"", std::nullopt},
        {"   \n\t", std::nullopt},
        {"\xE2\x80\xA8", std::nullopt},  // a line separator alone
        {"ab\xFF"
         "c",
         std::nullopt},  // not UTF-8
    };
    // Each case overwrites the file. Leading and trailing white space, Unicode spaces included, is
    // trimmed. A file that is blank after trimming, or that is not valid UTF-8, loads as nullopt.
    for (const auto& [content, expected] : cases) {
        writeRaw(content);
        EXPECT_EQ(DeviceCredential::load(te.env), expected) << content;
    }
    // A missing file also loads as nullopt.
    DeviceCredential::remove(te.env);
    EXPECT_EQ(DeviceCredential::load(te.env), std::nullopt);
}

TEST_F(CredentialTest, SaveWritesExactlyTheSecretForTheOwnerOnly) {
    const auto file = DeviceCredential::file(te.env);
    EXPECT_EQ(file, te.env.files.dataDir() / "Velbrin" / "device-credential");

    DeviceCredential::save(te.env, "first");
    DeviceCredential::save(te.env, "second-secret");
    EXPECT_EQ(sys::Files::read(file), "second-secret");
    // 0600: only the owner may read or write it.
    EXPECT_EQ(sys::Files::permissions(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(DeviceCredential::load(te.env), "second-secret");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(CredentialTest, SaveTightensAnExistingFileAndRemoveIsQuietWhenNothingIsThere) {
    writeRaw("old");
    // An existing file opened to everyone must be tightened by the next save.
    fs::permissions(DeviceCredential::file(te.env), fs::perms::all);
    DeviceCredential::save(te.env, "new");
    EXPECT_EQ(sys::Files::permissions(DeviceCredential::file(te.env)), fs::perms::owner_read | fs::perms::owner_write);

    DeviceCredential::remove(te.env);
    EXPECT_FALSE(sys::Files::exists(DeviceCredential::file(te.env)));
    DeviceCredential::remove(te.env);  // nothing there: no error, no crash
    EXPECT_EQ(DeviceCredential::load(te.env), std::nullopt);
}

TEST_F(CredentialTest, SaveSweepsTemporariesAKilledSaveLeftAndKeepsOthers) {
    const auto folder = DeviceCredential::file(te.env).parent_path();
    fs::create_directories(folder);
    // These match the temporaries' pattern: a dot, device-credential, a dot, then exactly six
    // characters.
    for (const char* name : {".device-credential.a1B2c3", ".device-credential.ZZZZZZ"})
        std::ofstream(folder / name) << "half-written-secret";
    // Not of the temporaries' pattern: somebody else's files stay.
    const char* others[] = {".device-credential.toolong7", ".device-credential.", "device-credential.a1B2c3",
                            ".other.a1B2c3", "notes.txt"};
    for (const char* name : others) std::ofstream(folder / name) << "x";

    // Afterwards only the others and the saved credential remain.
    DeviceCredential::save(te.env, "secret");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
    std::set<std::string> expected(std::begin(others), std::end(others));
    expected.insert("device-credential");
    EXPECT_EQ(left, expected);
}

TEST_F(CredentialTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldSecret) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not bind, so no folder is read-only";
    const auto folder = DeviceCredential::file(te.env).parent_path();
    ASSERT_TRUE(DeviceCredential::save(te.env, "old-secret"));
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(folder, readOnly);
    const bool saved = DeviceCredential::save(te.env, "new-secret");
    // The folder's mode is read, then write access is given back so cleanup can remove the folder,
    // before any check runs.
    const auto after = sys::Files::permissions(folder);
    fs::permissions(folder, fs::perms::owner_all);

    EXPECT_FALSE(saved);
    EXPECT_EQ(after, readOnly) << "the save does not give itself back the write its owner took away";
    EXPECT_EQ(DeviceCredential::load(te.env), "old-secret");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"device-credential"}) << "nothing half-written stays";
}

TEST_F(CredentialTest, TheFolderIsTheOwnersAloneWhateverTheUmask) {
    const auto folder = DeviceCredential::file(te.env).parent_path();
    // With a umask of 0, a new folder would otherwise be open to group and others; save must still
    // leave it 0700.
    const mode_t before = ::umask(0);
    DeviceCredential::save(te.env, "secret");
    ::umask(before);
    EXPECT_EQ(sys::Files::permissions(folder), fs::perms::owner_all);

    // Group read and execute added to an existing folder are removed again by the next save.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    DeviceCredential::save(te.env, "secret");
    EXPECT_EQ(sys::Files::permissions(folder), fs::perms::owner_all);
}

}  // namespace
}  // namespace velbrin::owner
