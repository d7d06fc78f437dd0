// The backup window's budget: building, laying out and painting its home
// screen with a backup running (under 5 ms warm), and what the once-a-second
// redraw of an upgrade's "ready" block rebuilds.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "async/manual_loop.h"
#include "sys/env.h"
#include "tenant/tenant_model.h"
#include "ui/palette.h"
#include "update/os_upgrade.h"
#include "view/inspector.h"
#include "view/qt_painter.h"
#include "view/render.h"
#include "view/tree.h"
#include "windows/backup_window_view.h"

namespace {

using namespace velbrin;
using nlohmann::json;

json statusDoc(const json& localMount) {
    return {{"version", "0.9.26"},
            {"platform", {{"ok", true}}},
            {"relay", {{"name", "relay-1"}, {"connected", true}}},
            {"network", {{"capped", true}, {"capDown", 200}, {"capUp", 30}}},
            {"mdm", {{"enrolled", true}}},
            {"uu", {{"state", "installed"}}},
            {"localMount", localMount}};
}

tenant::BackupItem item(std::string serial, std::string name, bool current) {
    tenant::BackupItem b;
    b.serial = std::move(serial);
    b.computerName = std::move(name);
    b.current = current;
    b.osVersion = "15.4.1";
    b.sizeBytes = 82'000'000'000;
    b.latest = async::now() - std::chrono::hours(30);
    return b;
}

// The process's objects, as the window reads them.
struct Window {
    Window() : loop(std::chrono::time_point_cast<async::Duration>(std::chrono::system_clock::now())) {
        async::setCurrent(&loop);
        Env::setProcess(&services.env());
    }
    async::ManualLoop loop;
    ProcessServices services;
    tenant::TenantModel model{services.env()};
    windows::BackupFlow flow{services.env(), model};
    update::OSUpgrade upgrade{services.env(), "14.6"};
    windows::BackupWindowContext ctx{model, flow, upgrade, [] {}, [] {}, [](const std::string&) {}};

    view::Tree build() const {
        view::HostState host;
        host.now = async::now();
        return view::Tree::build(windows::BackupWindowView(ctx).frame({.width = 400}), {400.0, std::nullopt}, host);
    }
};

Window& running() {
    static Window* w = [] {
        auto* w = new Window;
        w->model.setStatus(tenant::AgentStatus::decode(statusDoc(
            {{"state", "mounted"},
             {"volumeName", "T7"},
             {"disk", {{"totalBytes", 2'000'000'000'000}, {"usedBytes", 760'000'000'000}}},
             {"backup",
              {{"enabled", true}, {"state", "running"}, {"progress", {{"percent", 0.426}}}, {"sent", 3456000000}}}})));
        w->model.setBackups({item("HERE", "velbrin 租的 Mac", true), item("OLD", "velbrin 旧 Mac", false)});
        w->flow.setSpeed(12'345'678);
        return w;
    }();
    return *w;
}

void paintOnce(const view::Tree& tree, QImage& image) {
    QPainter qp(&image);
    qp.setCompositionMode(QPainter::CompositionMode_Source);
    qp.fillRect(image.rect(), QColor(0xF7, 0xF7, 0xF5));
    qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    qp.scale(2, 2);
    view::QtPainter painter(qp);
    tree.paint(painter);
}

void BM_BackupHome_Running_BuildLayoutPaint(benchmark::State& state) {
    Window& w = running();
    QImage image(800, static_cast<int>(std::ceil(w.build().size().height * 2)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const view::Tree tree = w.build();
        paintOnce(tree, image);
    }
    state.counters["height"] = w.build().size().height;
}
BENCHMARK(BM_BackupHome_Running_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

void BM_BackupHome_Running_BuildLayout(benchmark::State& state) {
    Window& w = running();
    for (auto _ : state) benchmark::DoNotOptimize(w.build());
}
BENCHMARK(BM_BackupHome_Running_BuildLayout)->Unit(benchmark::kMicrosecond);

// The migrate offer while an upgrade is "ready": the countdown block is the
// only part that changes each second; its rectangle against the window's.
void BM_ReadyBlock_Share(benchmark::State& state) {
    Window& w = running();
    w.model.setStatus(tenant::AgentStatus::decode(statusDoc({{"state", "mounted"}, {"volumeName", "T7"}})));
    w.model.setBackups({item("OLD", "velbrin 旧 Mac", false)});
    w.upgrade.apply({.state = "ready", .target = "15.4.1", .deadline = async::now() + std::chrono::minutes(10)});
    for (auto _ : state) benchmark::DoNotOptimize(w.build());
    const view::Tree tree = w.build();
    const auto block = view::inspect(tree).frame("upgrade-ready");
    state.counters["block_area"] = block ? block->width * block->height : 0;
    state.counters["window_area"] = tree.size().width * tree.size().height;
}
BENCHMARK(BM_ReadyBlock_Share)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
