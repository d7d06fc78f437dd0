/*
 * Lists the gallery's situations in drawing order, each a name, a page and a setup that stages
 * state on the shared objects. Owner situations stage AppState one after another, so each builds
 * on what the previous one left. Tool situations name a mount fixture and backups that run()
 * installs before the setup. Their helpers open a backup screen, change the upgrade record or set
 * the diagnostics flow. Several setups change only a few fields and rely on earlier ones for the
 * rest, so the order matters.
 */
#include <chrono>

#include "app/gallery.h"
#include "owner/app_state.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "windows/backup_flow.h"
#include "windows/diag_flow.h"

namespace velbrin::app::gallery {

using owner::AppState;
using owner::BindPhase;
using owner::OwnerType;
using owner::SetupStep;
using Screen = windows::BackupFlow::Screen;
using EnStep = windows::BackupFlow::EnStep;
using Stage = windows::DiagFlow::Stage;

namespace {

using Setup = std::function<void(const Objects&, const GalleryTimes&)>;

// Owner situations always draw the panel and carry no mount fixture or backups.
Situation owner(std::string name, Setup setup) {
    return {.name = std::move(name), .page = Page::panel, .setup = std::move(setup)};
}

// setup defaults to empty, so run() calls nothing after installing the fixtures.
Situation tool(std::string name, Page page, std::string mount, std::vector<std::string> backups, Setup setup = {}) {
    return {.name = std::move(name),
            .page = page,
            .mount = std::move(mount),
            .backups = std::move(backups),
            .setup = std::move(setup)};
}

// Fields not named in the designated initializer keep Staging's defaults; how those combine with
// the current state is AppState::stage's rule.
Setup stage(AppState::Staging s) {
    return [s](const Objects& o, const GalleryTimes&) { o.owner.stage(s); };
}

Setup home(std::function<void(const Objects&)> then = {}) {
    return [then](const Objects& o, const GalleryTimes&) {
        o.backup.start(Screen::home);
        // The screen is opened first, so the tweak acts on the screen just started.
        if (then) then(o);
    };
}

Setup enable(std::function<void(const Objects&)> then = {}) {
    return [then](const Objects& o, const GalleryTimes&) {
        o.backup.start(Screen::enable);
        if (then) then(o);
    };
}

// Leaves the rest of the upgrade record as earlier situations left it.
Setup upgradeThenHome(std::function<void(update::OSUpgradeReport&, const GalleryTimes&)> change) {
    return [change](const Objects& o, const GalleryTimes& t) {
        // A copy of the current report, so earlier fields survive: bk-home-found-ready keeps
        // percent 42 and target "99.2" from bk-home-found-dl while setting its own state and
        // deadline.
        update::OSUpgradeReport report = o.upgrade.report();
        change(report, t);
        o.upgrade.apply(report);
        o.backup.start(Screen::home);
    };
}

// Touches only the diagnostics flow; later diagnostics situations rely on the flow dg-form
// started.
Setup diag(std::function<void(windows::DiagFlow&)> change) {
    return [change](const Objects& o, const GalleryTimes&) { change(o.diag); };
}

}  // namespace

std::vector<Situation> ownerSituations(const std::string& webOrigin) {
    return {
        owner("unbound",
              stage({.bound = false, .bindURL = webOrigin + "/b/ABCD2345", .bindPhase = BindPhase::waitingScan})),
        owner("unbound-scanned", stage({.bound = false, .bindPhase = BindPhase::scanned})),
        owner("unbound-fail", stage({.bound = false, .bindPhase = BindPhase::failed})),
        owner("standard-bound", stage({.bound = true,
                                       .typeChosen = true,
                                       .ownerAgreed = true,
                                       .ownerType = OwnerType::standard,
                                       .hostStatus = "unadded",
                                       .setupStep = SetupStep::type})),
        owner("managed-machine", stage({.alreadyManaged = true})),
        owner("add-sign", stage({.bound = true,
                                 .typeChosen = false,
                                 .agreeChecked = true,
                                 .alreadyManaged = false,
                                 .hostStatus = "unadded",
                                 .setupStep = SetupStep::sign})),
        owner("add-type", stage({.signedHere = true, .setupStep = SetupStep::type})),
        owner("add-conditions", stage({.setupStep = SetupStep::conditions})),
        owner("add-confirm", stage({.backupChecked = true, .setupStep = SetupStep::confirm})),
        owner("add-handoff",
              [webOrigin](const Objects& o, const GalleryTimes&) {
                  // Built at setup time from the machine's serial, after any refresh in run();
                  // webOrigin is copied into the lambda because the parameter is a reference.
                  o.owner.stage({.hostStatus = "joining",
                                 .joinStep = "account",
                                 .joinURL = webOrigin + "/managed/" + o.owner.machine().serial});
              }),
        owner("add-erase", stage({.joinStep = "erase"})),
        owner(
            "update-available",
            [](const Objects& o, const GalleryTimes&) { o.owner.setUpdate(update::UpdateState::available("0.1.3")); }),
    };
}

std::vector<Situation> toolSituations() {
    const Page tenant = Page::tenant, backup = Page::backupWindow, mount = Page::mountWindow,
               diagnostics = Page::diagWindow;
    // Tenant and lm situations have no setup and show only their fixtures; "tenant-env-warn" gets
    // its warning from its name in run(), not from a setup.
    return {
        tool("tenant-tools", tenant, "on", {"K0GY"}),
        tool("bk-home-on", backup, "on", {"K0GY", "H7QX"}, home()),
        tool("bk-home-first", backup, "on-first", {"H7QX"}, home()),
        tool("bk-home-need", backup, "failed-local", {"K0GY", "H7QX"}, home()),
        tool("bk-home-noconn", backup, "failed-auth", {"K0GY", "H7QX"}, home()),
        tool("bk-home-held", backup, "held", {"K0GY", "H7QX"}, home()),
        tool("bk-home-checking", backup, "failed-retry", {"K0GY", "H7QX"}, home()),
        tool("tenant-tools-need", tenant, "failed-local", {"K0GY"}),
        tool("tenant-env-warn", tenant, "on", {"K0GY"}),
        tool("tenant-tools-held", tenant, "held", {"K0GY"}),
        tool("lm-slow", mount, "slow", {}),
        tool("lm-linking", mount, "connecting", {}),
        tool("bk-home-run", backup, "running", {"K0GY"}, home([](const Objects& o) { o.backup.setSpeed(18000000); })),
        tool("bk-home-found", backup, "off-password", {"C02X"}, home()),
        tool("bk-home-found-old", backup, "off-password", {"C02X-newer"},
             upgradeThenHome([](update::OSUpgradeReport& r, const GalleryTimes&) { r.state = "none"; })),
        tool("bk-home-found-dl", backup, "off-password", {"C02X-newer"},
             upgradeThenHome([](update::OSUpgradeReport& r, const GalleryTimes&) {
                 // Set for bk-home-found-dl; the next situation keeps percent and target.
                 r.state = "downloading";
                 r.percent = 42;
                 r.target = "99.2";
             })),
        tool("bk-home-found-ready", backup, "off-password", {"C02X-newer"},
             upgradeThenHome([](update::OSUpgradeReport& r, const GalleryTimes& t) {
                 r.state = "ready";
                 // 582 s from now is 9 min 42 s.
                 r.deadline = t.now + std::chrono::seconds(582);
             })),
        tool("bk-home-deleting", backup, "deleting", {"C02X", "H7QX"}, home()),
        tool("bk-home-delfail", backup, "off-password", {"C02X", "H7QX"}, home([](const Objects& o) {
                 // A deletion failure for serial C02X, set after the home screen is open.
                 o.backup.setDelFail(windows::BackupFlow::DelFail{"C02X", "没抹除成功：盘断开了，接回来后再试"});
             })),
        tool("bk-en-space", backup, "off", {}, enable()),
        tool("bk-home-noinit", backup, "off-local-missing", {}, home()),
        tool("bk-home-init", backup, "off-local-ready", {}, home()),
        tool("bk-en-nolocal", backup, "off", {}, enable([](const Objects& o) {
                 // Both set after enable() opened the enable screen.
                 o.backup.setEn(EnStep::nolocal);
                 o.backup.setLocalWhy("local_encrypt");
             })),
        tool("bk-en-check", backup, "off", {}, enable([](const Objects& o) { o.backup.setEn(EnStep::check); })),
        tool("bk-en-first", backup, "running", {"K0GY"}, enable([](const Objects& o) {
                 // Paired with the running fixture so this step shows that fixture's progress with
                 // a speed of 11,000,000.
                 o.backup.setEn(EnStep::first);
                 o.backup.setSpeed(11000000);
             })),
        tool("bk-mig", backup, "off-password", {"C02X"},
             [](const Objects& o, const GalleryTimes&) { o.backup.start(Screen::migrate); }),
        tool("lm-ok", mount, "on", {}),
        tool("lm-fail", mount, "unreachable", {}),
        tool("lm-none", mount, "idle", {}),
        tool("dg-form", diagnostics, "idle", {}, diag([](windows::DiagFlow& d) {
                 // start() opens the flow; the note is then set to empty text.
                 d.start();
                 d.setNote("");
             })),
        tool("dg-sending", diagnostics, "idle", {}, diag([](windows::DiagFlow& d) { d.setStage(Stage::sending); })),
        tool("dg-done", diagnostics, "idle", {}, diag([](windows::DiagFlow& d) {
                 // This and the next situation never call start() and build on the flow dg-form
                 // started.
                 d.setStage(Stage::done);
                 d.setCode("D-7K4Q");
                 d.setCopied(false);
             })),
        tool("dg-fail", diagnostics, "idle", {}, diag([](windows::DiagFlow& d) {
                 d.setStage(Stage::fail);
                 d.setError("连不上 velbrin，日志没传上去。");
             })),
    };
}

// Owner names do not depend on the origin, so an empty one is passed; the result holds the 12
// owner names followed by the 33 tool names.
std::vector<std::string> situationNames() {
    std::vector<std::string> names;
    for (const auto& s : ownerSituations("")) names.push_back(s.name);
    for (const auto& s : toolSituations()) names.push_back(s.name);
    return names;
}

// Tool width depends on the name prefix, not the page: "tenant-env-warn" gets 360 points, "lm-ok"
// and "bk-home-on" 400, and every owner situation 344.
double widthOf(const Situation& s) {
    if (s.page == Page::panel) return 344;
    return s.name.rfind("tenant", 0) == 0 ? 360 : 400;
}

}  // namespace velbrin::app::gallery
