// What an open tenant panel costs while nothing it shows changes: a panel
// wired to a TenantModel polled every 5 seconds, over 10 minutes of virtual
// time, with the agent answering the same status document at every poll.
// Reports the builds, layouts and repaints after the first frame (all 0
// wanted), and, with a spinner on the panel, the area repainted per second
// (the spinner's rectangle times its eight frames a second).

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "async/manual_loop.h"
#include "async/sleep.h"
#include "sys/env.h"
#include "tenant/tenant_model.h"
#include "ui/kit.h"
#include "ui/palette.h"
#include "ui/tokens.h"
#include "view/controls.h"
#include "view/host.h"
#include "view/text.h"

namespace {

using namespace velbrin;
using namespace velbrin::view;
using namespace velbrin::ui;

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The agent: the same status document at every poll.
class SameAnswers final : public sys::Http {
public:
    explicit SameAnswers(std::string status) : status_(std::move(status)) {}
    // Every request answers 200 at once. Only URLs ending in "/status" get the fixture document;
    // everything else gets "{}".
    async::Task<sys::HttpResult> send(sys::HttpRequest request) override {
        sys::HttpResult r;
        r.response.status = 200;
        r.response.body = request.url.ends_with("/status") ? status_ : "{}";
        co_return r;
    }
    // Every download fails with NoAnswer.
    async::Task<sys::HttpResult> download(sys::HttpRequest, std::filesystem::path) override {
        co_return sys::HttpResult{sys::HttpFailure::NoAnswer, {}};
    }

private:
    std::string status_;
};

// Notifications and authorization requests are accepted and dropped.
class Quiet final : public sys::Notifier {
public:
    void requestAuthorization() override {}
    void add(const sys::NotificationRequest&) override {}
    void removePending(const std::vector<std::string>&) override {}
};

// Every open and running-application query reports false.
class NoApps final : public sys::Workspace {
public:
    bool openUrl(const std::string&) override { return false; }
    bool openFile(const std::filesystem::path&) override { return false; }
    bool openApplication(const std::filesystem::path&) override { return false; }
    bool openSettingsPane(const std::string&) override { return false; }
    bool isApplicationRunning(const std::string&) override { return false; }
};

// Refreshes the model, then sleeps 5 seconds on the current executor. Under the manual loop these
// are virtual seconds, so only advanceSeconds moves the polling forward.
async::Task<void> poll(tenant::TenantModel* model) {
    for (;;) {
        co_await model->refresh();
        co_await async::sleep(5);
    }
}

// The percentage is rounded to the nearest whole: memory 9/16 = 0.5625 gives 56.25 + 0.5,
// truncated to 56%.
View row(const std::string& label, double frac) {
    return HStack(VAlign::Center, space::rule,
                  {Text(label).font(font::body).color(ink2).frame({.width = 30, .alignment = Alignment::leading}),
                   Hairline(ink.opacity(0.08), 4),
                   Text(std::to_string(static_cast<int>(frac * 100 + 0.5)) + "%")
                       .font(font::bodyMedium)
                       .frame({.width = 36, .alignment = Alignment::trailing})});
}

// A tenant panel reading what the real one reads: the lease, the resources.
View panel(const tenant::TenantModel& m, bool spinner) {
    const auto& status = m.status();
    // Until the model has a status, the whole panel is one spinner.
    if (!status) return Spinner();
    const auto& r = m.res();
    // The kind falls back to "month" when the rental or its kind is missing; only "week" shows 周卡.
    const std::string kind = status->rental && status->rental->kind ? *status->rental->kind : "month";
    const View lease =
        card(VStack(HAlign::Leading, 0,
                    {HStack(VAlign::Center, 0, {SectionLabel("租期"), Spacer(), Tag("使用中", rmGreen)}),
                     Text(kind == "week" ? "周卡" : "月卡").font(font::headline).padding(Edge::Top, space::l),
                     Hairline().padding(Edge::Top, space::rule),
                     HStack(VAlign::Center, space::m,
                            {Text(status->city.value_or("")).font(font::body).color(ink2), Spacer(),
                             when(spinner, Spinner(SpinnerSize::Mini))})
                         .padding(Edge::Top, space::m)})
                 .padding(inset::panelCard)
                 .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}),
             white, radius::panelCard);
    const View resources = card(
        VStack(HAlign::Leading, space::row,
               {SectionLabel("本机资源"), row("CPU", r.cpu), row("内存", r.memTotal > 0 ? r.memUsed / r.memTotal : 0),
                row("硬盘", r.diskTotal > 0 ? r.diskUsed / r.diskTotal : 0)})
            .padding(inset::panelCard)
            .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}),
        white, radius::panelCard);
    return VStack(HAlign::Center, space::l, {lease, resources}).padding(Edge::Horizontal, space::panel);
}

