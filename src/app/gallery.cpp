/*
 * Stages each situation on the shared objects, renders its page to a bitmap and hands it to a
 * PngWriter, then sorts every name into written, undrawn or failed. Owner situations run first,
 * after an optional refresh of the machine's facts. Tool situations then get the mock agent status
 * and backups reset before their own setup. A name counts as written only after finish() reports
 * which paths failed.
 */
#include "app/gallery.h"

#include <filesystem>
#include <system_error>

#include "app/png_writer.h"
#include "async/executor.h"
#include "owner/app_state.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "ui/palette.h"
#include "view/render.h"

namespace velbrin::app::gallery {

namespace {

constexpr double kScale = 2;

// Sets the tenant side as the agent would have reported the situation's fixtures.
void showFixtures(const Objects& o, const Situation& s, const GalleryTimes& times) {
    // The environment-warning fixture is chosen only by the exact name "tenant-env-warn"; this
    // runs before the situation's setup, so a setup can still change status or backups.
    o.tenant.setStatus(mockStatus(times, s.mount, s.name == "tenant-env-warn"));
    o.tenant.setLoaded(true);
    o.tenant.setBackups(backupItems(times, s.backups));
}

}  // namespace

// Scans from index 1 and stops at the first "--snapshot"; when that one is the last argument the
// result is empty.
std::optional<std::string> outputDir(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--snapshot") continue;
        if (i + 1 < args.size()) return args[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

const Pages::Build& Pages::of(Page page) const {
    switch (page) {
        case Page::panel:
            return panel;
        case Page::tenant:
            return tenant;
        case Page::backupWindow:
            return backupWindow;
        case Page::mountWindow:
            return mountWindow;
        case Page::diagWindow:
            return diagWindow;
    }
    // Reached only for a value outside the enumeration.
    return panel;
}

async::Task<Outcome> run(Objects objects, Pages pages, Settings settings) {
    Outcome outcome;
    std::error_code ignored;
    // A directory that cannot be made is not reported here; its effect can only show as paths the
    // writer fails on.
    std::filesystem::create_directories(settings.dir, ignored);

    // The machine's own facts, so the owner pages show this Mac.
    if (settings.refreshFirst) co_await objects.owner.refresh();

    PngWriter writer(settings.encoders);
    std::vector<std::string> queued;
    const auto draw = [&](const Situation& s, const GalleryTimes& times) {
        const Pages::Build& build = pages.of(s.page);
        // The setup has already run, so later situations still build on it even though this one
        // gets no picture.
        if (!build) {
            outcome.undrawn.push_back(s.name);
            return;
        }
        const view::RenderOptions options{
            .width = widthOf(s), .background = ui::rmBg, .scale = kScale, .now = times.now};
        auto bitmap = view::renderBitmap(build(objects), options);
        if (!bitmap) {
            outcome.failed.push_back(s.name);
            return;
        }
        // The path is rebuilt the same way after finish(), so comparing the two strings matches
        // them.
        writer.add(std::move(*bitmap), (std::filesystem::path(settings.dir) / (s.name + ".png")).string());
        queued.push_back(s.name);
    };

    // Each group reads the clock once, so all its pictures share the same now, t1 and t2.
    const GalleryTimes ownerTimes = GalleryTimes::at(async::now());
    for (const Situation& s : ownerSituations(settings.webOrigin)) {
        if (s.setup) s.setup(objects, ownerTimes);
        draw(s, ownerTimes);
    }

    // A process-wide label set for the tool pictures and left in place afterwards.
    tenant::HostLabel::demo = "velbrin 4827 · 东京";
    const GalleryTimes times = GalleryTimes::at(async::now());
    for (const Situation& s : toolSituations()) {
        showFixtures(objects, s, times);
        if (s.setup) s.setup(objects, times);
        draw(s, times);
    }

    // finish() returns the paths that could not be encoded or written; render failures were
    // recorded earlier, so failed lists those first, then the writer's failures in queue order.
    const std::vector<std::string> failedPaths = writer.finish();
    for (const std::string& name : queued) {
        const std::string path = (std::filesystem::path(settings.dir) / (name + ".png")).string();
        if (std::find(failedPaths.begin(), failedPaths.end(), path) != failedPaths.end()) {
            outcome.failed.push_back(name);
        } else {
            outcome.written.push_back(name);
        }
    }
    co_return outcome;
}

}  // namespace velbrin::app::gallery
