// Specimens of the tool windows' widgets.

#include "catalog.h"
#include "ui/window_widgets.h"
#include "view/text.h"

namespace velbrin::catalog {

namespace {

using namespace velbrin::view;
using namespace velbrin::ui;

// Every specimen in this part goes through this wrapper, which adds 12 points of padding on each
// side and paints the window background colour rmBg behind it.
View onBg(const View& v) {
    return v.padding(12).background(rmBg);
}

}  // namespace

namespace {

// Each specimen is a name, a width of 400 and a view, in the order pushed. kit-catalog writes each
// one to <name>.png, so a name that repeats in any part overwrites the earlier file.
std::vector<Specimen> windowSpecimens() {
    std::vector<Specimen> out;
    out.push_back(
        {"win-texts", 400,
         onBg(VStack(
             HAlign::Leading, 10,
             {labelled("WinTitle", WinTitle("velbrin 租的 Mac · 东京")),
              labelled("Lead", Lead("在你的电脑上用 velbrin local 把 U 盘或移动硬盘挂过来，挂好了这里自动往下走。")),
              labelled("Lead, spin", Lead("正在连接备份盘", true)),
              labelled("Fine", Fine("你的电脑合盖、断网或拔盘会暂停，之后自动接着备。"))}))});
    // Shows each block kind used here (info, ok and warn), a block that carries a link after its
    // false flag, and an ok block that has only a title.
    out.push_back({"win-blocks", 400,
                   onBg(VStack(HAlign::Leading, 10,
                               {StBlock{StBlock::Kind::info, "正在连接备份盘", "一般一两分钟，不是出错了。", true},
                                StBlock{StBlock::Kind::ok, "已开启，每天自动备份", "上次备份 今天 08:30 · 82 GB"},
                                StBlock{StBlock::Kind::warn, "暂停，velbrin local 断开了", "盘接回来后自动接着备份。",
                                        false, UnderlineLink("一直这样？发送诊断信息…", [] {})},
                                StBlock{StBlock::Kind::ok, "header only"}}))});
    // One row for each of the four marks: ok, now, dim and warn.
    out.push_back(
        {"win-checklist", 400,
         onBg(CheckList{{{CheckList::Mark::ok, "这台 Mac 是 macOS 15.4，不低于备份时的版本"},
                         {CheckList::Mark::now, "正在检查备份盘"},
                         {CheckList::Mark::dim, "「T7」没在共享"},
                         {CheckList::Mark::warn, "这台 Mac 是 macOS 14.6，比备份旧（15.1），要先升级才能迁移"}}})});
    // All three StepBars share the same four labels. Current index 5 lies past the last label
    // (index 3), so the catalog also shows the bar with an index that is out of range.
    out.push_back(
        {"win-steps", 400,
         onBg(VStack(HAlign::Leading, 14,
                     {labelled("StepBar now 0", StepBar(0, {"初始化", "检查空间", "连接", "第一次备份"})),
                      labelled("StepBar now 3", StepBar(3, {"初始化", "检查空间", "连接", "第一次备份"})),
                      labelled("StepBar now 5", StepBar(5, {"初始化", "检查空间", "连接", "第一次备份"})),
                      labelled("PhaseBar now 2", PhaseBar(2, {"初始化", "开启", "备份"},
                                                          {"在你的电脑上", "在这台 Mac 上", "每天自动"}))}))});
    // C++ requires designated initialisers to follow the order in which DtCard declares its
    // fields, or this will not compile. Any field not named here keeps its default.
    out.push_back(
        {"win-dtcard", 400,
         onBg(DtCard{
             .title = "「T7」上的备份",
             .state = std::pair<std::string, Color>{"velbrin 换机备份 · 已验证", okInk},
             .rows = {{"来自", "张三的 MacBook Pro（MacBook Pro）"}, {"时间", "今天 08:30"}, {"系统", "—", true}},
             .keyWidth = 56,
             .extra = Fine("要比备份多留约三成空间，放得下每天的变化。")})});
    // Both -0.2 and 1.4 fall outside 0 to 1, and 0.03 is near the low end. The specimen shows the
    // bar at both limits and past them, next to a mid value of 0.426.
    out.push_back({"win-bars", 400,
                   onBg(VStack(HAlign::Leading, 10,
                               {labelled("BkBar -0.2", BkBar(-0.2)), labelled("BkBar 0.03", BkBar(0.03)),
                                labelled("BkBar 0.426", BkBar(0.426)), labelled("BkBar 1.4", BkBar(1.4))}))});
    out.push_back({"win-confirm", 400,
                   onBg(Confirm(
                       "关闭换机备份？", "以后不再备份。盘上已有的备份留着，换机时还能用。", "关闭", [] {}, [] {}))});
    // From one WinButtonStyle, draws the three looks by passing a pair of flags: {false, true} for
    // normal, {true, true} for pressed and {false, false} for disabled, as the captions label
    // them.
    auto looks = [](bool line) {
        return VStack(HAlign::Leading, 8,
                      {labelled("normal", WinButtonStyle(line)(Text("开启换机备份"), {false, true}).fixedSize()),
                       labelled("pressed", WinButtonStyle(line)(Text("开启换机备份"), {true, true}).fixedSize()),
                       labelled("disabled", WinButtonStyle(line)(Text("开启换机备份"), {false, false}).fixedSize())});
    };
    // All the callbacks are empty because the catalog only renders. The first SmallButton passes
    // true as its third argument and the second takes the default.
    out.push_back({"win-buttons", 400,
                   onBg(VStack(HAlign::Leading, 12,
                               {labelled("WinButton", looks(false)), labelled("WinButton line", looks(true)),
                                labelled("SmallButton", HStack(VAlign::Center, 8,
                                                               {SmallButton(
                                                                    "再想想", [] {}, true),
                                                                SmallButton("抹除", [] {})})),
                                labelled("UnderlineLink", UnderlineLink("关闭换机备份", [] {}))}))});
    return out;
}

// This static object registers windowSpecimens under "windows" while statics are initialised,
// before main runs. kit-catalog later collects it through Part::all().
const Part part("windows", windowSpecimens);

}  // namespace

}  // namespace velbrin::catalog
