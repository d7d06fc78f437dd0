// The guided sequence that turns the migration backup on.

#include <cstdint>

#include "tenant/fmt.h"
#include "tenant/tenant_model.h"
#include "ui/window_widgets.h"
#include "view/text.h"
#include "windows/backup_screens.h"

namespace velbrin::windows {

namespace {

using namespace ui;
using tenant::Fmt;
using view::HAlign;
using view::HStack;
using view::Text;
using view::VAlign;
using view::VStack;
using EnStep = BackupFlow::EnStep;
using Kind = StBlock::Kind;

// Maps the enable step to its place in the four-stage bar. nodisk and nolocal fall through to 1,
// the initialising stage, as would any value outside the enum.
int stepNumber(EnStep en) {
    switch (en) {
        case EnStep::space:
            return 2;
        case EnStep::check:
            return 3;
        case EnStep::first:
            return 4;
        case EnStep::nodisk:
        case EnStep::nolocal:
            break;
    }
    return 1;
}

// Puts the title, 13pt medium in ink, in front of the given views and stacks them leading-aligned
// with 8 points between.
View heading(std::string title, std::vector<View> below) {
    below.insert(below.begin(), Text(std::move(title)).font(13, view::Weight::Medium).color(ink));
    return VStack(HAlign::Leading, 8, std::move(below));
}

View noDisk(const BackupScreen& s) {
    // The link's action captures its own copy of the web callback, not the screen it came from.
    auto web = s.web;
    return heading("先共享一块盘",
                   {Lead("在你的电脑上用 velbrin local 把 U 盘或移动硬盘挂过来，挂好了这里自动往下走。"),
                    UnderlineLink("怎么用 ↗", [web] { web("/help/local"); })});
}

View noLocal(const BackupScreen& s) {
    // localWhy holds the agent's code as stored by BackupFlow. local_format and local_encrypt get
    // their own text, and any other code reads as file sharing not yet on.
    const std::string& why = s.flow().localWhy();
    std::string reason;
    if (why == "local_format") {
        // With no format reported for the mounted disk, the text names exFAT.
        const auto format = s.lm && s.lm->disk && s.lm->disk->format ? *s.lm->disk->format : std::string("exFAT");
        reason = "「" + s.disk + "」是 " + format + "，要抹成 Mac 格式并加密。";
    } else if (why == "local_encrypt") {
        reason = "「" + s.disk + "」还没加密。";
    } else {
        reason = "「" + s.disk + "」还没打开文件共享。";
    }
    return heading(
        "先在你的电脑上初始化",
        {Lead(reason + "在 velbrin local 的「换机备份」窗口里点「换机备份初始化」。"), Lead("做完这里自动往下走。")});
}

// Free space against what a backup needs: the block, the card, and whether the start button may go.
struct SpaceCheck {
    // used is this Mac's disk usage. need is the agent's figure when positive, else 1.3 times
    // used. free stays empty when no source reports it.
    std::int64_t used = 0;
    std::int64_t need = 0;
    std::optional<std::int64_t> free;
    // An unknown free never counts as short, so the start button is not held back for lack of a
    // figure.
    [[nodiscard]] bool shortOfSpace() const { return free && *free < need; }
};

SpaceCheck spaceCheck(const BackupScreen& s) {
    SpaceCheck c;
    c.used = static_cast<std::int64_t>(s.ctx.model.res().diskUsed);
    // Example: with no positive needBytes from the agent, 100 GB used gives a need of 130 GB, the
    // margin the card's footnote speaks of.
    c.need = s.bk && s.bk->needBytes && *s.bk->needBytes > 0
                 ? *s.bk->needBytes
                 : static_cast<std::int64_t>(static_cast<double>(c.used) * 1.3);
    // The backup status's free bytes come first; otherwise free is total minus used from the
    // mounted disk's report.
    if (s.bk && s.bk->freeBytes) {
        c.free = *s.bk->freeBytes;
    } else if (s.lm && s.lm->disk && s.lm->disk->totalBytes && s.lm->disk->usedBytes) {
        c.free = *s.lm->disk->totalBytes - *s.lm->disk->usedBytes;
    }
    return c;
}

View space(const BackupScreen& s) {
    BackupFlow& flow = s.flow();
    const SpaceCheck c = spaceCheck(s);
    View block;
    // With free unknown, the block stays the empty view, which the stack skips, and the card shows
    // a dash instead.
    if (c.free) {
        block = c.shortOfSpace() ? View(StBlock{Kind::warn, "「" + s.disk + "」空间不够",
                                                "换一块大一点的盘，或者在你的电脑上清出空间。"})
                                 : View(StBlock{Kind::ok, "「" + s.disk + "」空间够用"});
    }
    DtCard card{.rows = {{"这台 Mac", "已用 " + Fmt::bytes(c.used)},
                         {"备份要留", "约 " + Fmt::bytes(c.need)},
                         {"盘里可用", c.free ? Fmt::bytes(*c.free) : "—", !c.free}},
                .keyWidth = 56,
                .extra = Fine("要比备份多留约三成空间，放得下每天的变化。")};
    // The start button calls enable(false), which moves the flow to check at once. It is disabled
    // while space is short or a command runs. The flow is captured by reference, so it must
    // outlive these views.
    return VStack(HAlign::Leading, 12,
                  {block, card,
                   HStack(VAlign::Center, 0,
                          {view::Spacer(),
                           WinButton(
                               "开始备份", [&flow] { flow.enable(false); }, false, !c.shortOfSpace() && !flow.busy()),
                           view::Spacer()})});
}

View first(const BackupScreen& s) {
    auto close = s.ctx.closeWindow;
    // With no backup status, or no progress in it, percent receives nullopt.
    const auto progress = s.bk ? s.bk->progress : std::nullopt;
    return heading("正在做第一次备份",
                   {Lead("第一次是全量，之后每天只备份变化的部分。"),
                    StBlock{.kind = Kind::info,
                            .title = "正在备份 " + percent(progress ? progress->percent : std::nullopt),
                            .extra = runningExtra(s)},
                    WinButton(
                        "关掉窗口，在后台继续",
                        [close] {
                            // An empty closeWindow leaves the button doing nothing.
                            if (close) close();
                        },
                        true),
                    Fine("你的电脑合盖、断网或拔盘会暂停，之后自动接着备。")});
}

}  // namespace

// Stacks the title, the step bar, the body chosen by the current step and the flow's error line,
// in that order.
View enableScreen(const BackupScreen& s) {
    const EnStep en = s.flow().en();
    View body;
    switch (en) {
        case EnStep::nodisk:
            body = noDisk(s);
            break;
        case EnStep::nolocal:
            body = noLocal(s);
            break;
        case EnStep::space:
            body = space(s);
            break;
        case EnStep::check:
            body = VStack(HAlign::Leading, 4,
                          {Lead("正在连接备份盘", true), Lead("一般一两分钟，连好自动开始第一次备份。")});
            break;
        case EnStep::first:
            body = first(s);
            break;
    }
    return VStack(HAlign::Leading, 0,
                  {WinTitle("开启换机备份"),
                   StepBar(stepNumber(en), {"初始化", "检查空间", "连接", "第一次备份"}).padding({12, 0, 12, 0}), body,
                   errorLine(s.flow())});
}

}  // namespace velbrin::windows
