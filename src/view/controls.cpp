/*
 * Builds the standard controls as view nodes. Each node's resolve reads the host's state (pressed
 * control, scroll offsets, current time) and builds its content or per-box state; sizeThatFits and
 * place lay it out, and paint draws from what they stored. Spinner and Periodic ask the resolver
 * for frames or a timed rebuild rather than keeping timers.
 */
#include "view/controls.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "view/nodes.h"
#include "view/painter.h"
#include "view/text.h"
#include "view/text_frame.h"

namespace velbrin::view {

// ---- buttons ----------------------------------------------------------------

ButtonStyle PlainButtonStyle() {
    return [](const View& label, ButtonState s) { return s.pressed ? label.opacity(0.6) : label; };
}

void ButtonNode::resolve(Box& box, Resolver& r) const {
    // Pressed only when the host's pressed id is this box and it is enabled; a disabled button
    // never draws pressed.
    const ButtonState state{box.env.enabled && r.host().pressed == box.id, box.env.enabled};
    View body = style_ ? style_(label_, state) : PlainButtonStyle()(label_, state);
    // The built body is held by the box because the child box added next refers into it.
    box.keep = body.shared();
    r.addChild(box, body, box.env);
}

void ButtonNode::place(Box& box) const {
    placeKid(box.kids[0], {0, 0, box.size.width, box.size.height}, Alignment::center);
}

View Button(const View& label, Action action, ButtonStyle style) {
    return View(std::make_shared<ButtonNode>(label, std::move(action), std::move(style), std::vector<MenuItem>{}));
}

View Button(std::string title, Action action, ButtonStyle style) {
    return Button(Text(std::move(title)), std::move(action), std::move(style));
}

View MenuButton(const View& label, std::vector<MenuItem> items, ButtonStyle style) {
    // A menu with nothing in it would open nothing; it still shows its label.
    if (items.empty()) items.push_back(MenuItem::separator());
    return View(std::make_shared<ButtonNode>(label, Action{}, std::move(style), std::move(items)));
}

// ---- check box ----------------------------------------------------------------

namespace {

// On: a dark filled square with a white check; off: a white square with a faint border; pressing
// darkens either.
View checkGlyph(bool on, ButtonState s) {
    constexpr double kSide = 14;
    const Color ink = Color::hex(0x111113);
    View box = on ? RoundedRectangle(4).fill(s.pressed ? kBlack : ink)
                  : ZStack({RoundedRectangle(4).fill(s.pressed ? Color::hex(0xEDEDED) : kWhite),
                            RoundedRectangle(4).strokeBorder(kBlack.opacity(0.28), 1)});
    if (on) {
        box = ZStack({box, Shape::custom(checkMarkPath).stroke(kWhite, {1.8, LineCap::Round, LineJoin::Round})});
    }
    return box.frame(kSide, kSide);
}

}  // namespace

View Checkbox(bool on, std::string label, std::function<void(bool)> onChange) {
    // The value is captured at build time, so the glyph changes only on a rebuild; disabled dims
    // the row to half.
    ButtonStyle style = [on](const View& l, ButtonState s) {
        View row = HStack(VAlign::Center, 6, {checkGlyph(on, s), l});
        return s.enabled ? row : row.opacity(0.5);
    };
    // The click only asks onChange for the opposite value; the caller must rebuild with it.
    // Without onChange a click does nothing.
    Action toggle = [on, onChange = std::move(onChange)] {
        if (onChange) onChange(!on);
    };
    auto node = std::make_shared<ButtonNode>(Text(std::move(label)), std::move(toggle), std::move(style),
                                             std::vector<MenuItem>{});
    node->checked = on;
    return View(std::move(node));
}

// ---- text editor ----------------------------------------------------------------

namespace {

// Per-box editor state: shaped text and paragraph come from resolve, placed from place, and paint
// reads placed, so paint needs place to have run.
struct EditorState final : BoxState {
    std::shared_ptr<const ShapedText> shaped;
    ParagraphStyle paragraph;
    TextFrame placed;
    bool placeholder = false;
};

}  // namespace

void TextEditorNode::resolve(Box& box, Resolver&) const {
    auto s = std::make_unique<EditorState>();
    s->placeholder = text.empty();
    ResolvedStyle style;
    style.size = box.env.font.size;
    style.weight = box.env.font.weight;
    style.design = box.env.font.design;
    style.color = s->placeholder ? placeholderColor : box.env.foreground;
    s->shaped = shapeText({{s->placeholder ? placeholder : text, style}});
    s->paragraph.lineSpacing = 2;
    box.state = std::move(s);
}

Size TextEditorNode::sizeThatFits(Box& box, Proposal p) const {
    const double width = p.width && std::isfinite(*p.width) ? *p.width : 240;
    auto* s = box.stateAs<EditorState>();
    const TextFrame f = layoutText(s->shaped, std::max(0.0, width - 2 * kEditorInsetX), s->paragraph);
    // Offered a height, the editor fills it (its text starts at the top);
    // asked for its ideal, it is as tall as its text.
    const double content = f.size.height + 2 * kEditorInsetY;
    // Text 40 tall with insets: offered 100 gives 100, offered 20 still gives 40.
    return {width, p.height && std::isfinite(*p.height) ? std::max(*p.height, content) : content};
}

void TextEditorNode::place(Box& box) const {
    auto* s = box.stateAs<EditorState>();
    // Laid out again at the width actually given, which may differ from any width it was measured
    // with.
    s->placed = layoutText(s->shaped, std::max(0.0, box.size.width - 2 * kEditorInsetX), s->paragraph);
}

void TextEditorNode::paint(const Box& box, Painter& painter, const PaintContext& pc) const {
    // When native editors are on, the native widget draws at this frame, so nothing is painted
    // here.
    if (pc.nativeEditors) return;
    painter.save();
    Path clip;
    // Clipped to the editor's bounds so overflowing lines stay inside; the text then starts at the
    // insets.
    clip.addRect({0, 0, box.size.width, box.size.height});
    painter.clip(clip);
    painter.translate(kEditorInsetX, kEditorInsetY);
    painter.drawText(box.stateAs<EditorState>()->placed);
    painter.restore();
}

View TextEditor(std::string text, std::string placeholder, std::function<void(std::string)> onChange,
                Color placeholderColor) {
    return View(std::make_shared<TextEditorNode>(std::move(text), std::move(placeholder), placeholderColor,
                                                 std::move(onChange)));
}

bool TextEditorNode::paintsLike(const Node& before, const Box& box, const Box& was) const {
    const auto* o = dynamic_cast<const TextEditorNode*>(&before);
    // onChange is not compared: a new callback alone does not count as a visual change.
    return o && o->text == text && o->placeholder == placeholder && o->placeholderColor == placeholderColor &&
           box.env == was.env;
}

// ---- spinner ----------------------------------------------------------------

bool SpinnerNode::paintsLike(const Node& before, const Box& box, const Box& was) const {
    // The turning itself is repainted by the host's frames, not by rebuilds.
    const auto* o = dynamic_cast<const SpinnerNode*>(&before);
    // The foreground matters only when no colour was given, but is compared either way.
    return o && o->diameter_ == diameter_ && o->color_ == color_ && box.env.foreground == was.env.foreground;
}

void SpinnerNode::resolve(Box&, Resolver& r) const {
    // Marking the resolver animating is what gets the host to send frames.
    r.animating = true;
}

Size SpinnerNode::sizeThatFits(Box&, Proposal) const {
    return {diameter_, diameter_};
}

void SpinnerNode::paint(const Box& box, Painter& painter, const PaintContext& pc) const {
    // Eight spokes; the bright one steps round about once a second.
    constexpr int kSpokes = 8;
    const Color c = color_.value_or(box.env.foreground);
    const double d = std::min(box.size.width, box.size.height);
    const double cx = box.size.width / 2, cy = box.size.height / 2;
    // At 1.3 seconds, floor(10.4) is 10 and 10 % 8 makes spoke 2 the brightest.
    const int lead = static_cast<int>(std::floor(pc.seconds * kSpokes)) % kSpokes;
    const StrokeStyle line{std::max(1.0, d * 0.11), LineCap::Round, LineJoin::Round};
    for (int i = 0; i < kSpokes; ++i) {
        const double a = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        const double inner = d * 0.24, outer = d * 0.45;
        Path p;
        p.moveTo({cx + inner * std::cos(a), cy + inner * std::sin(a)});
        p.lineTo({cx + outer * std::cos(a), cy + outer * std::sin(a)});
        // Steps behind the lead, kept non-negative: lead 2 and spoke 5 give -3, then 5, so opacity
        // 1 - 0.8 * 5 / 7, about 0.43; the oldest spoke is 0.2.
        const int age = ((lead - i) % kSpokes + kSpokes) % kSpokes;
        painter.stroke(p, c.opacity(1.0 - 0.8 * age / (kSpokes - 1)), line);
    }
}

View Spinner(SpinnerSize size, std::optional<Color> color) {
    return View(std::make_shared<SpinnerNode>(size == SpinnerSize::Small ? kSmallSpinner : kMiniSpinner, color));
}

// ---- periodic ----------------------------------------------------------------

namespace {

// Rebuilds its content on period boundaries measured from the anchor; periods below 0.05 seconds
// are raised to 0.05.
class PeriodicNode final : public WrapNode {
public:
    PeriodicNode(double seconds, std::function<View(async::WallTime)> build, async::WallTime anchor)
        : WrapNode(View()), seconds_(std::max(0.05, seconds)), build_(std::move(build)), anchor_(anchor) {}

