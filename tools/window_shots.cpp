// window-shots DIR: renders the tool windows in each of their states to PNG
// (400 points wide at scale 2), from made-up agent documents, to hold beside
// their drawings.

#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "async/manual_loop.h"
#include "sys/env.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "ui/palette.h"
#include "update/os_upgrade.h"
#include "view/render.h"
#include "windows/backup_window_view.h"
#include "windows/diag_window_view.h"
#include "windows/mount_window_view.h"

using namespace velbrin;
using nlohmann::json;
using Screen = windows::BackupFlow::Screen;
using EnStep = windows::BackupFlow::EnStep;

namespace {

// Builds a fixed agent status. localMount is added only when it is not null, so passing nullptr
// gives a status with no localMount key at all.
json statusWith(const json& localMount) {
    json doc = {{"version", "0.9.26"},
                {"platform", {{"ok", true}}},
                {"relay", {{"name", "relay-1"}, {"connected", true}}},
                {"network", {{"capped", true}, {"capDown", 200}, {"capUp", 30}}},
                {"mdm", {{"enrolled", true}}},
                {"uu", {{"state", "installed"}}}};
    if (!localMount.is_null()) doc["localMount"] = localMount;
    return doc;
}

// Describes a mounted T7 disk of 2 TB with 760 GB used. The backup object is attached only when
// one is given.
json mounted(json backup = nullptr) {
    json lm = {{"state", "mounted"},
               {"path", "direct-ipv6"},
               {"volumeName", "T7"},
               {"disk",
                {{"name", "Samsung T7"},
                 {"totalBytes", 2'000'000'000'000},
                 {"usedBytes", 760'000'000'000},
                 {"format", "APFS"}}}};
    if (!backup.is_null()) lm["backup"] = backup;
    return lm;
}

// Starts from an enabled, encrypted backup. Keys in extra override these defaults through update,
// and anything that is not an object is ignored.
json on(json extra) {
    json bk = {{"enabled", true}, {"encrypted", true}};
    if (extra.is_object()) bk.update(extra);
    return bk;
}

// Every item is 82 GB, and its latest backup is 30 hours before async::now() on the manual loop
// installed in main.
tenant::BackupItem item(std::string serial, std::string name, bool current, std::string os) {
    tenant::BackupItem b;
    b.serial = std::move(serial);
    b.computerName = std::move(name);
    b.current = current;
    b.osVersion = std::move(os);
    b.sizeBytes = 82'000'000'000;
    b.latest = async::now() - std::chrono::hours(30);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-shots DIR\n");
        return 2;
    }
    // This must be set before QGuiApplication is constructed, so that rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The loop starts at the wall clock and becomes the current executor. async::now() for item
    // dates and upgrade deadlines reads from it.
    async::ManualLoop loop(std::chrono::time_point_cast<async::Duration>(std::chrono::system_clock::now()));
    async::setCurrent(&loop);
    ProcessServices services;
    Env& env = services.env();
    Env::setProcess(&env);

    tenant::TenantModel model(env);
    windows::BackupFlow flow(env, model);
    windows::DiagFlow diag(env);
    update::OSUpgrade upgrade(env, "14.6");
    // This sets a static label, shared by every view rendered after it.
    tenant::HostLabel::demo = "velbrin 租的 Mac · 东京";
    tenant::Resources res;
    res.diskUsed = 120e9;
    model.setRes(res);

    const std::string dir = argv[1];
    int failures = 0;
    // Writes dir/name.png at width 400 and scale 2, and prints wrote or FAILED. It counts failures
    // but carries on with the next shot.
    auto shot = [&](const std::string& name, const view::View& v) {
        const bool ok =
            view::renderPngFile(v, {.width = 400, .background = ui::rmBg, .scale = 2}, dir + "/" + name + ".png");
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", name.c_str());
        failures += ok ? 0 : 1;
    };
    windows::BackupWindowContext ctx{model, flow, upgrade, [] {}, [] {}, [](const std::string&) {}};
    // The same model, flow and upgrade are reused across every call. State that these calls do not
    // reset, such as the backup list or the upgrade report, carries over into later shots. The
    // tweak runs after start, so what it sets is in place when the view renders.
    auto backup = [&](const std::string& name, const json& lm, Screen screen, std::function<void()> tweak = {}) {
        model.setStatus(tenant::AgentStatus::decode(statusWith(lm)));
        flow.start(screen);
        if (tweak) tweak();
        shot("backup-" + name, windows::BackupWindowView(ctx));
    };

    const auto mine = item("HERE", "velbrin 租的 Mac", true, "14.6");
    const auto old = item("OLD", "velbrin 张三的 MacBook Pro", false, "15.4.1");
    // The backup list changes between groups: empty for the off states, then only this Mac's
    // backup, then this Mac's and OLD.
    model.setBackups({});
    backup("off", mounted(json{{"local", {{"ready", true}}}}), Screen::home);
    backup("off-notready", mounted(json{{"local", {{"ready", false}, {"code", "local_format"}}}}), Screen::home);
    model.setBackups({mine});
    backup("checking", mounted(on({{"state", "checking"}})), Screen::home);
    backup("first", mounted(on({{"state", "idle"}})), Screen::home);
    backup("on", mounted(on({{"lastSuccess", "2026-12-12T08:30:00Z"}})), Screen::home);
    backup("run",
           mounted(on(
               {{"state", "running"}, {"progress", {{"percent", 0.426}}}, {"sent", 3456000000}, {"speed", 12345678}})),
           Screen::home);
    // This local mount is not built by mounted(). It is in the connecting state, with the backup
    // still enabled.
    backup("paused", json{{"state", "connecting"}, {"backup", on({})}}, Screen::home);
    backup("noconn", mounted(on({{"state", "failed"}, {"error", "连不上盘"}})), Screen::home);
    backup("held", mounted(on({{"state", "held"}, {"heldBy", "MacBook Air"}})), Screen::home);
    backup("fail", mounted(on({{"state", "failed"}, {"error", "Time Machine 报错 19"}})), Screen::home);
    backup("migdone", json{{"state", "mounted"}, {"migration", {{"state", "done"}}}}, Screen::home);
    backup("confirm-off", mounted(on({{"lastSuccess", "2026-12-12T08:30:00Z"}})), Screen::home,
           [&] { flow.setConfirmOff(true); });
    model.setBackups({mine, old});
    backup("list-confirm", mounted(on({{"lastSuccess", "2026-12-12T08:30:00Z"}})), Screen::home,
           [&] { flow.setConfirmDel("OLD"); });
    backup("list-erasing",
           mounted(on({{"lastSuccess", "2026-12-12T08:30:00Z"},
                       {"deleting", {{"serial", "OLD"}, {"done", 3}, {"total", 8}}}})),
           Screen::home);
    backup("list-erase-failed", mounted(on({{"lastSuccess", "2026-12-12T08:30:00Z"}})), Screen::home, [&] {
        flow.setDelFail(windows::BackupFlow::DelFail{"OLD", "没抹除成功：盘是只读的"});
    });

    // From here on, OLD is on 15.4.1, newer than the 14.6 this upgrade was given. The upgrade
    // reports below are shot against that list.
    model.setBackups({old});
    using R = update::OSUpgradeReport;
    // R{} is a default-constructed report. Each report is applied in turn before its shot.
    const std::vector<std::pair<std::string, R>> upgrades = {
        {"offer", R{}},
        {"downloading",
         R{.state = "downloading", .target = "15.4.1", .downloaded = 3'000'000'000, .total = 12'000'000'000}},
        {"ready", R{.state = "ready", .target = "15.4.1", .deadline = async::now() + std::chrono::minutes(10)}},
        {"ready-due", R{.state = "ready", .target = "15.4.1", .deadline = async::now() - std::chrono::seconds(1)}},
        {"installing", R{.state = "installing", .target = "15.4.1"}},
        {"failed", R{.state = "failed", .failure = "not enough space"}},
    };
    for (const auto& [name, report] : upgrades) {
        upgrade.apply(report);
        backup("found-" + name, mounted(), Screen::home);
    }
    // The report is reset to the default, so the failed state from the loop does not carry into
    // later shots.
    upgrade.apply(R{});
    // A backup made on 14.2 is older than this Mac's 14.6.
    model.setBackups({item("OLD", "velbrin 张三的 MacBook Pro", false, "14.2")});
    backup("found-can-migrate", mounted(), Screen::home);

    // nullptr leaves localMount out of the status, meaning no disk is attached.
    backup("enable-nodisk", nullptr, Screen::enable);
    backup("enable-nolocal", mounted(json{{"local", {{"ready", false}, {"code", "local_encrypt"}}}}), Screen::enable);
    // 1.24 TB free is set against 100 GB free in the next shot.
    backup("enable-space", mounted(json{{"freeBytes", 1'240'000'000'000}}), Screen::enable);
    backup("enable-space-short", mounted(json{{"freeBytes", 100'000'000'000}}), Screen::enable);
    backup("enable-check", mounted(), Screen::enable, [&] { flow.setEn(EnStep::check); });
    backup("enable-first",
           mounted(on({{"state", "running"}, {"progress", {{"percent", 0.12}}}, {"sent", 14000000000}})),
           Screen::enable, [&] { flow.setEn(EnStep::first); });

    // Backup versions 15.1, 14.2 and none, each compared against this Mac's 14.6.
    model.setBackups({item("OLD", "velbrin 张三的 MacBook Pro", false, "15.1")});
    backup("migrate-older", mounted(), Screen::migrate);
    model.setBackups({item("OLD", "velbrin 张三的 MacBook Pro", false, "14.2")});
    backup("migrate-ok", mounted(), Screen::migrate);
    model.setBackups({});
    backup("migrate-none", mounted(), Screen::migrate);

    // Unlike backup, a null local mount here clears the status entirely, with setStatus(nullopt),
    // instead of sending a status without localMount.
    auto mount = [&](const std::string& name, const json& lm) {
        model.setStatus(lm.is_null() ? std::nullopt : tenant::AgentStatus::decode(statusWith(lm)));
        shot("mount-" + name, windows::MountWindowView(model, [](const std::string&) {}));
    };
    mount("idle", nullptr);
    mount("connecting", json{{"state", "connecting"}, {"volumeName", "T7"}});
    mount("mounted", json{{"state", "mounted"},
                          {"volumeName", "T7"},
                          {"path", "direct-ipv4"},
                          {"latencyMs", 38},
                          {"disk",
                           {{"totalBytes", 2'000'000'000'000},
                            {"usedBytes", 760'000'000'000},
                            {"format", "APFS"},
                            {"interface", "USB 3.2"}}}});
    // Compared with the mounted shot, this one has 230 ms latency, crossBorder set and no used
    // bytes or format.
    mount("slow", json{{"state", "mounted"},
                       {"volumeName", "T7"},
                       {"crossBorder", true},
                       {"path", "direct-ipv6"},
                       {"latencyMs", 230},
                       {"disk", {{"totalBytes", 2'000'000'000'000}}}});
    mount("unreachable", json{{"state", "unreachable"}, {"volumeName", "T7"}});

    // The diag setters build on each other: the note set for form-note is still set in every later
    // stage, and the code stays set after copied.
    windows::DiagWindowContext dctx{diag, [] {}, [](const std::string&) {}};
    diag.setStage(windows::DiagFlow::Stage::form);
    shot("diag-form", windows::DiagWindowView(dctx));
    diag.setNote("点了换机备份，检查完又退回去了");
    shot("diag-form-note", windows::DiagWindowView(dctx));
    diag.setStage(windows::DiagFlow::Stage::sending);
    shot("diag-sending", windows::DiagWindowView(dctx));
    diag.setStage(windows::DiagFlow::Stage::done);
    diag.setCode("D-7K4Q");
    shot("diag-done", windows::DiagWindowView(dctx));
    diag.setCopied(true);
    shot("diag-done-copied", windows::DiagWindowView(dctx));
    diag.setStage(windows::DiagFlow::Stage::fail);
    diag.setError("连不上 velbrin 后台服务，日志没传上去。");
    shot("diag-fail", windows::DiagWindowView(dctx));

    // The process Env and the executor are cleared before the locals that use them are destroyed.
    Env::setProcess(nullptr);
    async::setCurrent(nullptr);
    return failures == 0 ? 0 : 1;
}
