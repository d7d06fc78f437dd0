/*
 * Runs the gallery with the real pages against fresh state objects and checks the image files it
 * writes. Every owner and tool situation outside the tenant page must get a PNG. The QR codes on
 * two pages must read back as their links. Encoding on worker threads must give files
 * byte-identical to encoding in turn. The fixture writes a serial under the test host root so the
 * machine probe finds one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/gallery.h"
#include "app/gallery_mode.h"
#include "owner/app_state.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "windows/backup_flow.h"
#include "windows/diag_flow.h"

namespace velbrin::app::gallery {
namespace {

// What zbarimg reads in the picture ("" when nothing).
std::string decodeQr(const std::filesystem::path& png) {
    // The single quotes keep spaces in the path from splitting the command. Errors go to
    // /dev/null, so an empty result covers both an unreadable image and a failed tool.
    const std::string command = "zbarimg --quiet --raw '" + png.string() + "' 2>/dev/null";
    // pclose is the deleter, so the pipe is closed on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return "";
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class GalleryPages : public testing::AsyncTest {
protected:
    GalleryPages() {
        // This Mac's serial, as the machine probe reads it.
        const auto dmi = t.env.config.hostRoot / "sys/class/dmi/id";
        std::filesystem::create_directories(dmi);
        std::ofstream(dmi / "product_serial") << "C02ZX9TEST\n";
    }
    // HostLabel::demo is process-wide, so each test clears it on the way out; otherwise the next
    // test would start with a label a gallery run set.
    ~GalleryPages() override { tenant::HostLabel::demo.reset(); }

    // Each run starts from fresh objects, as each run of the program does.
    struct World {
        explicit World(Env& env) : owner(env), tenant(env), backup(env, tenant), diag(env), upgrade(env, "26.1") {}
        owner::AppState owner;
        tenant::TenantModel tenant;
        windows::BackupFlow backup;
        windows::DiagFlow diag;
        update::OSUpgrade upgrade;
    };

    Outcome draw(const std::filesystem::path& dir, unsigned encoders = 2) {
        // Each draw builds a new World, so a second draw in the same test starts from fresh state
        // and not from what the first run's setups left.
        world = std::make_unique<World>(t.env);
        tenant::HostLabel::demo.reset();  // the process-wide label a run before set
        World& w = *world;
        // The five objects are passed in the order the gallery's Objects expects: owner, tenant,
        // backup, diag, upgrade.
        return run(gallery::run({w.owner, w.tenant, w.backup, w.diag, w.upgrade}, galleryPages(t.env),
                                {.dir = dir.string(), .webOrigin = "https://velbrin.example", .encoders = encoders}));
    }

    testing::TestEnv t;
    std::unique_ptr<World> world;
};

TEST_F(GalleryPages, TheBindAndHandOffCodesReadBackAsTheirLinks) {
    // The test is skipped, not failed, when the QR decoder is not on the path.
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
    const auto dir = t.env.files.tempDir() / "gallery";
    const Outcome outcome = draw(dir);
    EXPECT_TRUE(outcome.failed.empty());
    // The machine probe ran first: the hand-off link names this Mac.
    ASSERT_EQ(world->owner.machine().serial, "C02ZX9TEST");
    EXPECT_EQ(decodeQr(dir / "unbound.png"), "https://velbrin.example/b/ABCD2345");
    EXPECT_EQ(decodeQr(dir / "add-handoff.png"), "https://velbrin.example/managed/C02ZX9TEST");
}

TEST_F(GalleryPages, EveryPanelAndToolWindowSituationIsDrawn) {
    const auto dir = t.env.files.tempDir() / "gallery";
    const Outcome outcome = draw(dir);
    EXPECT_TRUE(outcome.failed.empty());
    std::vector<Situation> all = ownerSituations("");
    for (Situation& s : toolSituations()) all.push_back(std::move(s));
    for (const Situation& s : all) {
        // The check skips tenant-page situations and expects a file only for the others.
        if (s.page == Page::tenant) continue;
        EXPECT_TRUE(std::filesystem::exists(dir / (s.name + ".png"))) << s.name;
    }
}

TEST_F(GalleryPages, EncodingOnWorkersWritesTheSameFilesAsInTurn) {
    const auto parallel = t.env.files.tempDir() / "parallel";
    const auto sequential = t.env.files.tempDir() / "sequential";
    const Outcome a = draw(parallel, 2);
    // With encoders 2 the images are encoded on workers, with 0 in turn. Comparing the written
    // lists first makes sure both runs produced the same names before their bytes are compared.
    const Outcome b = draw(sequential, 0);
    EXPECT_EQ(a.written, b.written);
    const auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const std::string& name : a.written) {
        const std::string png = bytes(parallel / (name + ".png"));
        EXPECT_FALSE(png.empty()) << name;
        EXPECT_TRUE(png == bytes(sequential / (name + ".png"))) << name;
    }
}

}  // namespace
}  // namespace velbrin::app::gallery
