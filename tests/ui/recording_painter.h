/*
 * Implements view::Painter by keeping a running translation, a stack of saved translations and a
 * stack of open layer opacities. Each fill, stroke and text call appends a Drawn entry: its bounds
 * and path are shifted by the current translation, and its opacity is the product of the open
 * layers. Scale, clip and image calls record nothing and leave the translation unchanged. Tests
 * read drawn in call order, or filter it by kind with of.
 */
#pragma once

// A painter that writes down what a tree draws, in root coordinates, so tests
// can check looks (colours, shapes, offsets) without comparing pixels.

#include <string>
#include <variant>
#include <vector>

#include "view/painter.h"
#include "view/text_frame.h"

namespace velbrin::testing {

// One record per drawing call. lineWidth is set only for strokes, text only for texts, and the
// path stays empty for texts.
struct Drawn {
    enum class Kind { Fill, Stroke, Text, Layer };
    Kind kind;
    view::Rect bounds;  // the path's bounds, or the text's frame
    view::Paint paint;  // the text's first colour for texts
    double lineWidth = 0;
    std::string text;
    double opacity = 1;  // product of the layers around it
    view::Path path;
};

class RecordingPainter final : public view::Painter {
public:
    std::vector<Drawn> drawn;

    // save pushes only the offset. restore on an empty stack returns without change, so an
    // unmatched restore keeps the current offset.
    void save() override { stack_.push_back({dx_, dy_}); }
    void restore() override {
        if (stack_.empty()) return;
        dx_ = stack_.back().first;
        dy_ = stack_.back().second;
        stack_.pop_back();
    }
    void translate(double dx, double dy) override {
        dx_ += dx;
        dy_ += dy;
    }
    void scale(double, double) override {}
    void clip(const view::Path&) override {}
    // Fills record a line width of 0 and no text; bounds and path are shifted into root
    // coordinates.
    void fill(const view::Path& path, const view::Paint& paint) override {
        drawn.push_back({Drawn::Kind::Fill, moved(path.bounds()), paint, 0, {}, opacity(), movedPath(path)});
    }
    void stroke(const view::Path& path, const view::Paint& paint, const view::StrokeStyle& style) override {
        drawn.push_back(
            {Drawn::Kind::Stroke, moved(path.bounds()), paint, style.width, {}, opacity(), movedPath(path)});
    }
    // A text's bounds run from its origin to its size at the current offset. Its colour is the
    // first style's colour, or black when the shaped text has no styles.
    void drawText(const view::TextFrame& text) override {
        const auto styles = view::textStyles(*text.shaped);
        drawn.push_back({Drawn::Kind::Text,
                         moved({0, 0, text.size.width, text.size.height}),
                         styles.empty() ? view::Paint{view::kBlack} : view::Paint{styles.front().color},
                         0,
                         text.visibleText(),
                         opacity(),
                         {}});
    }
    void drawBitmap(const sys::Bitmap&, const view::Rect&) override {}
    void drawVector(const view::VectorImage&, const view::Rect&, std::optional<view::Color>) override {}
    // Only the opacity is kept; the layer's rect and shadow are dropped. endLayer with no open
    // layer does nothing.
    void beginLayer(const view::Rect&, double o, const std::optional<view::Shadow>&) override { layers_.push_back(o); }
    void endLayer() override {
        if (!layers_.empty()) layers_.pop_back();
    }

    [[nodiscard]] std::vector<Drawn> of(Drawn::Kind kind) const {
        std::vector<Drawn> out;
        for (const auto& d : drawn) {
            if (d.kind == kind) out.push_back(d);
        }
        return out;
    }

private:
    [[nodiscard]] view::Rect moved(view::Rect r) const { return r.translated(dx_, dy_); }
    // Takes the path by value and shifts every element's end point and both control points, so the
    // copy is in root coordinates.
    [[nodiscard]] view::Path movedPath(view::Path p) const {
        for (auto& e : p.elements) {
            e.to = {e.to.x + dx_, e.to.y + dy_};
            e.c1 = {e.c1.x + dx_, e.c1.y + dy_};
            e.c2 = {e.c2.x + dx_, e.c2.y + dy_};
        }
        return p;
    }
    // Multiplies all open layers: layers of 0.5 and 0.4 give 0.2, and no layer gives 1.
    [[nodiscard]] double opacity() const {
        double o = 1;
        for (double l : layers_) o *= l;
        return o;
    }
    double dx_ = 0;
    double dy_ = 0;
    std::vector<std::pair<double, double>> stack_;
    std::vector<double> layers_;
};

}  // namespace velbrin::testing