    void resolve(Box& box, Resolver& r) const override {
        const async::WallTime now = r.host().now;
        View body = build_ ? build_(now) : View();
        box.keep = body.shared();
        r.addChild(box, body, box.env);
        const double t = std::chrono::duration<double>(now - anchor_).count();
        // fmod keeps the sign of t, so this folds it into 0…seconds: period 60 and now 90 s before
        // the anchor give -30, then 30, so the rebuild lands on the boundary.
        double into = std::fmod(t, seconds_);
        if (into < 0) into += seconds_;
        r.requestRebuild(seconds_ - into);
    }

private:
    double seconds_;
    std::function<View(async::WallTime)> build_;
    async::WallTime anchor_;
};

}  // namespace

View Periodic(double seconds, std::function<View(async::WallTime)> build, async::WallTime anchor) {
    return View(std::make_shared<PeriodicNode>(seconds, std::move(build), anchor));
}

// ---- scroll view ----------------------------------------------------------------

void ScrollNode::resolve(Box& box, Resolver& r) const {
    auto s = std::make_unique<ScrollState>();
    // The remembered offset is keyed by box id; a new scroll view starts at 0.
    auto it = r.host().scrollOffsets.find(box.id);
    if (it != r.host().scrollOffsets.end()) s->offset = it->second;
    box.state = std::move(s);
    r.addChild(box, content_, box.env);
}

Size ScrollNode::sizeThatFits(Box& box, Proposal p) const {
    // Content is measured at the offered width with unlimited height, so it can grow past the
    // view.
    const Size content = box.kids[0].measure({p.width, std::nullopt});
    const double w = p.width && std::isfinite(*p.width) ? *p.width : content.width;
    const double h = p.height && std::isfinite(*p.height) ? *p.height : content.height;
    return {w, h};
}

void ScrollNode::place(Box& box) const {
    Box& kid = box.kids[0];
    const Size content = kid.measure({box.size.width, std::nullopt});
    auto* s = box.stateAs<ScrollState>();
    // Content 500 tall in a 200 view gives maxOffset 300, and a stored 400 is clamped to 300;
    // content shorter than the view cannot scroll.
    s->maxOffset = std::max(0.0, content.height - box.size.height);
    s->offset = std::clamp(s->offset, 0.0, s->maxOffset);
    // Shifted up by the offset and laid out at its full height; the clip in paint hides the rest.
    kid.origin = {0, -s->offset};
    kid.layout(content);
}

void ScrollNode::paint(const Box& box, Painter& painter, const PaintContext& pc) const {
    painter.save();
    Path clip;
    clip.addRect({0, 0, box.size.width, box.size.height});
    painter.clip(clip);
    box.kids[0].paint(painter, pc);
    painter.restore();
}

View ScrollView(View content) {
    return View(std::make_shared<ScrollNode>(std::move(content)));
}

}  // namespace velbrin::view
