// The real tenant panel's budgets: building, laying out and painting it for
// the agent's rented-month document (under 5 ms warm), and what a poll that
// brings the same document costs a shown panel (no build, layout or paint).
//
// bench_tenant_panel [--save-panel=FILE]

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "async/manual_loop.h"
#include "sys/defaults.h"
#include "sys/env.h"
#include "sys/http.h"
#include "sys/notifier.h"
#include "tenant/tenant_model.h"
#include "tenant/tenant_view.h"
#include "ui/palette.h"
#include "view/host.h"
#include "view/qt_painter.h"
#include "view/render.h"
#include "view/tree.h"

namespace {

using namespace velbrin;
using namespace std::chrono_literals;

// The machine line handed to the tenant view.
const char* const kMachine = "Mac mini · M2 · 16 GB · 512 GB · 15.3";

// The simulator's rented-month document, its lease moved to run 20 more days from now.
tenant::AgentStatus rentedMonth() {
    // The fixture folder comes from the VELBRIN_BENCH_FIXTURES build macro; a document that does
    // not decode aborts the run.
    std::ifstream in(std::string(VELBRIN_BENCH_FIXTURES) + "/rented_month_status.json");
    std::stringstream text;
    text << in.rdbuf();
    auto s = tenant::AgentStatus::decode(text.str());
    if (!s) std::abort();
    const async::WallTime now = async::now();
    // The dates are relative to the executor's current time: 10 days used of a 30-day lease, so a
    // third has passed.
    s->rental->startedAt = now - 24h * 10;
    s->rental->endsAt = now + 24h * 20;
    return *s;
}

// The agent, answering every poll with the same document (and an empty
// object to anything else) at once.
class SameAnswer : public sys::Http {
public:
    std::string status;
    async::Task<sys::HttpResult> send(sys::HttpRequest request) override {
        const bool isStatus = request.url.ends_with("/status");
        // Only URLs ending in "/status" get the document; other URLs get "{}", and every answer
        // has status 200.
        co_return sys::HttpResult{.response = {.status = 200, .body = isStatus ? status : "{}"}};
    }
    async::Task<sys::HttpResult> download(sys::HttpRequest, std::filesystem::path) override {
        // Downloads always fail with NoAnswer.
        co_return sys::HttpResult{.failure = sys::HttpFailure::NoAnswer};
    }
};

struct Panel {
    // makeEnv reads notifier, agent and defaults, and model reads env. This relies on the fields
    // being declared in that order, so reordering them would hand out unconstructed objects.
    Panel() : env(makeEnv(notifier, agent, defaults)), model(env) {
        model.setStatus(rentedMonth());
        model.setLoaded(true);
        // Fixed resources: 12% CPU, memory 9/16 GB, disk 300/500 GB (60%).
        model.setRes({.cpu = 0.12, .memUsed = 9e9, .memTotal = 16e9, .diskUsed = 300e9, .diskTotal = 500e9});
        // A fixed system version, and a check that never reports an older system, so the panel
        // does not depend on the machine running the benchmark.
        actions.systemVersion = [] { return std::string("15.3.1"); };
        actions.systemOlderThan = [](const std::optional<std::string>&) { return false; };
    }
    static Env makeEnv(sys::Notifier& notifier, SameAnswer& agent, sys::Defaults& defaults) {
        Env env;
        env.defaults = &defaults;
        env.notifier = &notifier;
        env.http = &agent;
        // No /proc here: every sample reads the same (zero) use.
        env.config.hostRoot = std::filesystem::temp_directory_path() / "velbrin-bench-no-host";
        // The agent serves the same rented-month document that the model is given, so polls bring
        // nothing new.
        agent.status = rentedMonth().toJson().dump();
        return env;
    }
    // Builds a fresh view from the model, the local view state, the machine line and the actions
    // on each call.
    view::View view() { return tenant::TenantView(model, local, kMachine, actions); }

