/*
 * Builds the host-type card: one radio row per entry of kAllOwnerTypes, a next button and, after
 * signing, a way back. Tapping a row writes pickType. The next button spawns chooseType, which
 * sends that pick to the server and, on success, records the type and moves the setup to the
 * conditions step.
 */
#include "async/spawn.h"
#include "owner/add_host_page.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

View radioMark(bool selected) {
    return ZStack({Circle().fill(selected ? rmYellow : white), Circle().strokeBorder(ink, 1.5),
                   when(selected, Circle().fill(ink).frame(8, 8))})
        .frame(20, 20);
}

View typeRow(AppState& s, OwnerType t) {
    // Only the managed type can be picked. Other rows are disabled, dimmed to 0.45 opacity and
    // badged, and a pickType naming one of them shows no row as selected.
    const bool available = t == OwnerType::managed;
    const bool selected = available && s.pickType() == t;
    View badge =
        Text("暂未开放").font(11, Weight::Semibold).padding({1, 6, 1, 6}).background(Capsule().fill(hex(0xE9E5DC)));
    View titleLine = HStack(VAlign::Center, 6, {Text(title(t)).font(12, Weight::Medium), when(!available, badge)});
    View texts = VStack(HAlign::Leading, 0, {titleLine, Text(summary(t)).font(11.5).color(ink2)});
    View content = HStack(VAlign::Center, 10, {radioMark(selected), texts, Spacer()})
                       .padding({7, 8, 7, 8})
                       .background(selected ? RoundedRectangle(10).fill(hex(0xF4F4F2)) : View());
    View row = Button(
                   content, [&s, t] { s.setPickType(t); }, PlainButtonStyle())
                   .disabled(!available)
                   .modifier(Accessible{.role = AccessibleRole::Radio, .checked = selected});
    return available ? row : row.opacity(0.45);
}

}  // namespace

View HostTypeCard(AppState& s) {
    std::vector<View> items{SectionLabel("选择主机类型")};
    for (OwnerType t : kAllOwnerTypes) items.push_back(typeRow(s, t).padding(Edge::Top, 4));
    // The spawned task is not awaited. The button stays disabled while setupBusy is set, which the
    // operation marks from the call until its task ends.
    items.push_back(Button(
                        NextLabel("下一步：检查这台 Mac"), [&s] { async::spawn(s.chooseType()); }, PrimaryButtonStyle())
                        .disabled(s.setupBusy())
                        .padding(Edge::Top, 18));
    // The way back to the agreement step appears only when the agreement was signed in this
    // session.
    if (s.signedHere()) {
        items.push_back(Button(
                            "返回", [&s] { s.setSetupStep(SetupStep::sign); }, LineButtonStyle())
                            .padding(Edge::Top, 10));
    }
    return card(VStack(HAlign::Leading, 0, std::move(items))
                    .padding({13, 12, 13, 14})
                    .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}));
}

}  // namespace velbrin::owner
