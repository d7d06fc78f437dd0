/*
 * Renders a View off-screen for a given width and scale, returning raw pixels, PNG bytes, or a PNG
 * written to a file. renderImage lays the view out at the requested width with unbounded height,
 * sizes an image from the laid-out size times the scale, fills the background and paints the tree
 * through QtPainter. The public functions build on it in a chain: the bitmap converts its pixels,
 * the PNG encodes it, and the file writes that PNG atomically.
 */
#include "view/render.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <chrono>
#include <cmath>

#include "view/qt_color.h"
#include "view/qt_painter.h"
#include "view/tree.h"

namespace velbrin::view {

namespace {

// Larger images are refused rather than risking an allocation failure.
constexpr double kMaxPixels = 16384;

std::optional<QImage> renderImage(const View& view, const RenderOptions& o) {
    // Written as !(x > 0) so that NaN widths and scales are refused as well.
    if (!(o.width > 0) || !(o.scale > 0) || !std::isfinite(o.width)) return std::nullopt;
    HostState state;
    state.now =
        o.now ? *o.now : std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    const View framed = view.frame({.width = o.width, .alignment = Alignment::top});
    const Tree tree = Tree::build(framed, {o.width, std::nullopt}, state);
    const Size s = tree.size();
    // E.g. a 320×181.5 layout at scale 2 gives a 640×363 image.
    const double pw = std::ceil(s.width * o.scale), ph = std::ceil(s.height * o.scale);
    // Each side must be at least 1 and at most kMaxPixels device pixels; a NaN size fails the
    // comparisons too.
    if (!(pw >= 1) || !(ph >= 1) || pw > kMaxPixels || ph > kMaxPixels) return std::nullopt;
    QImage image(static_cast<int>(pw), static_cast<int>(ph), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(toQColor(o.background));
    {
        QPainter qp(&image);
        qp.scale(o.scale, o.scale);
        QtPainter painter(qp);
        tree.paint(painter);
    }
    return image;
}

}  // namespace

std::optional<sys::Bitmap> renderBitmap(const View& view, const RenderOptions& options) {
    auto image = renderImage(view, options);
    if (!image) return std::nullopt;
    // Converts from premultiplied to straight ARGB, which is the form the bitmap's 32-bit pixels
    // are copied in.
    const QImage argb = image->convertToFormat(QImage::Format_ARGB32);
    sys::Bitmap out;
    out.width = argb.width();
    out.height = argb.height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        std::copy(line, line + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return out;
}

std::optional<std::vector<unsigned char>> renderPng(const View& view, const RenderOptions& options) {
    auto image = renderImage(view, options);
    if (!image) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG")) return std::nullopt;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool renderPngFile(const View& view, const RenderOptions& options, const std::string& path) {
    auto png = renderPng(view, options);
    if (!png) return false;
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const auto size = static_cast<qint64>(png->size());
    if (file.write(reinterpret_cast<const char*>(png->data()), size) != size) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any early
    // return leaves the previous file as it was.
    return file.commit();
}

}  // namespace velbrin::view
