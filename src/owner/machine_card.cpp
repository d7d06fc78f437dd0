/*
 * Lays out the Mac picture, a title column and a trailing view in one row on a card, and supplies
 * a line shape for dividers.
 */
#include "owner/machine_card.h"

#include "ui/asset.h"
#include "ui/kit.h"
#include "view/accessible.h"
#include "view/image.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

View MachineCard(std::string subtitle, const View& title, const View& trailing) {
    const ImageRef picture = Asset::macMini();
    // The spec line stays on a single line, shrinking its text to as little as 85% to fit.
    View spec = Text(std::move(subtitle)).font(11.5).tracking(-0.2).color(ink2).lineLimit(1).minimumScaleFactor(0.85);
    View column =
        VStack(HAlign::Leading, 4, {title, spec}).frame({.maxWidth = kInfinity, .alignment = Alignment::leading});
    View row = HStack(
        VAlign::Center, 12,
        {picture ? Image(picture).frame(74, 56).modifier(Accessible{.role = AccessibleRole::Image, .name = "Mac mini"})
                 : View(),
         column, trailing});
    return card(row.padding({10, 6, 10, 14}), rmSky, 16);
}

Shape Line() {
    return Shape::custom([](const Rect& r) {
        Path p;
        p.moveTo({r.minX(), r.midY()});
        p.lineTo({r.maxX(), r.midY()});
        return p;
    });
}

}  // namespace velbrin::owner
