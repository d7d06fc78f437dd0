/*
 * Builds the toast card from OSUpgradeToast::lines at a given moment, with a glyph, two text
 * lines, and either a countdown or a spinner. A periodic wrapper rebuilds it each second with the
 * current time.
 */
#include "update/os_upgrade_toast_view.h"

#include "ui/asset.h"
#include "ui/palette.h"
#include "update/os_upgrade_toast.h"
#include "view/controls.h"
#include "view/image.h"
#include "view/text.h"

namespace velbrin::update {

using namespace view;

namespace {

constexpr Color kCountdownInk = Color::hex(0xB45309);

View glyph() {
    // The bundled symbol is preferred, and the system symbol is used when it is absent; both are
    // framed 28 by 28, so the layout stays the same either way.
    if (ImageRef symbol = ui::Asset::symbol()) return Image(symbol, {.tint = ui::ink}).frame(28, 28);
    return Symbol("desktopcomputer", 22).foreground(ui::ink).frame(28, 28);
}

}  // namespace

View OSUpgradeToastContent(const OSUpgrade& upgrade, async::WallTime now) {
    const OSUpgradeToast::Lines lines = OSUpgradeToast::lines(upgrade, now);
    View texts = VStack(HAlign::Leading, 2,
                        {Text(lines.title).font(13, Weight::Semibold).color(ui::ink),
                         Text(lines.detail).font(11.5).color(ui::ink2).lineSpacing(2)});
    // The countdown text is computed from the same `now` as the title lines, so the two always
    // agree about whether the deadline has passed.
    View trailing =
        lines.countdown
            ? View(Text(upgrade.countdown(now)).font(18, Weight::Bold, Design::Monospaced).color(kCountdownInk))
            : Spinner(SpinnerSize::Small);
    return HStack(VAlign::Center, 12, {glyph(), texts, Spacer(), trailing})
        .padding({12, 14, 12, 14})
        .frame({.width = kToastWidth})
        .background(ZStack({RoundedRectangle(16).fill(kWhite.opacity(0.96)),
                            RoundedRectangle(16).strokeBorder(kBlack.opacity(0.08), 1)}));
}

View OSUpgradeToastView(const OSUpgrade& upgrade) {
    // The upgrade is captured by reference, so it must outlive the returned view.
    return Periodic(1, [&upgrade](async::WallTime now) { return OSUpgradeToastContent(upgrade, now); });
}

}  // namespace velbrin::update
