#include <cmath>

#include "owner/bind_page.h"
#include "ui/kit.h"
#include "view/animation.h"
#include "view/controls.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

constexpr double kDotStep = 0.4;  // seconds per phase, and per change of colour
// Frames enough for the change to read as smooth on a 7-point dot.
constexpr double kDotFrame = 1.0 / 30;

// The three dots at a moment: the phase steps 0, 1, 2 every 0.4 seconds, and
// each step eases in and out over its 0.4 seconds, the new phase's dot
// darkening to `ink` while the last one's fades back.
View dots(double seconds) {
    const Color on = ink, off = ink3.opacity(0.5);
    const double steps = std::floor(seconds / kDotStep);
    const int phase = static_cast<int>(std::fmod(steps, 3.0));
    const int last = (phase + 2) % 3;
    const double e = easeInOut(seconds / kDotStep - steps);
    std::vector<View> row;
    for (int i = 0; i < 3; ++i) {
        const Color c = i == phase ? mix(off, on, e) : i == last ? mix(on, off, e) : off;
        row.push_back(Circle().fill(c).frame(7, 7));
    }
    return HStack(VAlign::Center, 6, std::move(row));
}

View phone() {
    return ZStack({RoundedRectangle(9).fill(white), RoundedRectangle(9).strokeBorder(rmLine, 1),
                   Capsule().fill(ink).frame(14, 4).offset(0, -26),
                   CheckMark().stroke(ink, {3, LineCap::Round, LineJoin::Round}).frame(18, 18).offset(0, 4)})
        .frame(46, 74);
}

}  // namespace

View WaitingPhone() {
    // Only the dots move, on the host's animation clock, and only while they are seen.
    return VStack(HAlign::Center, 12, {phone(), Animation(kDotFrame, dots)}).frame(156, 156);
}

}  // namespace velbrin::owner
