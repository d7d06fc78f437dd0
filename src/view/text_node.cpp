/*
 * Gives a text node its place in layout. resolve combines each run's style with the text's style
 * and the box's environment, shapes the runs, and keeps the result and the paragraph style in the
 * box's state. Sizing, baseline queries and placing then lay the text out at a width through a
 * small per-box cache of frames. place keeps the frame for the final width, which painting and
 * visibleText read, so resolve must run before the other calls and place before paint.
 */
#include <cmath>

#include "view/nodes.h"
#include "view/painter.h"
#include "view/text_frame.h"

namespace velbrin::view {

namespace {

// `frames` holds at most eight layouts, keyed by the width they were laid out at; lookups do not
// reorder them, so the earliest added goes first.
struct TextState final : BoxState {
    std::shared_ptr<const ShapedText> shaped;
    ParagraphStyle paragraph;
    std::vector<std::pair<std::optional<double>, TextFrame>> frames;  // by proposed width
    TextFrame placed;

    const TextFrame& frameFor(std::optional<double> width) {
        for (const auto& [w, f] : frames) {
            if (w == width) return f;
        }
        // A width the text itself reported for a wider proposal breaks the
        // same way as that proposal did: reuse it rather than re-fit.
        if (width && std::isfinite(*width)) {
            for (const auto& [w, f] : frames) {
                // E.g. a proposal of 300 that reported a width of 212.4 is reused for a later
                // proposal of 212.4.
                if (w && *w >= *width && std::abs(f.size.width - *width) < 0.01) return f;
            }
        }
        if (frames.size() >= 8) frames.erase(frames.begin());
        frames.emplace_back(width, layoutText(shaped, width, paragraph));
        return frames.back().second;
    }
};

ResolvedStyle resolveStyle(const RunStyle& s, const ViewEnv& env) {
    ResolvedStyle r;
    r.size = s.size.value_or(env.font.size);
    r.weight = s.weight.value_or(env.font.weight);
    r.design = s.design.value_or(env.font.design);
    r.color = s.color.value_or(env.foreground);
    r.tracking = s.tracking.value_or(0);
    r.underline = s.underline.value_or(env.underline);
    // An explicit underline colour wins; a run that sets underline itself, to either value, takes
    // its own text colour; otherwise the environment's underline colour, else the text colour.
    r.underlineColor =
        s.underlineColor ? *s.underlineColor : (s.underline ? r.color : env.underlineColor.value_or(r.color));
    return r;
}

}  // namespace

void TextNode::resolve(Box& box, Resolver&) const {
    auto state = std::make_unique<TextState>();
    std::vector<ResolvedRun> runs;
    runs.reserve(text_.runs().size());
    for (const auto& run : text_.runs()) {
        runs.push_back({run.text, resolveStyle(run.style.over(text_.style()), box.env)});
    }
    state->shaped = shapeText(runs);
    state->paragraph = text_.paragraph();
    box.state = std::move(state);
}

Size TextNode::sizeThatFits(Box& box, Proposal p) const {
    return box.stateAs<TextState>()->frameFor(p.width).size;
}

void TextNode::place(Box& box) const {
    auto* s = box.stateAs<TextState>();
    s->placed = s->frameFor(box.size.width);
}

std::optional<double> TextNode::firstBaseline(Box& box, Size size) const {
    return box.stateAs<TextState>()->frameFor(size.width).firstBaseline();
}

std::vector<ResolvedStyle> TextNode::styles(const Box& box) {
    return textStyles(*box.stateAs<TextState>()->shaped);
}

std::string TextNode::visibleText(const Box& box) {
    return box.stateAs<TextState>()->placed.visibleText();
}

// False for a node of another type; otherwise the same runs, styles, paragraph and environment
// paint the same.
bool TextNode::paintsLike(const Node& before, const Box& box, const Box& was) const {
    const auto* o = dynamic_cast<const TextNode*>(&before);
    return o && o->text_.runs() == text_.runs() && o->text_.style() == text_.style() &&
           o->text_.paragraph() == text_.paragraph() && box.env == was.env;
}

void TextNode::paint(const Box& box, Painter& painter, const PaintContext&) const {
    painter.drawText(box.stateAs<TextState>()->placed);
}

}  // namespace velbrin::view
