/*
 * Renders a view host's current panel into a PNG and its visible texts into a text file, then
 * quits the event loop. captureAfter schedules this work on a single-shot timer. The callback
 * rebuilds the tree and paints it through a Qt painter at two pixels per point. It then writes the
 * texts, grouped into lines by textsInReadingOrder.
 */
#include "app/capture.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "view/inspector.h"
#include "view/qt_color.h"
#include "view/qt_painter.h"

namespace velbrin::app {

namespace {

constexpr double kScale = 2;

bool writePng(const view::ViewHost& host, const std::string& path, view::Color background) {
    const view::Size size = host.size();
    // Sizes round up so a fractional size is fully covered; 100.25 points become 201 pixels. A
    // host with no area gives no picture.
    const int w = static_cast<int>(std::ceil(size.width * kScale));
    const int h = static_cast<int>(std::ceil(size.height * kScale));
    if (w < 1 || h < 1) return false;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    image.fill(view::toQColor(background));
    {
        // The painter is scoped so that painting is finished before the image is saved.
        QPainter qp(&image);
        qp.scale(kScale, kScale);
        view::QtPainter painter(qp);
        host.paint(painter, false);  // editors drawn as text: there is no native widget in a picture
    }
    return image.save(QString::fromStdString(path), "PNG");
}

bool writeTexts(const view::Tree& tree, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : textsInReadingOrder(tree)) out << line << '\n';
    out.close();
    // Closing first means that a failed final flush also shows up in the stream state returned.
    return static_cast<bool>(out);
}

}  // namespace

std::vector<std::string> textsInReadingOrder(const view::Tree& tree) {
    std::vector<view::TextInfo> texts;
    for (view::TextInfo& t : inspect(tree).textInfos()) {
        if (!t.visible.empty()) texts.push_back(std::move(t));
    }
    // A stable sort keeps texts with the same top in the order the inspector gave them.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const view::TextInfo& a, const view::TextInfo& b) { return a.frame.y < b.frame.y; });
    // Texts whose vertical middle falls inside the first box of a line join that line.
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < texts.size()) {
        const view::Rect first = texts[i].frame;
        std::size_t end = i + 1;
        while (end < texts.size() && texts[end].frame.y + texts[end].frame.height / 2 < first.y + first.height) ++end;
        std::stable_sort(texts.begin() + static_cast<std::ptrdiff_t>(i),
                         texts.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const view::TextInfo& a, const view::TextInfo& b) { return a.frame.x < b.frame.x; });
        std::string line;
        for (std::size_t k = i; k < end; ++k) {
            std::string text = texts[k].visible;
            // Newlines inside a text become spaces, so each line stays a single line in the file.
            // Texts on the same line are separated by two spaces.
            std::replace(text.begin(), text.end(), '\n', ' ');
            if (!line.empty()) line += "  ";
            line += text;
        }
        lines.push_back(std::move(line));
        i = end;
    }
    return lines;
}

std::string captureTextPath(const std::string& pngPath) {
    const std::string ext = ".png";
    // Only a lowercase .png suffix following at least one other character is replaced. So shot.png
    // becomes shot.txt, while shot.PNG and a bare .png get .txt appended.
    if (pngPath.size() > ext.size() && pngPath.compare(pngPath.size() - ext.size(), ext.size(), ext) == 0) {
        return pngPath.substr(0, pngPath.size() - ext.size()) + ".txt";
    }
    return pngPath + ".txt";
}

void captureAfter(view::ViewHost& host, std::string pngPath, double waitSeconds, view::Color background) {
    // The host is captured by reference and must outlive the timer; the path and background are
    // copied.
    QTimer::singleShot(static_cast<int>(std::lround(waitSeconds * 1000)), [&host, pngPath, background] {
        // Rebuilding first means the picture and the texts both come from the same freshly built
        // tree.
        host.rebuildNow();
        if (!writePng(host, pngPath, background)) {
            std::fprintf(stderr, "velbrin: could not write %s\n", pngPath.c_str());
        }
        const std::string textPath = captureTextPath(pngPath);
        if (!writeTexts(host.tree(), textPath)) std::fprintf(stderr, "velbrin: could not write %s\n", textPath.c_str());
        QCoreApplication::exit(0);
    });
}

}  // namespace velbrin::app
