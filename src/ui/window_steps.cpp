/*
 * Draws numbered progress rows: StepBar for any number of steps and PhaseBar for exactly three.
 * phaseOf compares each step n, counted from 1, with the current step now. marker, nameInk and
 * saidOf use that phase to pick the circle, the name colour and the spoken state. Markers are
 * hidden from screen readers, and the names carry the state words. Connectors between steps take
 * up the spare width.
 */
#include "ui/window_widgets.h"
#include "view/accessible.h"
#include "view/text.h"

namespace velbrin::ui {

using view::Alignment;
using view::Frame;
using view::HAlign;
using view::HStack;
using view::Text;
using view::VAlign;
using view::VStack;
using view::Weight;

namespace {

enum class Phase { done, current, toCome };

// With now 2, step 1 is done, step 2 is current and step 3 is still to come. A now of 0 leaves
// every step to come, and a now past the last step marks all of them done.
Phase phaseOf(int n, int now) {
    return n < now ? Phase::done : n == now ? Phase::current : Phase::toCome;
}

// The marker in words: a screen reader hears it with the step's name instead.
view::Accessible saidOf(int n, int now) {
    switch (phaseOf(n, now)) {
        case Phase::done:
            return {.description = "已完成"};
        case Phase::current:
            return {.description = "进行中"};
        case Phase::toCome:
            break;
    }
    return {.description = "未开始"};
}
// Hides the markers from screen readers; their state is spoken with each name.
const view::Accessible kUnread{.hidden = true};

// Side of each marker circle. The connector's outer frame uses the same value, so the line sits at
// the height of the markers' centres.
constexpr double kMarker = 18;

// A done step shows a tick on okInk. The current step shows its number on ink, and a step to come
// shows its number in ink3 inside a 1.5-point ring.
View marker(int n, int now) {
    switch (phaseOf(n, now)) {
        case Phase::done:
            return Text("✓")
                .font(11, Weight::Medium)
                .color(white)
                .frame(kMarker, kMarker)
                .background(view::Circle().fill(okInk));
        case Phase::current:
            return Text(std::to_string(n))
                .font(11, Weight::Medium)
                .color(white)
                .frame(kMarker, kMarker)
                .background(view::Circle().fill(ink));
        case Phase::toCome:
            break;
    }
    return Text(std::to_string(n))
        .font(11, Weight::Medium)
        .color(ink3)
        .frame(kMarker, kMarker)
        .background(view::Circle().strokeBorder(ink3, 1.5));
}

Color nameInk(int n, int now) {
    switch (phaseOf(n, now)) {
        case Phase::done:
            return ink2;
        case Phase::current:
            return ink;
        case Phase::toCome:
            break;
    }
    return ink3;
}

// A hairline that takes the free width, kept level with the markers.
View connector(double minWidth, double margin) {
    // minWidth keeps a short line visible when space is tight, and margin leaves a gap on each
    // side between the line and its neighbouring steps.
    return view::Rectangle()
        .fill(ink.opacity(0.14))
        .frame(Frame{.minWidth = minWidth, .maxWidth = view::kInfinity, .height = 1})
        .padding(view::Edge::Horizontal, margin)
        .frame(Frame{.height = kMarker});
}

View name(const std::string& text, int n, int now) {
    // A single line at fixed size keeps the name whole, so the connectors shrink instead of the
    // names.
    return Text(text).font(12, Weight::Medium).color(nameInk(n, now)).lineLimit(1).fixedSize();
}

}  // namespace

View StepBar(int now, const std::vector<std::string>& names) {
    std::vector<View> row;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // n counts from 1 to match now.
        const int n = static_cast<int>(i) + 1;
        row.push_back(HStack(VAlign::Center, 7,
                             {marker(n, now).modifier(kUnread), name(names[i], n, now).modifier(saidOf(n, now))})
                          .fixedSize());
        // A connector goes only between steps, so n steps get n-1 connectors.
        if (i + 1 < names.size()) row.push_back(connector(8, 6));
    }
    return HStack(VAlign::Center, 0, std::move(row));
}

View PhaseBar(int now, const std::vector<std::string>& names, const std::vector<std::string>& wh) {
    std::vector<View> row;
    // There are always three columns. A missing name or subtitle becomes an empty string, and
    // entries beyond the third are ignored.
    for (int i = 0; i < 3; ++i) {
        const int n = i + 1;
        const std::string title = i < static_cast<int>(names.size()) ? names[i] : std::string();
        const std::string sub = i < static_cast<int>(wh.size()) ? wh[i] : std::string();
        View column = VStack(
            HAlign::Leading, 1,
            {name(title, n, now).modifier(saidOf(n, now)), Text(sub).font(11).color(ink3).lineLimit(1).fixedSize()});
        // Top alignment keeps the marker level with the name, and the subtitle hangs below it.
        row.push_back(HStack(VAlign::Top, 7, {marker(n, now).modifier(kUnread), column}).fixedSize());
        if (i < 2) row.push_back(connector(12, 10));
    }
    return HStack(VAlign::Top, 0, std::move(row));
}

}  // namespace velbrin::ui
