// icon-png SVG SIZE OUT.png: renders an SVG picture into a SIZE by SIZE PNG
// with a transparent background, keeping its aspect ratio. The build makes the
// program's theme icons with it, so they are drawn by the same SVG renderer as
// the picture the program shows.

#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "view/image.h"
#include "view/render.h"

int main(int argc, char** argv) {
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "usage: icon-png SVG SIZE OUT.png  (SIZE from 1 to 4096)\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A build machine has no session folders; that is no news in a build log.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    QGuiApplication app(argc, argv);

    using namespace velbrin::view;
    const ImageRef picture = VectorImage::fromFile(argv[1]);
    if (!picture) {
        std::fprintf(stderr, "icon-png: cannot read %s as an SVG picture\n", argv[1]);
        return 1;
    }
    const double side = size;
    const View icon = Image(picture).frame(side, side);
    if (!renderPngFile(icon, {.width = side, .background = Color{0, 0, 0, 0}, .scale = 1}, argv[3])) {
        std::fprintf(stderr, "icon-png: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