// The members are built in declaration order, so http, the notifier, the workspace and defaults
// exist before the constructor points env at them. The model is created last, after env is filled
// in, and the destructor drops it before clearing the executor and deleting the folder.
struct Rig {
    // A fixed path, shared by every Rig; each Rig deletes it when destroyed.
    std::filesystem::path root = std::filesystem::temp_directory_path() / "velbrin-bench-panel-idle";
    async::ManualLoop loop;
    SameAnswers http{readText(VELBRIN_STATUS_FIXTURE)};
    Quiet notifier;
    NoApps workspace;
    sys::Defaults defaults{root / "defaults.json"};
    Env env;
    std::unique_ptr<tenant::TenantModel> model;

    Rig() {
        std::filesystem::create_directories(root / "host");
        // The executor is installed before the model is created, so the model and its timers see
        // the manual loop.
        async::setCurrent(&loop);
        env.files = sys::Files(root / "data", root / "tmp", root / "home");
        env.config.hostRoot = root / "host";  // no /proc here: every resource sample reads the same
        env.http = &http;
        env.notifier = &notifier;
        env.workspace = &workspace;
        env.defaults = &defaults;
        model = std::make_unique<tenant::TenantModel>(env);
    }
    ~Rig() {
        model.reset();
        async::setCurrent(nullptr);
        std::filesystem::remove_all(root);
    }
};

void runPanel(benchmark::State& state, bool spinner) {
    // Only the last iteration's differences survive to the counters.
    ViewHost::Stats after{};
    double seconds = 0;
    for (auto _ : state) {
        // Building the rig and drawing the first frame stay outside the timing.
        state.PauseTiming();
        Rig rig;
        tenant::TenantModel* model = rig.model.get();
        // The poll loop is attached to the view as its "poll" task, so the panel's own view
        // carries the 5-second refreshes.
        ViewHost host([model, spinner] { return panel(*model, spinner).task("poll", [model] { return poll(model); }); },
                      344);
        // Watching the model lets its changes reach the host, which is what would trigger builds
        // if a poll changed anything.
        host.watch(*model);
        host.setShown(true);
        rig.loop.advanceSeconds(6);  // the first poll's answer is on screen
        const ViewHost::Stats first = host.stats();
        state.ResumeTiming();

        // The timed part: ten virtual minutes of unchanged answers.
        rig.loop.advanceSeconds(600);

        state.PauseTiming();
        const ViewHost::Stats& s = host.stats();
        // The counts are taken relative to the first frame, so the startup build, layout and paint
        // are excluded.
        after = {s.builds - first.builds, s.layouts - first.layouts, s.repaints - first.repaints,
                 s.repaintedArea - first.repaintedArea};
        seconds = 600;
        host.setShown(false);
        state.ResumeTiming();
    }
    state.counters["builds"] = static_cast<double>(after.builds);
    state.counters["layouts"] = static_cast<double>(after.layouts);
    state.counters["repaints"] = static_cast<double>(after.repaints);
    // The repainted area is divided by the 600 seconds to give points² per second.
    state.counters["area_pt2_per_s"] = after.repaintedArea / seconds;
    // A reference figure to compare with area_pt2_per_s: the mini spinner's side squared times its
    // 8 frames a second.
    if (spinner) state.counters["spinner_pt2_x8"] = kMiniSpinner * kMiniSpinner * 8;
}

void BM_PanelIdle_UnchangedDocuments(benchmark::State& state) {
    runPanel(state, false);
}
// Fixed at 3 iterations, because each one builds a whole rig and runs 600 virtual seconds.
BENCHMARK(BM_PanelIdle_UnchangedDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PanelIdle_WithSpinner(benchmark::State& state) {
    runPanel(state, true);
}
BENCHMARK(BM_PanelIdle_WithSpinner)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
