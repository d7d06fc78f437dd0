// The backups found on the tenant's disk, with erasing rows and the erase confirmation.

#include <algorithm>

#include "tenant/fmt.h"
#include "tenant/tenant_model.h"
#include "ui/kit.h"
#include "ui/window_widgets.h"
#include "update/os_upgrade.h"
#include "view/accessible.h"
#include "view/text.h"
#include "windows/backup_screens.h"
#include "windows/mac_mini_icon.h"

namespace velbrin::windows {

namespace {

using namespace ui;
using tenant::BackupItem;
using tenant::Fmt;
using view::HAlign;
using view::HStack;
using view::Text;
using view::VAlign;
using view::VStack;

// Spaces inside one detail become non-breaking, so only the separators wrap.
std::string nonBreaking(std::string s) {
    std::string out;
    // Only the ASCII space byte is replaced, by the two-byte UTF-8 no-break space. Every other
    // byte, including the bytes of Chinese characters, is copied unchanged.
    for (char c : s) out += c == ' ' ? std::string("\u00A0") : std::string(1, c);
    return out;
}

// Builds time, then size, then macOS version, leaving out size and version when unknown. The inner
// spaces of each part become non-breaking, so a narrow row can wrap only at the " · " joins.
std::string detailLine(const BackupItem& item) {
    std::string line = nonBreaking(Fmt::backupTime(item.latest));
    if (item.sizeBytes) line += " · " + nonBreaking(Fmt::bytes(*item.sizeBytes));
    if (item.osVersion) line += " · " + nonBreaking("macOS " + update::shortOS(*item.osVersion));
    return line;
}

// Done over total, a total below 2 counting as 1 and a missing done as 0.
double eraseFraction(const tenant::AgentStatus::Deleting& d) {
    // For example, done 3 of 10 gives 0.3. A total of 0, 1 or none divides by 1, so done 1 gives
    // 1.0, and done 12 of 10 clamps to 1.0.
    const std::int64_t total = d.total.value_or(1);
    const double of = total < 2 ? 1.0 : static_cast<double>(total);
    return std::clamp(static_cast<double>(d.done.value_or(0)) / of, 0.0, 1.0);
}

View row(const BackupScreen& s, const BackupItem& item) {
    BackupFlow& flow = s.flow();
    const auto deleting = s.bk ? s.bk->deleting : std::nullopt;
    // A row is being erased when the agent's deleting record names its serial. While any erase
    // runs, the erase links of all other rows are disabled and dimmed.
    const bool erasing = deleting && deleting->serial == item.serial;
    const bool anyErase = deleting.has_value();
    const double dim = erasing ? 0.45 : 1.0;

    std::vector<View> texts = {
        Text(item.shortName() + (item.current ? "（这台 Mac）" : "")).font(12, view::Weight::Medium).color(ink),
        Text(detailLine(item)).font(11.5).color(ink3)};
    std::vector<View> column = {VStack(HAlign::Leading, 2, std::move(texts)).opacity(dim)};
    // The percent is truncated, so 0.999 shows "99%" and "100%" appears only at a full fraction.
    const std::string erasingText =
        erasing ? "正在抹除 " + std::to_string(static_cast<int>(eraseFraction(*deleting) * 100)) + "%" : "";
    if (erasing)
        column.push_back(BkBar(eraseFraction(*deleting))
                             .modifier(view::Accessible{.name = erasingText})  // read as what it shows beside it
                             .padding(view::Edge::Top, 4)
                             .frame(view::Frame{.maxWidth = view::kInfinity}));
    // A failed erase shows its message only under the row whose serial it names.
    if (flow.delFail() && flow.delFail()->serial == item.serial) {
        column.push_back(Text(flow.delFail()->msg).font(12).color(badInk));
    }

    // The current Mac's own row gets no erase link. A row being erased shows a spinner and the
    // percent instead.
    View action;
    if (erasing) {
        action = HStack(VAlign::Center, 5,
                        {view::Spinner(view::SpinnerSize::Mini).frame(11, 11), Text(erasingText).font(12).color(ink3)})
                     .fixedSize();
    } else if (!item.current) {
        // The serial is copied so the action keeps no reference into the model's backup list.
        const std::string serial = item.serial;
        action = UnderlineLink("抹除", [&flow, serial] { flow.setConfirmDel(serial); })
                     .modifier(view::Accessible{.description = item.shortName()})  // which backup it erases
                     .disabled(anyErase)
                     .opacity(anyErase ? 0.4 : 1.0);
    }
    return HStack(VAlign::Top, 10,
                  {MacMiniIcon(ink3).opacity(dim),
                   VStack(HAlign::Leading, 4, std::move(column))
                       .frame(view::Frame{.maxWidth = view::kInfinity, .alignment = view::Alignment::leading}),
                   action})
        .padding(view::Edge::Vertical, 9)
        .id("backup-" + item.serial);
}

}  // namespace

// Lists the current Mac's backups first, then the rest in model order, with a hairline between
// rows but none before the first.
View backupList(const BackupScreen& s) {
    const auto& all = s.ctx.model.backups();
    std::vector<const BackupItem*> ordered;
    for (const auto& b : all)
        if (b.current) ordered.push_back(&b);
    for (const auto& b : all)
        if (!b.current) ordered.push_back(&b);

    std::vector<View> rows;
    for (const BackupItem* item : ordered) {
        if (!rows.empty()) rows.push_back(ui::Hairline(rmLine));
        rows.push_back(row(s, *item));
    }

    BackupFlow& flow = s.flow();
    View confirm;
    // The confirmation appears only while confirmDel names a serial that is still in the list. Its
    // confirm erases that copied serial and its cancel clears the request.
    if (const auto& serial = flow.confirmDel()) {
        auto it = std::find_if(all.begin(), all.end(), [&](const BackupItem& b) { return b.serial == *serial; });
        if (it != all.end()) {
            const std::string target = *serial;
            confirm = Confirm(
                "抹除「" + it->computerName + "」的备份？", "盘上这份备份会被删掉，不能恢复，以后也不能再从它迁移。",
                "抹除", [&flow] { flow.setConfirmDel(std::nullopt); }, [&flow, target] { flow.deleteBackup(target); });
        }
    }
    return VStack(
        HAlign::Leading, 10,
        {DtCard{.title = "盘上的换机备份", .keyWidth = 56, .extra = VStack(HAlign::Leading, 0, std::move(rows))},
         confirm});
}

}  // namespace velbrin::windows
