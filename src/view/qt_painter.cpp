/*
 * Implements Painter over a QPainter that it does not own. Every call goes to current_, which is
 * the caller's painter until beginLayer points it at a painter over an off-screen image. endLayer
 * ends that painter, composites its image with opacity and shadow onto the previous painter, and
 * points current_ back. Layers nest as a stack, so each beginLayer needs its endLayer, and the
 * destructor closes any that are left open.
 */
#include "view/qt_painter.h"

#include <QGlyphRun>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "view/image_impl.h"
#include "view/qt_color.h"
#include "view/qt_shadow.h"
#include "view/text_shaping.h"

namespace velbrin::view {

namespace {

QPainterPath qPath(const Path& path) {
    QPainterPath out;
    for (const auto& e : path.elements) {
        switch (e.op) {
            case Path::Op::Move:
                out.moveTo(e.to.x, e.to.y);
                break;
            case Path::Op::Line:
                out.lineTo(e.to.x, e.to.y);
                break;
            case Path::Op::Cubic:
                out.cubicTo(e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.to.x, e.to.y);
                break;
            case Path::Op::Close:
                out.closeSubpath();
                break;
        }
    }
    return out;
}

// A Paint that is not a Color is read as a LinearGradient. Stop locations are clamped into 0..1.
QBrush qBrush(const Paint& paint) {
    if (const auto* c = std::get_if<Color>(&paint)) return QBrush(toQColor(*c));
    const auto& g = std::get<LinearGradient>(paint);
    // Object mode: unit points stretch with the filled shape's bounds.
    QLinearGradient q(g.start.x, g.start.y, g.end.x, g.end.y);
    q.setCoordinateMode(QGradient::ObjectMode);
    for (const auto& s : g.stops) q.setColorAt(std::clamp(s.location, 0.0, 1.0), toQColor(s.color));
    return QBrush(q);
}

Qt::PenCapStyle qCap(LineCap c) {
    switch (c) {
        case LineCap::Butt:
            return Qt::FlatCap;
        case LineCap::Round:
            return Qt::RoundCap;
        case LineCap::Square:
            return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle qJoin(LineJoin j) {
    switch (j) {
        case LineJoin::Miter:
            return Qt::MiterJoin;
        case LineJoin::Round:
            return Qt::RoundJoin;
        case LineJoin::Bevel:
            return Qt::BevelJoin;
    }
    return Qt::MiterJoin;
}

// This runs for every painter, layer painters included, because a new QPainter starts without
// these hints.
void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

}  // namespace

// Describes one open layer. image covers deviceRect of the parent painter's device in device
// pixels. scale is the transform's linear scale at beginLayer, used to size the shadow.
struct QtPainter::Layer {
    QImage image;
    std::unique_ptr<QPainter> painter;
    QPainter* parent = nullptr;
    QRect deviceRect;
    double opacity = 1;
    std::optional<Shadow> shadow;
    double scale = 1;
};

QtPainter::QtPainter(QPainter& painter) : current_(&painter) {
    prepare(painter);
}

// Composites every layer that is still open, so its content is kept and the caller's painter is
// current again.
QtPainter::~QtPainter() {
    while (!layers_.empty()) endLayer();
}

// These calls act on current_. A save and its restore must therefore fall between the same
// beginLayer and endLayer.
void QtPainter::save() {
    current_->save();
}
void QtPainter::restore() {
    current_->restore();
}
void QtPainter::translate(double dx, double dy) {
    current_->translate(dx, dy);
}
void QtPainter::scale(double sx, double sy) {
    current_->scale(sx, sy);
}
std::optional<Rect> QtPainter::paintBounds() const {
    if (!current_->hasClipping()) return std::nullopt;
    const QRectF r = current_->clipBoundingRect();
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

void QtPainter::clip(const Path& path) {
    current_->setClipPath(qPath(path), Qt::IntersectClip);
}

void QtPainter::fill(const Path& path, const Paint& paint) {
    // Fully clear colours are skipped, but gradients are always drawn.
    if (const auto* c = std::get_if<Color>(&paint); c && c->isClear()) return;
    current_->fillPath(qPath(path), qBrush(paint));
}

void QtPainter::stroke(const Path& path, const Paint& paint, const StrokeStyle& style) {
    if (const auto* c = std::get_if<Color>(&paint); c && c->isClear()) return;
    QPen pen(qBrush(paint), style.width, Qt::SolidLine, qCap(style.cap), qJoin(style.join));
    current_->strokePath(qPath(path), pen);
}

// Each paragraph was shaped whole. Each line draws its slice of the paragraph's glyph runs,
// shifted left by the x of its first character so that the character lands at the line's position.
void QtPainter::drawText(const TextFrame& frame) {
    if (!frame.shaped) return;
    const ShapedText& t = *frame.shaped;
    QPainter& p = *current_;
    for (const auto& line : frame.lines) {
        const auto& para = t.paragraphs[static_cast<std::size_t>(line.paragraph)];
        const QTextLine natural = para.layout->lineAt(0);
        p.save();
        p.translate(line.x, line.y);
        p.scale(frame.scale, frame.scale);
        // Each paragraph was shaped on its own line; lines share the text's tallest ascent.
        p.translate(-para.x[static_cast<std::size_t>(line.start)], t.ascent - para.ascent);
        // Glyphs are drawn per style range, each range cut to the line's [start, end). The
        // underline stops at inkEnd.
        const int inkEnd = para.trimmedEnd(line.start, line.end);
        for (const auto& range : para.ranges) {
            const int a = std::max(range.start, line.start);
            const int b = std::min(range.end, line.end);
            if (a >= b) continue;
            const auto& style = t.styles[static_cast<std::size_t>(range.style)];
            p.setPen(toQColor(style.style.color));
            p.save();
            // Glyph runs are kShapingScale times larger than points.
            p.scale(1 / kShapingScale, 1 / kShapingScale);
            for (const QGlyphRun& run : natural.glyphRuns(a, b - a)) p.drawGlyphRun(QPointF(0, 0), run);
            p.restore();
            const int ub = std::min(b, inkEnd);
            if (style.style.underline && ub > a) {
                const double x0 = para.x[static_cast<std::size_t>(a)], x1 = para.x[static_cast<std::size_t>(ub)];
                p.fillRect(QRectF(x0, para.ascent + style.underlinePos - style.underlineWidth / 2, x1 - x0,
                                  style.underlineWidth),
                           toQColor(style.style.underlineColor));
            }
        }
        if (line.ellipsis) {
            // The ellipsis takes the style of the last inked character, or of the line's first
            // character when nothing is inked, and starts at inkEnd's x. Its position is
            // multiplied by kShapingScale because it is drawn under the shrunk transform.
            const int styleIndex = para.styleAt(std::max(line.start, inkEnd - 1));
            const auto& style = t.styles[static_cast<std::size_t>(styleIndex)];
            const auto& e = t.ellipsis(styleIndex);
            const double x0 = para.x[static_cast<std::size_t>(inkEnd)];
            p.setPen(toQColor(style.style.color));
            p.save();
            p.scale(1 / kShapingScale, 1 / kShapingScale);
            e.layout->lineAt(0).draw(&p, QPointF(x0 * kShapingScale, (para.ascent - e.ascent) * kShapingScale));
            p.restore();
            if (style.style.underline) {
                p.fillRect(QRectF(x0, para.ascent + style.underlinePos - style.underlineWidth / 2, e.width,
                                  style.underlineWidth),
                           toQColor(style.style.underlineColor));
            }
        }
        p.restore();
    }
}

void QtPainter::drawBitmap(const sys::Bitmap& bitmap, const Rect& target) {
    if (bitmap.empty()) return;
    // The QImage wraps the pixels without copying, and each ARGB32 row is width·4 bytes.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                       bitmap.width * 4, QImage::Format_ARGB32);
    current_->save();
    // With both hints off, stretched pixels stay hard blocks. save and restore give the caller
    // back its hints.
    current_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    current_->setRenderHint(QPainter::Antialiasing, false);
    current_->drawImage(QRectF(target.x, target.y, target.width, target.height), image);
    current_->restore();
}

void QtPainter::drawVector(const VectorImage& image, const Rect& target, std::optional<Color> tint) {
    const QRectF box(target.x, target.y, target.width, target.height);
    if (!tint) {
        image.impl().renderer->render(current_, box);
        return;
    }
    // SourceIn keeps the fill only where the image has alpha. The layer limits that effect to the
    // image, so it cannot repaint what lies under the box.
    beginLayer(target, 1.0, std::nullopt);
    image.impl().renderer->render(current_, box);
    current_->save();
    current_->setCompositionMode(QPainter::CompositionMode_SourceIn);
    current_->fillRect(box, toQColor(*tint));
    current_->restore();
    endLayer();
}

void QtPainter::beginLayer(const Rect& bounds, double opacity, const std::optional<Shadow>& shadow) {
    auto layer = std::make_unique<Layer>();
    const QTransform t = current_->transform();
    const QRect deviceBounds(0, 0, current_->device()->width(), current_->device()->height());
    QRect r = t.mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height)).toAlignedRect();
    // Parts beyond the device are never seen; a shadow may still fall in from there.
    const int reach =
        shadow ? static_cast<int>(std::ceil((2 * shadow->radius + std::abs(shadow->x) + std::abs(shadow->y)) * t.m11()))
               : 0;
    // Example: radius 4, offset (0, 2) and scale 2 give a reach of (8 + 2)·2 = 20 pixels beyond
    // each device edge.
    r = r.intersected(deviceBounds.adjusted(-reach, -reach, reach, reach));
    // An empty rect still gets a 1×1 image, so the painter and endLayer always have something to
    // work on.
    if (r.isEmpty()) r = QRect(0, 0, 1, 1);
    layer->image = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
    layer->image.fill(Qt::transparent);
    layer->painter = std::make_unique<QPainter>(&layer->image);
    prepare(*layer->painter);
    // The layer painter uses the parent's transform, shifted so that the layer's top-left device
    // pixel becomes the image's origin.
    layer->painter->setTransform(t * QTransform::fromTranslate(-r.x(), -r.y()));
    layer->parent = current_;
    layer->deviceRect = r;
    layer->opacity = opacity;
    layer->shadow = shadow;
    // For scale(2, 2) the determinant is 4, so scale is 2.
    layer->scale = std::sqrt(std::abs(t.determinant()));
    current_ = layer->painter.get();
    layers_.push_back(std::move(layer));
}

void QtPainter::endLayer() {
    if (layers_.empty()) return;
    std::unique_ptr<Layer> layer = std::move(layers_.back());
    layers_.pop_back();
    // The painter must end before its image is read.
    layer->painter->end();
    current_ = layer->parent;
    QPainter& p = *current_;
    p.save();
    // deviceRect is in device pixels, so the image is drawn with no transform. Opacity multiplies
    // whatever opacity the parent already has.
    p.resetTransform();
    p.setOpacity(p.opacity() * layer->opacity);
    if (layer->shadow) {
        const QImage shade = shadowOf(layer->image, *layer->shadow, layer->scale);
        // The shadow is drawn first so that the layer lies over it. Its offset is scaled to device
        // pixels.
        p.drawImage(QPointF(layer->deviceRect.x() + layer->shadow->x * layer->scale,
                            layer->deviceRect.y() + layer->shadow->y * layer->scale),
                    shade);
    }
    p.drawImage(layer->deviceRect.topLeft(), layer->image);
    p.restore();
}

}  // namespace velbrin::view
