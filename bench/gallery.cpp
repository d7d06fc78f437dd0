// The gallery's budget: the whole run (45 situations staged, rendered on this
// thread, encoded on workers) against encoding the same 45 images to PNG on
// one thread with the same encoder. The goal is a ratio of at most 1.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/gallery.h"
#include "app/gallery_mode.h"
#include "app/png_writer.h"
#include "async/executor.h"
#include "async/manual_loop.h"
#include "async/spawn.h"
#include "owner/app_state.h"
#include "sys/env.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "view/png.h"
#include "windows/backup_flow.h"
#include "windows/diag_flow.h"

namespace {

using namespace velbrin;

// The folder is named after the process id, so runs at the same time do not share files.
// scratch("") ends in an empty name, and its parent_path is that per-process folder itself, which
// main removes at exit.
std::filesystem::path scratch(const char* name) {
    return std::filesystem::temp_directory_path() / ("velbrin-bench-gallery-" + std::to_string(::getpid())) / name;
}

// One run of the gallery, as `velbrin --snapshot` does it (without the
// machine probe first, which measures the machine, not the gallery).
app::gallery::Outcome drawGallery(const std::filesystem::path& dir, unsigned encoders) {
    // The manual loop is made the current executor, so the spawned gallery task runs on this
    // thread only while runUntil below drives it.
    async::ManualLoop loop;
    async::setCurrent(&loop);
    app::gallery::Objects objects{owner::AppState::shared(), tenant::TenantModel::shared(),
                                  windows::BackupFlow::shared(), windows::DiagFlow::shared(),
                                  update::OSUpgrade::shared()};
    // Shared between this function and the coroutine; it stays empty until the gallery run stores
    // its outcome, and that is what ends runUntil.
    auto outcome = std::make_shared<std::optional<app::gallery::Outcome>>();
    // A coroutine lambda that takes its arguments by value, so they are copied into the coroutine
    // frame and do not depend on this function's locals.
    auto store = [](app::gallery::Objects o, std::filesystem::path d, unsigned e,
                    std::shared_ptr<std::optional<app::gallery::Outcome>> out) -> async::Task<void> {
        *out = co_await app::gallery::run(
            o, app::galleryPages(Env::process()),
            {.dir = d.string(), .webOrigin = Env::process().config.webOrigin, .encoders = e, .refreshFirst = false});
    };
    async::spawn(store(objects, dir, encoders, outcome));
    loop.runUntil([&] { return outcome->has_value(); });
    async::setCurrent(nullptr);
    return outcome->value_or(app::gallery::Outcome{});
}

void BM_GalleryWholeRun(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration writes into the same "run" folder with the PNG writer's default worker
        // count; "images" records how many files were written.
        const auto outcome = drawGallery(scratch("run"), app::PngWriter::defaultWorkers());
        state.counters["images"] = static_cast<double>(outcome.written.size());
    }
}
BENCHMARK(BM_GalleryWholeRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GalleryEncodeOnlyOneThread(benchmark::State& state) {
    // The same images, read back from a sequential run's files.
    const auto outcome = drawGallery(scratch("images"), 0);
    std::vector<sys::Bitmap> bitmaps;
    for (const std::string& name : outcome.written) {
        // Converting to ARGB32 makes each scan line width 32-bit pixels, which can be copied
        // straight into the bitmap.
        const QImage image = QImage(QString::fromStdString((scratch("images") / (name + ".png")).string()))
                                 .convertToFormat(QImage::Format_ARGB32);
        sys::Bitmap b{image.width(), image.height(), {}};
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            // Rows are appended in order, so pixels ends row-major with width × height entries.
            b.pixels.insert(b.pixels.end(), line, line + image.width());
        }
        bitmaps.push_back(std::move(b));
    }
    for (auto _ : state) {
        std::size_t bytes = 0;
        // A failed encoding counts as 0 bytes instead of stopping the loop.
        for (const sys::Bitmap& b : bitmaps) bytes += view::encodePng(b).value_or(std::vector<unsigned char>{}).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["images"] = static_cast<double>(bitmaps.size());
}
BENCHMARK(BM_GalleryEncodeOnlyOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The services are set up before any benchmark runs, because drawGallery reads Env::process()
    // for its pages and web origin.
    ProcessServices services;
    Env::setProcess(&services.env());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code overload keeps a missing folder from throwing at exit.
    std::filesystem::remove_all(scratch("").parent_path(), ignored);
    return 0;
}
