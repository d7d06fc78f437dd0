#include <chrono>
#include <cmath>

#include "owner/bind_page.h"
#include "ui/kit.h"
#include "view/controls.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

constexpr double kDotStep = 0.4;  // seconds per phase

View dots(int phase) {
    std::vector<View> row;
    for (int i = 0; i < 3; ++i) row.push_back(Circle().fill(i == phase ? ink : ink3.opacity(0.5)).frame(7, 7));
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
    // The dots step on wall-clock time; the host rebuilds them only while shown.
    View moving = Periodic(kDotStep, [](async::WallTime now) {
        const double t = std::chrono::duration<double>(now.time_since_epoch()).count();
        return dots(static_cast<int>(std::fmod(std::floor(t / kDotStep), 3.0)));
    });
    return VStack(HAlign::Center, 12, {phone(), moving}).frame(156, 156);
}

}  // namespace velbrin::owner
