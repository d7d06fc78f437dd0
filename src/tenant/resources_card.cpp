/*
 * Renders a Resources sample as a card of three labelled bars with percentage figures.
 * ResourceShares turns raw bytes into the fractions that both the bars and the figures use.
 */
#include "tenant/resources_card.h"

#include <cstdio>

#include "ui/panel_card.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;
using namespace ui;

ResourceShares ResourceShares::of(const Resources& r) {
    // CPU is already a share and passes through; memory and disk divide used by total, guarded
    // only against a zero total.
    return {r.cpu, r.memTotal == 0 ? 0 : r.memUsed / r.memTotal, r.diskTotal == 0 ? 0 : r.diskUsed / r.diskTotal};
}

std::string percentText(double fraction) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f%%", fraction * 100);
    return buf;
}

namespace {

View shareRow(const std::string& label, double fraction) {
    // Fixed widths for the label and figure columns keep the three bars aligned and of equal
    // length.
    return HStack(VAlign::Center, 9,
                  {Text(label).font(12).color(ink2).frame({.width = 30, .alignment = Alignment::leading}),
                   ThinBar(fraction, rmText, ink.opacity(0.08), 4),
                   Text(percentText(fraction))
                       .font(12, Weight::Medium)
                       .color(ink)
                       .lineLimit(1)
                       .frame({.width = 36, .alignment = Alignment::trailing})});
}

}  // namespace

View resourcesCard(const Resources& r, const std::string& spec) {
    const ResourceShares shares = ResourceShares::of(r);
    return PanelCard(
        white, {CardTop("本机资源", Text(spec).font(11.5).color(ink3).lineLimit(1)),
                VStack(HAlign::Leading, 6,
                       {shareRow("CPU", shares.cpu), shareRow("内存", shares.memory), shareRow("硬盘", shares.disk)})
                    .padding(Edge::Top, 10)});
}

}  // namespace velbrin::tenant