    sys::NullNotifier notifier;
    SameAnswer agent;
    sys::Defaults defaults;  // in memory
    Env env;
    tenant::TenantModel model;
    tenant::TenantViewState local;
    tenant::TenantActions actions;
};

// The host state is stamped with the executor's current time, which the periodic parts of the view
// read.
view::HostState stateNow() {
    view::HostState state;
    state.now = async::now();
    return state;
}

void paintOnce(const view::Tree& tree, QImage& image) {
    QPainter qp(&image);
    // The background is filled before scaling, so it covers the whole pixel image.
    qp.fillRect(image.rect(), QColor(0xF7, 0xF7, 0xF5));
    // The tree is laid out in points at width 344; scale 2 maps it onto the 688-pixel-wide image.
    qp.scale(2, 2);
    view::QtPainter painter(qp);
    tree.paint(painter);
}

void BM_RealTenantPanel_BuildLayoutPaint(benchmark::State& state) {
    async::ManualLoop loop;
    async::setCurrent(&loop);
    Panel panel;
    // An untimed build that only finds the height; the image is ceil(height × 2) pixels tall, so
    // 612.3 points gives 1225 rows.
    const double height =
        view::Tree::build(panel.view().frame({.width = 344}), {344.0, std::nullopt}, stateNow()).size().height;
    QImage image(688, static_cast<int>(std::ceil(height * 2)), QImage::Format_ARGB32_Premultiplied);
    std::size_t boxes = 0;
    for (auto _ : state) {
        // Each iteration rebuilds the view and its tree, so the time covers build, layout and
        // paint together.
        const view::Tree tree =
            view::Tree::build(panel.view().frame({.width = 344}), {344.0, std::nullopt}, stateNow());
        paintOnce(tree, image);
        boxes = tree.boxCount();
    }
    state.counters["boxes"] = static_cast<double>(boxes);
    // Clears the current executor before the loop goes out of scope.
    async::setCurrent(nullptr);
}
BENCHMARK(BM_RealTenantPanel_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

// A shown panel whose 5-second poll keeps bringing the same document: counts
// the builds and repaints per poll (the first poll's own changes excluded).
void BM_RealTenantPanel_UnchangedPoll(benchmark::State& state) {
    async::ManualLoop loop;
    async::setCurrent(&loop);
    Panel panel;
    int builds = 0, repaints = 0;
    {
        view::ViewHost host(
            [&] {
                // Counts every call the host makes to build the view.
                ++builds;
                return panel.view();
            },
            344);
        host.onRepaint = [&](const view::Rect&) { ++repaints; };
        host.watch(panel.model);
        host.watch(panel.local);
        host.setShown(true);
        // One virtual second lets the first poll and its changes land; zeroing the counters
        // afterwards excludes them.
        loop.advanceSeconds(1);
        builds = repaints = 0;
        // Each iteration advances one 5-second poll interval.
        for (auto _ : state) loop.advanceSeconds(5);
        host.setShown(false);
    }
    // kAvgIterations divides the totals by the iteration count, which gives figures per poll.
    state.counters["builds/poll"] = benchmark::Counter(builds, benchmark::Counter::kAvgIterations);
    state.counters["repaints/poll"] = benchmark::Counter(repaints, benchmark::Counter::kAvgIterations);
    async::setCurrent(nullptr);
}
BENCHMARK(BM_RealTenantPanel_UnchangedPoll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // rfind at position 0 is a prefix test; substr(13) drops the 13 characters of
        // "--save-panel=" to leave the file name. The program then exits with 0 or 1 without
        // running any benchmark.
        if (arg.rfind("--save-panel=", 0) == 0) {
            async::ManualLoop loop;
            async::setCurrent(&loop);
            Panel panel;
            const bool ok = view::renderPngFile(
                panel.view(), {.width = 344, .background = ui::rmBg, .scale = 2, .now = async::now()}, arg.substr(13));
            async::setCurrent(nullptr);
            return ok ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
