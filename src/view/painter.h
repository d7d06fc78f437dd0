#pragma once

#include <optional>

#include "sys/bitmap.h"
#include "view/color.h"
#include "view/geometry.h"
#include "view/path.h"
#include "view/view.h"

namespace velbrin::view {

struct TextFrame;
class VectorImage;

// Everything a view tree draws goes through this one interface; QtPainter
// implements it over QPainter, for screens and off-screen images alike.
class Painter {
public:
    virtual ~Painter() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double dx, double dy) = 0;
    virtual void scale(double sx, double sy) = 0;
    // Intersects the clip with the path (until the matching restore).
    virtual void clip(const Path& path) = 0;
    // The part of the local coordinates that painting can still change, when
    // the painter is limited to one (a partial repaint): what lies wholly
    // outside it need not be painted. None: everything counts.
    [[nodiscard]] virtual std::optional<Rect> paintBounds() const { return std::nullopt; }

    // A gradient spans the path's bounds.
    virtual void fill(const Path& path, const Paint& paint) = 0;
    virtual void stroke(const Path& path, const Paint& paint, const StrokeStyle& style) = 0;
    // A laid-out text, its top-left at the origin.
    virtual void drawText(const TextFrame& text) = 0;
    // Stretched to the target with no interpolation: every source pixel stays a sharp block.
    virtual void drawBitmap(const sys::Bitmap& bitmap, const Rect& target) = 0;
    // Scaled to the target; with a tint, every painted pixel takes the tint's colour.
    virtual void drawVector(const VectorImage& image, const Rect& target, std::optional<Color> tint) = 0;

    // What is painted until endLayer is composited as one picture: at the
    // opacity, over a blurred shadow of itself when one is given. `bounds`
    // (local coordinates) limits the layer.
    virtual void beginLayer(const Rect& bounds, double opacity, const std::optional<Shadow>& shadow) = 0;
    virtual void endLayer() = 0;
};

}  // namespace velbrin::view
