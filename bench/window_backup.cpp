// The backup window's budget: building, laying out and painting its home
// screen with a backup running (under 5 ms warm), and what the once-a-second
// redraw of an upgrade's "ready" block repaints in a shown window: only that
// block's rectangle, not the window.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "async/manual_loop.h"
#include "sys/defaults.h"
#include "sys/env.h"
#include "sys/http.h"
#include "sys/notifier.h"
#include "tenant/tenant_model.h"
#include "ui/palette.h"
#include "update/os_upgrade.h"
#include "view/host.h"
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
    // The body runs after every member below is built, so the current loop and the process Env are
    // set only for later calls, such as running()'s setStatus and build()'s async::now(). The loop
    // starts at the wall-clock time, cast to async::Duration.
    Window() : loop(std::chrono::time_point_cast<async::Duration>(std::chrono::system_clock::now())) {
        async::setCurrent(&loop);
        Env::setProcess(&services.env());
    }
    // Members are built in declaration order: services comes before the three objects that take
    // services.env(), and ctx comes after model, flow and upgrade, which it holds.
    async::ManualLoop loop;
    ProcessServices services;
    tenant::TenantModel model{services.env()};
    windows::BackupFlow flow{services.env(), model};
    update::OSUpgrade upgrade{services.env(), "14.6"};
    // The three callbacks do nothing; the last one takes a string.
    windows::BackupWindowContext ctx{model, flow, upgrade, [] {}, [] {}, [](const std::string&) {}};

    // Each call starts from a fresh HostState stamped with the loop's time. It lays out 400 points
    // wide with no height limit, so the tree's height comes from the content.
    view::Tree build() const {
        view::HostState host;
        host.now = async::now();
        return view::Tree::build(windows::BackupWindowView(ctx).frame({.width = 400}), {400.0, std::nullopt}, host);
    }
};

// Built on the first call and never deleted. It shows a mounted T7 disk, 760 GB used of 2 TB, and
// a running backup at 0.426 progress with 3,456,000,000 sent. It lists a current backup, "HERE",
// and an older one, "OLD", with a speed of 12,345,678.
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

