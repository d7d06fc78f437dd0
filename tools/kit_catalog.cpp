// kit-catalog DIR: renders every specimen of the visual kit and the view
// engine at scale 2, one PNG each, so they can be looked at side by side.

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "catalog.h"
#include "ui/palette.h"
#include "view/render.h"
#include "view/text.h"

namespace velbrin::catalog {

namespace {
// The map is a function-local static, so it exists before any Part constructor in another file
// writes to it, whatever order those files' static initialisers run in.
std::map<std::string, Part::Make>& registry() {
    static std::map<std::string, Part::Make> parts;
    return parts;
}
}  // namespace

// If the same name is registered twice, the later maker replaces the earlier one.
Part::Part(std::string name, Make make) {
    registry()[std::move(name)] = make;
}

// Because std::map keeps its keys sorted, parts come back ordered by name, not in registration
// order.
std::vector<std::pair<std::string, Part::Make>> Part::all() {
    return {registry().begin(), registry().end()};
}

// An empty caption returns the content unchanged, with no caption row above it.
view::View labelled(std::string caption, const view::View& content) {
    if (caption.empty()) return content;
    return view::VStack(view::HAlign::Leading, 6,
                        {view::Text(std::move(caption)).font(10.5, view::Weight::Medium).color(ui::ink3), content});
}

}  // namespace velbrin::catalog

int main(int argc, char** argv) {
    // An argument that starts with "-" is rejected, so a mistyped flag is not taken as the output
    // folder.
    if (argc != 2 || std::string(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: kit-catalog DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error_code overload does not throw. A failure to create the folder is caught instead by
    // the is_directory check below.
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "kit-catalog: cannot use %s as the output folder\n", dir.c_str());
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);

    using namespace velbrin;
    std::vector<catalog::Specimen> all;
    for (const auto& [name, make] : catalog::Part::all()) {
        auto some = make();
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    int failed = 0;
    for (const auto& s : all) {
        // The view is framed to unlimited width and aligned top-leading, then padded by 16 on each
        // side. That padding is why the render width below is the specimen width plus 32.
        const view::View framed =
            s.view.frame({.maxWidth = view::kInfinity, .alignment = view::Alignment::topLeading}).padding(16);
        const auto path = (dir / (s.name + ".png")).string();
        if (view::renderPngFile(framed, {.width = s.width + 32, .background = ui::rmBg, .scale = 2}, path)) {
            std::printf("%s\n", path.c_str());
        } else {
            std::fprintf(stderr, "kit-catalog: could not render %s\n", s.name.c_str());
            ++failed;
        }
    }
    // Every specimen is attempted even after a failure. The exit code is 1 if any of them failed.
    return failed == 0 ? 0 : 1;
}
