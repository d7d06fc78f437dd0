/*
 * Declares QtPainter, the Painter that carries the view tree's drawing calls (clipping, fills,
 * strokes, text, bitmaps, vector images and layers) onto a QPainter it is handed by reference.
 * Every Painter operation is overridden here. The Layer record and the QPainter currently drawn to
 * stay private.
 */
#pragma once

#include <memory>
#include <vector>

#include "view/painter.h"

class QPainter;
class QImage;

namespace velbrin::view {

// The Painter over a QPainter: a widget's, or an off-screen image's. The
// QPainter's transform decides the density (scale 2 for the gallery).
class QtPainter final : public Painter {
public:
    explicit QtPainter(QPainter& painter);
    ~QtPainter() override;

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void scale(double sx, double sy) override;
    void clip(const Path& path) override;
    [[nodiscard]] std::optional<Rect> paintBounds() const override;
    void fill(const Path& path, const Paint& paint) override;
    void stroke(const Path& path, const Paint& paint, const StrokeStyle& style) override;
    void drawText(const TextFrame& text) override;
    void drawBitmap(const sys::Bitmap& bitmap, const Rect& target) override;
    void drawVector(const VectorImage& image, const Rect& target, std::optional<Color> tint) override;
    void beginLayer(const Rect& bounds, double opacity, const std::optional<Shadow>& shadow) override;
    void endLayer() override;

private:
    struct Layer;
    QPainter* current_;
    // Layer is only declared here, and unique_ptr of an incomplete type needs the destructor
    // defined where Layer is complete, which is why ~QtPainter is declared rather than defaulted.
    std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace velbrin::view
