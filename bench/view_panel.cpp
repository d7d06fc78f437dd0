// The view engine's budgets, measured on the program's own pages: building,
// laying out and painting the tenant panel for the agent's rented-month
// document, the bind page and the add-host conditions page (each under 5 ms
// warm); what one 5-second poll that brings the same document costs a shown
// panel (no build, no layout, no paint); and rendering the panel to PNG next
// to encoding a blank image of the same size.
//
// bench_view_panel [--save-panel=FILE] [benchmark options]

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "async/manual_loop.h"
#include "owner/add_host_page.h"
#include "owner/app_state.h"
#include "owner/bind_page.h"
#include "sys/defaults.h"
#include "sys/env.h"
#include "sys/http.h"
#include "sys/notifier.h"
#include "tenant/tenant_model.h"
#include "tenant/tenant_view.h"
#include "ui/palette.h"
#include "view/host.h"
#include "view/inspector.h"
#include "view/qt_color.h"
#include "view/qt_painter.h"
#include "view/qt_shadow.h"
#include "view/render.h"
#include "view/tree.h"

namespace {

using namespace velbrin;
using namespace velbrin::view;
using namespace std::chrono_literals;

// Virtual time, installed as the current executor for as long as it lives:
// the pages read their clock from it, the panel's poll sleeps on it.
struct VirtualClock {
    VirtualClock() { async::setCurrent(&loop); }
    ~VirtualClock() { async::setCurrent(nullptr); }
    async::ManualLoop loop;
};

// ---- painting as the panel's widget does --------------------------------------

HostState stateNow() {
    HostState state;
    state.now = async::now();
    return state;
}

Tree layOut(const View& page) {
    return Tree::build(page.frame({.width = 344}), {344.0, std::nullopt}, stateNow());
}

// The panel's window at scale 2, as on a high-density screen.
QImage canvasFor(const Tree& tree) {
    return QImage(688, static_cast<int>(std::ceil(tree.size().height * 2)), QImage::Format_ARGB32_Premultiplied);
}

// Its background, then the tree.
void paintOnce(const Tree& tree, QImage& image) {
    QPainter qp(&image);
    qp.setCompositionMode(QPainter::CompositionMode_Source);
    qp.fillRect(image.rect(), toQColor(ui::rmBg));
    qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    qp.scale(2, 2);
    QtPainter painter(qp);
    tree.paint(painter);
}

// Build, layout and paint of one page, warm: the first frame is drawn before timing.
void measurePage(benchmark::State& state, const std::function<View()>& page) {
    Tree first = layOut(page());
    QImage image = canvasFor(first);
    paintOnce(first, image);
    std::size_t boxes = 0;
    const std::size_t blurs = shadowsBlurred();
    for (auto _ : state) {
        const Tree tree = layOut(page());
        paintOnce(tree, image);
        boxes = tree.boxCount();
    }
    state.counters["boxes"] = static_cast<double>(boxes);
    // Shadows blurred again while warm (0 wanted: they are kept).
    state.counters["blurs"] =
        benchmark::Counter(static_cast<double>(shadowsBlurred() - blurs), benchmark::Counter::kAvgIterations);
}

// ---- the tenant panel ---------------------------------------------------------

const char* const kMachine = "Mac mini · M2 · 16 GB · 512 GB · 15.3";

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The agent simulator's rented-month document, its lease moved to run 20 more days from now.
tenant::AgentStatus rentedMonth() {
    auto s = tenant::AgentStatus::decode(readText(std::string(VELBRIN_BENCH_FIXTURES) + "/rented_month_status.json"));
    if (!s || !s->rental) std::abort();
    const async::WallTime now = async::now();
    s->rental->startedAt = now - 24h * 10;
    s->rental->endsAt = now + 24h * 20;
    return *s;
}

// The agent, answering every poll at once with the same document (and an
// empty object to anything else).
class SameAnswer final : public sys::Http {
public:
    explicit SameAnswer(std::string status) : status_(std::move(status)) {}
    async::Task<sys::HttpResult> send(sys::HttpRequest request) override {
        const bool isStatus = request.url.ends_with("/status");
        co_return sys::HttpResult{.response = {.status = 200, .body = isStatus ? status_ : "{}"}};
    }
    async::Task<sys::HttpResult> download(sys::HttpRequest, std::filesystem::path) override {
        co_return sys::HttpResult{.failure = sys::HttpFailure::NoAnswer};
    }

private:
    std::string status_;
};

// A tenant model holding the rented-month document, on virtual time, with no
// /proc (every resource sample reads the same) and no real home.
struct TenantPanel {
    TenantPanel()
        : root(std::filesystem::temp_directory_path() / ("velbrin-bench-view-" + std::to_string(::getpid()))),
          agent(rentedMonth().toJson().dump()) {
        std::filesystem::create_directories(root / "host");
        env.files = sys::Files(root / "data", root / "tmp", root / "home");
        env.config.hostRoot = root / "host";
        env.defaults = &defaults;
        env.notifier = &notifier;
        env.http = &agent;
        model = std::make_unique<tenant::TenantModel>(env);
        model->setStatus(rentedMonth());
        model->setLoaded(true);
        model->setRes({.cpu = 0.12, .memUsed = 9e9, .memTotal = 16e9, .diskUsed = 300e9, .diskTotal = 500e9});
        actions.systemVersion = [] { return std::string("15.3.1"); };
        actions.systemOlderThan = [](const std::optional<std::string>&) { return false; };
    }
    ~TenantPanel() {
        model.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    [[nodiscard]] View view() { return tenant::TenantView(*model, local, kMachine, actions); }

    VirtualClock clock;  // first: the document's dates are read from it
    async::ManualLoop& loop = clock.loop;
    std::filesystem::path root;
    SameAnswer agent;
    sys::NullNotifier notifier;
    sys::Defaults defaults;  // in memory
    Env env;
    std::unique_ptr<tenant::TenantModel> model;
    tenant::TenantViewState local;
    tenant::TenantActions actions;
};

void BM_TenantPanel_BuildLayoutPaint(benchmark::State& state) {
    TenantPanel panel;
    measurePage(state, [&] { return panel.view(); });
}
BENCHMARK(BM_TenantPanel_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

void BM_TenantPanel_BuildOnly(benchmark::State& state) {
    TenantPanel panel;
    for (auto _ : state) benchmark::DoNotOptimize(panel.view());
}
BENCHMARK(BM_TenantPanel_BuildOnly)->Unit(benchmark::kMicrosecond);

void BM_TenantPanel_LayoutOnly(benchmark::State& state) {
    TenantPanel panel;
    const View v = panel.view();
    for (auto _ : state) benchmark::DoNotOptimize(layOut(v).size());
}
BENCHMARK(BM_TenantPanel_LayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_TenantPanel_PaintOnly(benchmark::State& state) {
    TenantPanel panel;
    const Tree tree = layOut(panel.view());
    QImage image = canvasFor(tree);
    for (auto _ : state) paintOnce(tree, image);
}
BENCHMARK(BM_TenantPanel_PaintOnly)->Unit(benchmark::kMicrosecond);

// A shown panel running its own 5-second poll against an agent that keeps
// answering the same document, over ten virtual minutes once the first answer
// is on screen. `*/poll` is what the 120 polls themselves cost, counted in a
// 20-ms window around each one (all 0 wanted); `*/10min` is everything,
// including the periodic views' own ticks (the lease card is laid out anew
// each minute and repaints its bar's strip as the share of time used moves).
void BM_TenantPanel_UnchangedPoll(benchmark::State& state) {
    constexpr int kPolls = 120;
    ViewHost::Stats perPoll{}, whole{};
    auto add = [](ViewHost::Stats& sum, const ViewHost::Stats& a, const ViewHost::Stats& b) {
        sum.builds += b.builds - a.builds;
        sum.layouts += b.layouts - a.layouts;
        sum.repaints += b.repaints - a.repaints;
        sum.repaintedArea += b.repaintedArea - a.repaintedArea;
    };
    for (auto _ : state) {
        perPoll = whole = {};
        TenantPanel panel;
        ViewHost host([&panel] { return panel.view(); }, 344);
        host.watch(*panel.model);
        host.watch(panel.local);
        // Shown half a second off the whole seconds the periodic texts tick
        // on, so a window around a poll holds the poll alone.
        panel.loop.advanceSeconds(0.5);
        host.setShown(true);  // polls at once, then every 5 s from here
        panel.loop.advanceSeconds(2.5);
        const ViewHost::Stats start = host.stats();
        for (int i = 1; i <= kPolls; ++i) {
            panel.loop.advanceSeconds(2.49);
            const ViewHost::Stats before = host.stats();
            panel.loop.advanceSeconds(0.02);
            add(perPoll, before, host.stats());
            panel.loop.advanceSeconds(2.49);
        }
        add(whole, start, host.stats());
        host.setShown(false);
    }
    state.counters["builds/poll"] = static_cast<double>(perPoll.builds) / kPolls;
    state.counters["layouts/poll"] = static_cast<double>(perPoll.layouts) / kPolls;
    state.counters["repaints/poll"] = static_cast<double>(perPoll.repaints) / kPolls;
    state.counters["builds/10min"] = static_cast<double>(whole.builds);
    state.counters["layouts/10min"] = static_cast<double>(whole.layouts);
    state.counters["repaints/10min"] = static_cast<double>(whole.repaints);
}
BENCHMARK(BM_TenantPanel_UnchangedPoll)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the owner's pages ---------------------------------------------------------

// An owner state staged as the page shows it, on a throwaway data folder.
struct OwnerPageState {
    OwnerPageState() : root(std::filesystem::temp_directory_path() / ("velbrin-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root / "data");
        env.config.webOrigin = "https://velbrin.example";
        env.files = velbrin::sys::Files(root / "data", root / "tmp", root / "home");
        env.defaults = &defaults;
        state = std::make_unique<velbrin::owner::AppState>(env);
    }
    ~OwnerPageState() {
        state.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    VirtualClock clock;
    std::filesystem::path root;
    velbrin::sys::Defaults defaults;
    velbrin::Env env;
    std::unique_ptr<velbrin::owner::AppState> state;
};

velbrin::owner::MachineInfo benchMachine() {
    velbrin::owner::MachineInfo m;
    m.machineName = "Mac mini";
    m.chip = "Apple M2 Pro";
    m.memory = "16 GB";
    m.diskTotal = 494'384'795'648;
    m.osVersion = "15.1";
    m.serial = "C02XK1ABQ6NV";
    return m;
}

void runOwnerPage(benchmark::State& state, const std::function<View(OwnerPageState&)>& page) {
    OwnerPageState owner;
    owner.state->stage({.machine = benchMachine()});
    measurePage(state, [&] { return page(owner); });
}

// The bind page with its QR code: what every refresh of an unbound panel costs.
void BM_BindPage_BuildLayoutPaint(benchmark::State& state) {
    runOwnerPage(state, [](OwnerPageState& o) {
        o.state->stage({.bindURL = std::string("https://velbrin.example/b/K7Q2M9"),
                        .bindPhase = velbrin::owner::BindPhase::waitingScan});
        return velbrin::owner::BindPage(*o.state, o.env);
    });
}
BENCHMARK(BM_BindPage_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

// The add-host conditions page: four condition rows, a note, the payout row.
void BM_ConditionsPage_BuildLayoutPaint(benchmark::State& state) {
    runOwnerPage(state, [](OwnerPageState& o) {
        velbrin::owner::ManagedResult m;
        m.ok = {{velbrin::owner::ManagedItem::model, true},
                {velbrin::owner::ManagedItem::ethernet, false},
                {velbrin::owner::ManagedItem::findmy, false},
                {velbrin::owner::ManagedItem::mdm, true}};
        m.note[velbrin::owner::ManagedItem::ethernet] = "没有检测到网线，请插上网线后重新检测。";
        o.state->stage({.bound = true,
                        .payout = std::string("review"),
                        .managed = m,
                        .setupStep = velbrin::owner::SetupStep::conditions});
        return velbrin::owner::AddHostPage(*o.state, o.env);
    });
}
BENCHMARK(BM_ConditionsPage_BuildLayoutPaint)->Unit(benchmark::kMillisecond);

// A press and release on the lease card's "续租" in a shown panel: the
// pressed control alone is restyled in place (no layout of the tree).
void BM_TenantPanel_PressAndRelease(benchmark::State& state) {
    TenantPanel panel;
    ViewHost host([&panel] { return panel.view(); }, 344);
    host.watch(*panel.model);
    host.watch(panel.local);
    host.setShown(true);
    panel.loop.runUntilIdle();
    const auto button = inspect(host.tree()).button("续租");
    if (!button) std::abort();
    const Point at{button->frame.midX(), button->frame.midY()};
    const ViewHost::Stats before = host.stats();
    for (auto _ : state) {
        host.pointerPressed(at);
        host.pointerMoved({at.x + 200, at.y});  // dragged off: the look goes back
        host.pointerMoved(at);
        // Released outside, so the press opens nothing.
        host.pointerReleased({at.x + 200, at.y});
    }
    const ViewHost::Stats& after = host.stats();
    state.counters["layouts"] =
        benchmark::Counter(static_cast<double>(after.layouts - before.layouts), benchmark::Counter::kAvgIterations);
    state.counters["restyles"] =
        benchmark::Counter(static_cast<double>(after.restyles - before.restyles), benchmark::Counter::kAvgIterations);
    state.counters["pt2"] =
        benchmark::Counter(after.repaintedArea - before.repaintedArea, benchmark::Counter::kAvgIterations);
    host.setShown(false);
}
BENCHMARK(BM_TenantPanel_PressAndRelease)->Unit(benchmark::kMicrosecond);

// ---- rendering to PNG ---------------------------------------------------------

// The tenant panel to PNG at scale 2, next to encoding a blank image of that size.
void BM_RenderPng_TenantPanel(benchmark::State& state) {
    TenantPanel panel;
    const View v = panel.view();
    for (auto _ : state) {
        auto png = renderPng(v, {.width = 344, .background = ui::rmBg, .scale = 2, .now = async::now()});
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_RenderPng_TenantPanel)->Unit(benchmark::kMillisecond);

void BM_EncodeBlankPng_TenantPanelSize(benchmark::State& state) {
    TenantPanel panel;
    const QImage size = canvasFor(layOut(panel.view()));
    for (auto _ : state) {
        QImage image(size.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(toQColor(ui::rmBg));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeBlankPng_TenantPanelSize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // `--save-panel=FILE` writes the measured tenant panel as a PNG, to see what is measured.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--save-panel=", 0) == 0) {
            TenantPanel panel;
            return renderPngFile(panel.view(), {.width = 344, .background = ui::rmBg, .scale = 2, .now = async::now()},
                                 arg.substr(13))
                       ? 0
                       : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
