// Small line icons drawn from paths on a 24-unit grid, in place of the system
// symbols the views name. Our own simple drawings.

#include <map>

#include "view/image.h"
#include "view/nodes.h"
#include "view/painter.h"

namespace velbrin::view {

namespace {

// One icon in grid units: the stroke path is drawn as lines and the fill path filled, each skipped
// when empty, both in the foreground colour.
struct Glyph {
    Path stroke;  // drawn with the weight's line width, round caps and joins
    Path fill;
};

// A glyph of font size s occupies a square a fifth larger than s, so its
// strokes stand as tall as the letters beside it, like symbol glyphs do.
constexpr double kGrid = 24;
constexpr double kBoxPerPoint = 1.2;

// Each builder writes its paths in grid units; paint scales them to the box.
Glyph desktopComputer() {
    Glyph g;
    g.stroke.addRoundedRect({3, 4, 18, 12}, 2, false);
    g.stroke.moveTo({12, 16});
    g.stroke.lineTo({12, 19.5});
    g.stroke.moveTo({8, 20});
    g.stroke.lineTo({16, 20});
    return g;
}

Glyph book() {
    Glyph g;
    Path& p = g.stroke;
    p.moveTo({12, 6.5});
    p.cubicTo({10, 5}, {6.5, 4.5}, {3.5, 5});
    p.lineTo({3.5, 18.5});
    p.cubicTo({6.5, 18}, {10, 18.5}, {12, 20});
    p.cubicTo({14, 18.5}, {17.5, 18}, {20.5, 18.5});
    p.lineTo({20.5, 5});
    p.cubicTo({17.5, 4.5}, {14, 5}, {12, 6.5});
    p.close();
    p.moveTo({12, 6.5});
    p.lineTo({12, 20});
    return g;
}

Glyph arrowUpRight() {
    Glyph g;
    g.stroke.moveTo({6.5, 17.5});
    g.stroke.lineTo({17, 7});
    g.stroke.moveTo({8.5, 7});
    g.stroke.lineTo({17, 7});
    g.stroke.lineTo({17, 15.5});
    return g;
}

Glyph questionCircle() {
    Glyph g;
    g.stroke.addEllipse({2.5, 2.5, 19, 19});
    g.stroke.moveTo({9.2, 9.6});
    g.stroke.cubicTo({9.2, 7.9}, {10.5, 6.9}, {12, 6.9});
    g.stroke.cubicTo({13.6, 6.9}, {14.8, 8}, {14.8, 9.4});
    g.stroke.cubicTo({14.8, 11}, {12.9, 11.4}, {12.2, 12.5});
    g.stroke.cubicTo({12, 12.8}, {12, 13.2}, {12, 13.8});
    g.fill.addEllipse({10.85, 15.85, 2.3, 2.3});
    return g;
}

Glyph appleLogo() {
    Glyph g;
    Path& p = g.fill;
    p.moveTo({12, 7.8});
    p.cubicTo({10.6, 6.8}, {8.8, 6.6}, {7.3, 7.5});
    p.cubicTo({5, 8.9}, {4.6, 12.5}, {5.9, 15.6});
    p.cubicTo({7, 18.2}, {8.7, 20.6}, {10.3, 20.6});
    p.cubicTo({11.1, 20.6}, {11.4, 20.1}, {12, 20.1});
    p.cubicTo({12.6, 20.1}, {12.9, 20.6}, {13.7, 20.6});
    p.cubicTo({15.3, 20.6}, {17, 18.2}, {18.1, 15.6});
    p.cubicTo({19.4, 12.5}, {19, 8.9}, {16.7, 7.5});
    p.cubicTo({15.2, 6.6}, {13.4, 6.8}, {12, 7.8});
    p.close();
    p.moveTo({12.3, 6.6});
    p.cubicTo({12.4, 4.8}, {13.6, 3.4}, {15.4, 3.1});
    p.cubicTo({15.4, 4.9}, {14.1, 6.4}, {12.3, 6.6});
    p.close();
    return g;
}

// Built once on first use as a function-local static; SymbolNode keeps pointers into this map,
// which stay valid because the map is never changed afterwards.
const std::map<std::string, Glyph>& glyphs() {
    static const std::map<std::string, Glyph> all = {
        {"desktopcomputer", desktopComputer()},
        {"book", book()},
        {"arrow.up.right", arrowUpRight()},
        {"questionmark.circle", questionCircle()},
        {"apple.logo", appleLogo()},
    };
    return all;
}

// Line widths are in grid units and scale with the glyph: Bold's 2.6 becomes 1.3 points in a
// 12-point box. Any other weight value falls back to Regular's width.
double lineWidth(Weight w) {
    switch (w) {
        case Weight::Regular:
            return 1.7;
        case Weight::Medium:
            return 2.0;
        case Weight::Semibold:
            return 2.3;
        case Weight::Bold:
            return 2.6;
    }
    return 1.7;
}

// Multiplies every stored point, control points included, whatever the element kind, so the shape
// keeps its proportions about the origin.
Path scaled(const Path& in, double k) {
    Path out = in;
    for (auto& e : out.elements) {
        e.to = {e.to.x * k, e.to.y * k};
        e.c1 = {e.c1.x * k, e.c1.y * k};
        e.c2 = {e.c2.x * k, e.c2.y * k};
    }
    return out;
}

class SymbolNode final : public Node {
public:
    SymbolNode(const Glyph* glyph, double size, Weight weight) : glyph_(glyph), size_(size), weight_(weight) {}
    // The proposal is ignored: size 10 always asks for a 12 by 12 box.
    Size sizeThatFits(Box&, Proposal) const override { return {size_ * kBoxPerPoint, size_ * kBoxPerPoint}; }
    // The baseline sits at 84% of the height, 10.08 for a 12-point box.
    std::optional<double> firstBaseline(Box&, Size size) const override { return size.height * 0.84; }
    void paint(const Box& box, Painter& painter, const PaintContext&) const override {
        // Scale by the shorter side so the 24-unit grid fits inside a non-square box: 12 by 20
        // gives k = 0.5.
        const double k = std::min(box.size.width, box.size.height) / kGrid;
        const Color c = box.env.foreground;
        if (!glyph_->stroke.empty()) {
            painter.stroke(scaled(glyph_->stroke, k), c, {lineWidth(weight_) * k, LineCap::Round, LineJoin::Round});
        }
        if (!glyph_->fill.empty()) painter.fill(scaled(glyph_->fill, k), c);
    }
    // Compares the glyph by address, one map entry per name, plus the weight and the foreground
    // colour; size_ is not compared.
    bool paintsLike(const Node& before, const Box& box, const Box& was) const override {
        const auto* o = dynamic_cast<const SymbolNode*>(&before);
        return o && o->glyph_ == glyph_ && o->weight_ == weight_ && box.env.foreground == was.env.foreground;
    }

private:
    const Glyph* glyph_;
    double size_;
    Weight weight_;
};

}  // namespace

bool hasSymbol(const std::string& name) {
    return glyphs().count(name) > 0;
}

View Symbol(std::string name, double size, Weight weight) {
    auto it = glyphs().find(name);
    // An unknown name gives an empty view, which a stack skips entirely; hasSymbol lets a caller
    // check first.
    if (it == glyphs().end()) return {};
    return View(std::make_shared<SymbolNode>(&it->second, size, weight));
}

}  // namespace velbrin::view
