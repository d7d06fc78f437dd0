/*
 * Tests the gallery's situation list and fixtures without drawing the real pages. It checks the
 * names and count of situations, the width each page gets, and the mock status and backup items
 * the fixtures decode. With recording pages that note the state each page was built from, it also
 * checks three things. Setups on the shared objects accumulate from one situation to the next.
 * Worker encoding writes the same bytes as encoding in turn. A missing page or an unwritable
 * directory only leaves images out and still lets the run end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gallery.h"
#include "owner/app_state.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "view/controls.h"
#include "view/text.h"
#include "windows/backup_flow.h"
#include "windows/diag_flow.h"

namespace velbrin::app::gallery {
namespace {

using Screen = windows::BackupFlow::Screen;
using EnStep = windows::BackupFlow::EnStep;

// The first 12 names are owner situations and the next 33 are tool situations, 45 in all. This
// order is the order the run applies setups, and the accumulation test and at() below rely on it.
TEST(Gallery, NamesTheFortyFiveSituationsInOrder) {
    const std::vector<std::string> expected = {
        "unbound", "unbound-scanned", "unbound-fail", "standard-bound", "managed-machine", "add-sign", "add-type",
        "add-conditions", "add-confirm", "add-handoff", "add-erase", "update-available",
        // the tool series
        "tenant-tools", "bk-home-on", "bk-home-first", "bk-home-need", "bk-home-noconn", "bk-home-held",
        "bk-home-checking", "tenant-tools-need", "tenant-env-warn", "tenant-tools-held", "lm-slow", "lm-linking",
        "bk-home-run", "bk-home-found", "bk-home-found-old", "bk-home-found-dl", "bk-home-found-ready",
        "bk-home-deleting", "bk-home-delfail", "bk-en-space", "bk-home-noinit", "bk-home-init", "bk-en-nolocal",
        "bk-en-check", "bk-en-first", "bk-mig", "lm-ok", "lm-fail", "lm-none", "dg-form", "dg-sending", "dg-done",
        "dg-fail"};
    EXPECT_EQ(situationNames(), expected);
    EXPECT_EQ(ownerSituations("").size(), 12u);
    EXPECT_EQ(toolSituations().size(), 33u);
}

// Width follows the page: 344 for owner situations, 360 for tenant-page situations, and 400 for
// each tool window, the same width windowFrame gives.
TEST(Gallery, WidthsFollowThePage) {
    std::map<std::string, double> widths;
    for (const auto& s : ownerSituations("")) widths[s.name] = widthOf(s);
    for (const auto& s : toolSituations()) widths[s.name] = widthOf(s);
    EXPECT_EQ(widths["unbound"], 344);
    EXPECT_EQ(widths["update-available"], 344);
    EXPECT_EQ(widths["tenant-tools"], 360);
    EXPECT_EQ(widths["tenant-env-warn"], 360);
    EXPECT_EQ(widths["bk-home-on"], 400);
    EXPECT_EQ(widths["lm-ok"], 400);
    EXPECT_EQ(widths["dg-fail"], 400);
}

TEST(GalleryFixtures, DecodeWithTheAgentsOwnDecoder) {
    // Times are built from the current clock, so the test passes on any date; fixture values are
    // compared with times.t1 and times.t2, not with fixed instants.
    const GalleryTimes times =
        GalleryTimes::at(std::chrono::time_point_cast<async::WallTime::duration>(std::chrono::system_clock::now()));
    // Every mount fixture name must decode to a status that carries a local mount; a name that
    // failed to decode would stop the test at that name.
    for (const char* mount :
         {"idle", "slow", "connecting", "unreachable", "on", "on-first", "running", "failed-local", "failed-auth",
          "held", "failed-retry", "off-password", "off", "off-local-missing", "off-local-ready", "deleting"}) {
        const auto status = mockStatus(times, mount);
        ASSERT_TRUE(status) << mount;
        ASSERT_TRUE(status->localMount) << mount;
    }
    const auto held = mockStatus(times, "held");
    ASSERT_TRUE(held->localMount->backup);
    EXPECT_EQ(held->localMount->backup->state, "held");
    EXPECT_FALSE(held->localMount->backup->error);
    EXPECT_EQ(held->localMount->backup->lastSuccess, times.t1);

    const auto missing = mockStatus(times, "off-local-missing");
    ASSERT_TRUE(missing->localMount->backup->local);
    EXPECT_FALSE(missing->localMount->backup->local->ready);

    // The extra true argument turns on the environment warning: platform not ok and LAN off.
    const auto warn = mockStatus(times, "on", true);
    EXPECT_FALSE(warn->platform.ok);
    EXPECT_FALSE(warn->lan->on);

    // Three serials in give two items out, since the unknown serial is dropped. The "-newer"
    // suffix is cut from C02X, and that item gets the 99.2.1 version and the later time t2. K0GY
    // is the item marked current.
    const auto items = backupItems(times, {"C02X-newer", "K0GY", "unknown"});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].serial, "C02X");
    EXPECT_EQ(items[0].osVersion, "99.2.1");
    EXPECT_EQ(items[0].latest, times.t2);
    EXPECT_TRUE(items[1].current);
}

// What each situation's page saw when it was built.
struct Seen {
    std::string upgradeState;
    Screen screen = Screen::home;
    EnStep en = EnStep::space;
    std::string localWhy;
    std::optional<windows::BackupFlow::DelFail> delFail;
    std::optional<double> speed;
    std::size_t backups = 0;
    bool platformOk = true;
};

class GalleryRun : public testing::AsyncTest {
protected:
    ~GalleryRun() override { tenant::HostLabel::demo.reset(); }

    // Pages that record the state they are built from and draw a little of it.
    Pages recordingPages() {
        // record(page) returns a page builder that snapshots the state objects into a Seen. The
        // builder appends the page to order and the snapshot to seen, then draws the upgrade
        // state, a running count and a spinner. Because of the count, no two images are alike.
        const auto record = [this](Page page) {
            return [this, page](const Objects& o) {
                Seen s{.upgradeState = o.upgrade.state(),
                       .screen = o.backup.screen(),
                       .en = o.backup.en(),
                       .localWhy = o.backup.localWhy(),
                       .delFail = o.backup.delFail(),
                       .speed = o.backup.speed(),
                       .backups = o.tenant.backups().size(),
                       .platformOk = o.tenant.status() && o.tenant.status()->platform.ok};
                order.push_back(page);
                seen.push_back(s);
                return view::VStack({view::Text("状态 " + s.upgradeState).font(15),
                                     view::Text(std::to_string(seen.size())).font(12, view::Weight::Bold),
                                     view::Spinner()})
                    .padding(12);
            };
        };
        return {record(Page::panel), record(Page::tenant), record(Page::backupWindow), record(Page::mountWindow),
                record(Page::diagWindow)};
    }

    // Each run starts from fresh objects, as each run of the program does.
    Outcome draw(const std::filesystem::path& dir, unsigned encoders, Pages pages) {
        // Both lists are cleared so a second draw in the same test records only its own pages.
        order.clear();
        seen.clear();
        world = std::make_unique<World>(t.env);
        return run(gallery::run(world->objects, std::move(pages),
                                {.dir = dir.string(),
                                 .webOrigin = "https://velbrin.example",
                                 .encoders = encoders,
                                 .refreshFirst = false}));
    }

    // Maps a situation name to its position in situationNames, which assumes seen holds one entry
    // per situation in that order. An unknown name yields names.size(), and seen.at then throws
    // instead of reading past the end.
    const Seen& at(const std::string& name) const {
        const auto names = situationNames();
        const auto it = std::find(names.begin(), names.end(), name);
        return seen.at(static_cast<std::size_t>(it - names.begin()));
    }

    std::filesystem::path dir(const char* name) const { return t.env.files.tempDir() / name; }

    struct World {
        explicit World(Env& env) : owner(env), tenant(env), backup(env, tenant), diag(env), upgrade(env, "26.1") {}
        owner::AppState owner;
        tenant::TenantModel tenant;
        windows::BackupFlow backup;
        windows::DiagFlow diag;
        update::OSUpgrade upgrade;
        // objects is declared last so it is built after the five members it refers to.
        Objects objects{owner, tenant, backup, diag, upgrade};
    };

    testing::TestEnv t;
    std::unique_ptr<World> world;
    std::vector<Page> order;
    std::vector<Seen> seen;
};

TEST_F(GalleryRun, SetupsAccumulateFromOneSituationToTheNext) {
    const Outcome outcome = draw(dir("acc"), 1, recordingPages());
    // Exactly 45 snapshots means each situation built its page once.
    ASSERT_EQ(seen.size(), 45u);
    EXPECT_EQ(outcome.written, situationNames());

    // The upgrade made ready before "bk-home-found-ready" stays for every later backup situation.
    EXPECT_EQ(at("bk-home-found-old").upgradeState, "none");
    EXPECT_EQ(at("bk-home-found-dl").upgradeState, "downloading");
    EXPECT_EQ(world->upgrade.target(), "99.2");
    for (const char* later : {"bk-home-found-ready", "bk-home-deleting", "bk-home-delfail", "bk-en-space",
                              "bk-home-init", "bk-en-first", "bk-mig"}) {
        EXPECT_EQ(at(later).upgradeState, "ready") << later;
    }
    // Set after the window's screen is reset, so the page sees them.
    ASSERT_TRUE(at("bk-home-delfail").delFail);
    EXPECT_EQ(at("bk-home-delfail").delFail->serial, "C02X");
    EXPECT_EQ(at("bk-home-delfail").delFail->msg, "没抹除成功：盘断开了，接回来后再试");
    EXPECT_EQ(at("bk-en-nolocal").en, EnStep::nolocal);
    EXPECT_EQ(at("bk-en-nolocal").localWhy, "local_encrypt");
    // Carried on: the next enable screen keeps the reason the one before set.
    EXPECT_EQ(at("bk-en-check").en, EnStep::check);
    EXPECT_EQ(at("bk-en-check").localWhy, "local_encrypt");
    EXPECT_EQ(at("bk-en-first").en, EnStep::first);
    EXPECT_EQ(at("bk-en-first").speed, 11000000);
    EXPECT_EQ(at("bk-home-run").speed, 18000000);
    EXPECT_EQ(at("bk-mig").screen, Screen::migrate);
    EXPECT_EQ(at("bk-home-on").backups, 2u);
    // The environment warning is undone by the following tenant situation, which sees the platform
    // ok again.
    EXPECT_FALSE(at("tenant-env-warn").platformOk);
    EXPECT_TRUE(at("tenant-tools-held").platformOk);

    // The owner series accumulates too.
    const owner::AppState& owner = world->owner;
    // After all 45 situations the owner state is whatever the last owner setup left. The diag flow
    // ends at fail because dg-fail is the last situation.
    EXPECT_TRUE(owner.bound());
    EXPECT_EQ(owner.hostStatus(), "joining");
    EXPECT_EQ(owner.joinStep(), "erase");
    EXPECT_EQ(owner.bindURL(), "https://velbrin.example/b/ABCD2345");
    EXPECT_TRUE(owner.update().is(update::UpdateState::Case::available));
    EXPECT_EQ(world->diag.stage(), windows::DiagFlow::Stage::fail);
    EXPECT_EQ(tenant::HostLabel::demo, "velbrin 4827 · 东京");
}

TEST_F(GalleryRun, EncodingOnWorkersWritesTheSameFilesAsInTurn) {
    const Outcome parallel = draw(dir("parallel"), 2, recordingPages());
    const Outcome sequential = draw(dir("sequential"), 0, recordingPages());
    // Same names in the same order from both runs, then the same bytes file by file below.
    EXPECT_EQ(parallel.written, sequential.written);
    ASSERT_EQ(parallel.written.size(), 45u);
    const auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const std::string& name : situationNames()) {
        const std::string a = bytes(dir("parallel") / (name + ".png"));
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == bytes(dir("sequential") / (name + ".png"))) << name;
    }
}

TEST_F(GalleryRun, MissingPagesAndUnwritableFilesOnlyLeaveImagesOut) {
    Pages pages = recordingPages();
    // Clearing the mount-window builder leaves exactly its five situations undrawn, reported in
    // list order.
    pages.mountWindow = {};
    // The nested output directory does not exist yet and is created by the run.
    const Outcome outcome = draw(dir("new") / "deeper", 1, pages);
    EXPECT_EQ(outcome.undrawn, (std::vector<std::string>{"lm-slow", "lm-linking", "lm-ok", "lm-fail", "lm-none"}));
    // 45 − 5 = 40 images are written.
    EXPECT_EQ(outcome.written.size(), 40u);
    EXPECT_TRUE(std::filesystem::exists(dir("new") / "deeper" / "unbound.png"));

    // A file in the way of the directory: nothing is written, the run still ends.
    std::ofstream(dir("blocked")) << "x";
    const Outcome blocked = draw(dir("blocked"), 1, recordingPages());
    EXPECT_TRUE(blocked.written.empty());
    // All 45 situations count as failed, yet the run returns an outcome instead of stopping.
    EXPECT_EQ(blocked.failed.size(), 45u);
}

}  // namespace
}  // namespace velbrin::app::gallery
