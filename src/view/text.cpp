/*
 * Builds styled text as values: each setter copies the Text and changes one field of its text-wide
 * style or paragraph style, leaving the original as it was. Joining pushes each side's text-wide
 * style down into its own runs, and asView wraps a copy in a text node.
 */
#include "view/text.h"

#include "view/nodes.h"

namespace velbrin::view {

// Fields this style sets win and only unset ones take base's value, so a run saying red over a
// base saying blue stays red.
RunStyle RunStyle::over(const RunStyle& base) const {
    RunStyle r = *this;
    if (!r.size) r.size = base.size;
    if (!r.weight) r.weight = base.weight;
    if (!r.design) r.design = base.design;
    if (!r.color) r.color = base.color;
    if (!r.tracking) r.tracking = base.tracking;
    if (!r.underline) r.underline = base.underline;
    if (!r.underlineColor) r.underlineColor = base.underlineColor;
    return r;
}

Text::Text(std::string text) {
    // A new text is one run with an empty style, so all of its look comes from style_ and the
    // environment.
    runs_.push_back({std::move(text), {}});
}

Text Text::size(double points) const {
    Text t = *this;
    t.style_.size = points;
    return t;
}

Text Text::weight(Weight w) const {
    Text t = *this;
    t.style_.weight = w;
    return t;
}

Text Text::font(double points, Weight w, Design d) const {
    Text t = *this;
    t.style_.size = points;
    t.style_.weight = w;
    t.style_.design = d;
    return t;
}

Text Text::monospaced() const {
    Text t = *this;
    t.style_.design = Design::Monospaced;
    return t;
}

Text Text::color(Color c) const {
    Text t = *this;
    t.style_.color = c;
    return t;
}

Text Text::tracking(double points) const {
    Text t = *this;
    t.style_.tracking = points;
    return t;
}

Text Text::underline(bool on, std::optional<Color> color) const {
    Text t = *this;
    t.style_.underline = on;
    // Passing no colour clears any earlier underline colour rather than keeping it.
    t.style_.underlineColor = color;
    return t;
}

Text Text::lineSpacing(double points) const {
    Text t = *this;
    t.paragraph_.lineSpacing = points;
    return t;
}

Text Text::lineLimit(int lines) const {
    Text t = *this;
    // Zero or negative limits become one line.
    t.paragraph_.lineLimit = std::max(1, lines);
    return t;
}

Text Text::minimumScaleFactor(double factor) const {
    Text t = *this;
    // A factor of 1.5 becomes 1, meaning no shrinking, and 0 becomes 0.01.
    t.paragraph_.minimumScaleFactor = std::clamp(factor, 0.01, 1.0);
    return t;
}

Text Text::multilineAlignment(TextAlign a) const {
    Text t = *this;
    t.paragraph_.alignment = a;
    return t;
}

Text operator+(const Text& a, const Text& b) {
    // Each side's own style sinks into its runs, so a later setter on the
    // joined text styles only what neither side said.
    Text out = a;
    for (auto& r : out.runs_) r.style = r.style.over(a.style_);
    // The joined text keeps a's paragraph style; b's is dropped.
    out.style_ = {};
    for (const auto& r : b.runs_) out.runs_.push_back({r.text, r.style.over(b.style_)});
    return out;
}

std::string Text::plain() const {
    std::string s;
    for (const auto& r : runs_) s += r.text;
    return s;
}

View Text::asView() const {
    return View(std::make_shared<TextNode>(*this));
}

}  // namespace velbrin::view