// Source mode replaces every pixel, alpha included, with the opaque background, so the previous
// iteration's paint cannot show through. SourceOver then restores normal blending, and the 2×
// scale maps the 400-point layout onto the 800-pixel image.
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
    // The image is sized once, outside the timed loop: 800 = 400 × 2 wide, and ceil(height × 2)
    // tall, so a 611.3-point layout gives 1223 pixels.
    QImage image(800, static_cast<int>(std::ceil(w.build().size().height * 2)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const view::Tree tree = w.build();
        paintOnce(tree, image);
    }
    // Taken from one more build after timing; the value is in points.
    state.counters["height"] = w.build().size().height;
}
BENCHMARK(BM_BackupHome_Running_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

void BM_BackupHome_Running_BuildLayout(benchmark::State& state) {
    Window& w = running();
    for (auto _ : state) benchmark::DoNotOptimize(w.build());
}
BENCHMARK(BM_BackupHome_Running_BuildLayout)->Unit(benchmark::kMicrosecond);

// The agent, answering every poll with the same document (and an empty object
// to anything else, which leaves the backup list as it is) at once.
class SameAnswer : public sys::Http {
public:
    std::string status;
    // Nothing is awaited before co_return, so each answer is ready at once. A URL ending in
    // "/status" gets the stored document; any other URL gets "{}".
    async::Task<sys::HttpResult> send(sys::HttpRequest request) override {
        const bool isStatus = request.url.ends_with("/status");
        co_return sys::HttpResult{.response = {.status = 200, .body = isStatus ? status : "{}"}};
    }
    // Every download fails with NoAnswer.
    async::Task<sys::HttpResult> download(sys::HttpRequest, std::filesystem::path) override {
        co_return sys::HttpResult{.failure = sys::HttpFailure::NoAnswer};
    }
};

// The migrate offer while an upgrade is "ready", in a shown window whose
// 3-second loop keeps bringing the same document: what each second repaints
// (rectangles and their area) against the countdown block's area and the
// window's. 300 seconds, well before the restart deadline.
void BM_ReadyBlock_SecondRedraw(benchmark::State& state) {
    // This benchmark's own loop, replacing whatever loop was current.
    async::ManualLoop loop;
    async::setCurrent(&loop);
    // The mount has no disk or backup members, unlike running()'s document.
    const json doc = statusDoc({{"state", "mounted"}, {"volumeName", "T7"}});
    SameAnswer agent;
    agent.status = doc.dump();
    sys::NullNotifier notifier;
    sys::Defaults defaults;  // in memory
    Env env;
    env.http = &agent;
    env.defaults = &defaults;
    env.notifier = &notifier;
    env.config.hostRoot = std::filesystem::temp_directory_path() / "velbrin-bench-no-host";
    tenant::TenantModel model{env};
    windows::BackupFlow flow{env, model};
    update::OSUpgrade upgrade{env, "14.6"};
    const windows::BackupWindowContext ctx{model, flow, upgrade, [] {}, [] {}, [](const std::string&) {}};
    model.setStatus(tenant::AgentStatus::decode(doc));
    model.setBackups({item("OLD", "velbrin 旧 Mac", false)});
    // The deadline is one hour ahead, and 300 one-second iterations cover only five minutes of it.
    upgrade.apply({.state = "ready", .target = "15.4.1", .deadline = async::now() + std::chrono::hours(1)});

    view::ViewHost host([&ctx] { return windows::BackupWindowView(ctx); }, 400);
    host.watch(model);
    host.watch(flow);
    host.watch(upgrade);
    host.setShown(true);
    // Letting the first second pass keeps the first refresh's own changes out of the measured
    // rectangles and stats.
    loop.advanceSeconds(1);  // the first refresh and its own changes
    // If no frame is tagged "upgrade-ready", the block is an empty Rect, so every repainted area
    // counts as outside.
    const view::Rect block = view::inspect(host.tree()).frame("upgrade-ready").value_or(view::Rect{});
    int rects = 0;
    double outside = 0;  // repainted area that lies outside the block
    host.onRepaint = [&](const view::Rect& r) {
        ++rects;
        // This is the overlap of r and the block along x, clamped at 0 when they are disjoint. For
        // example, r spanning 0..400 and the block 20..380 give 360.
        const double w = std::max(0.0, std::min(r.maxX(), block.maxX()) - std::max(r.minX(), block.minX()));
        const double h = std::max(0.0, std::min(r.maxY(), block.maxY()) - std::max(r.minY(), block.minY()));
        // Area of r minus the overlap: a 400×40 repaint containing a 360×30 block adds 16000 −
        // 10800 = 5200.
        outside += r.width * r.height - w * h;
    };
    // Stats are read before and after the loop, so their differences count only the timed seconds.
    const auto before = host.stats();
    for (auto _ : state) loop.advanceSeconds(1);
    const auto after = host.stats();
    host.setShown(false);

    using benchmark::Counter;
    // kAvgIterations divides by the 300 iterations, and each iteration is one virtual second, so
    // these are per-second rates.
    state.counters["repaints/s"] = Counter(rects, Counter::kAvgIterations);
    state.counters["repainted_area/s"] = Counter(after.repaintedArea - before.repaintedArea, Counter::kAvgIterations);
    state.counters["builds/s"] = Counter(static_cast<double>(after.builds - before.builds), Counter::kAvgIterations);
    // Summed over all seconds, not averaged.
    state.counters["outside_block_area"] = outside;
    state.counters["block_area"] = block.width * block.height;
    state.counters["window_area"] = host.size().width * host.size().height;
    // Clears the current loop so it no longer points at this function's loop once that loop is
    // destroyed.
    async::setCurrent(nullptr);
}
BENCHMARK(BM_ReadyBlock_SecondRedraw)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

// Passing 0 as the overwrite flag makes the offscreen platform only a default, so a value already
// set is kept. The QGuiApplication exists before any benchmark paints with Qt.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
