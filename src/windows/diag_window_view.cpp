/*
 * Builds the diagnostics window's content from the current stage of a DiagFlow, with one layout
 * per stage, and wraps it in windowFrame. Buttons and the editor write back into the flow through
 * closures that capture the flow by reference, or they call the context's close. The flow must
 * therefore outlive the returned view. The window moves from form to sending to done or fail only
 * when the view is rebuilt after the flow's stage changes.
 */
#include "windows/diag_window_view.h"

#include "ui/kit.h"
#include "ui/window_widgets.h"
#include "view/text.h"
#include "windows/window_frame.h"

namespace velbrin::windows {

namespace {

using namespace ui;
using view::HAlign;
using view::HStack;
using view::Text;
using view::VAlign;
using view::VStack;
using Kind = StBlock::Kind;
using Stage = DiagFlow::Stage;

constexpr const char* kTitle = "发送诊断信息";

// Lays out a row of buttons centred vertically, 10 apart, with 4 extra points above so the row
// sits clear of the block before it.
View buttons(std::vector<View> row) {
    return HStack(VAlign::Center, 10, std::move(row)).padding(view::Edge::Top, 4);
}

View form(const DiagWindowContext& ctx) {
    DiagFlow& flow = ctx.flow;
    // The editor starts from the flow's note and passes each edit to setNote, so the text lives in
    // the flow, not in the view, and a rebuilt view shows the same note.
    View editor = view::TextEditor(
                      flow.note(), "比如：点了换机备份，检查完又退回去了",
                      [&flow](std::string text) { flow.setNote(std::move(text)); }, ink3)
                      .font(12)
                      .foreground(ink)
                      .frame(view::Frame{.maxWidth = view::kInfinity, .minHeight = 64})
                      .background(view::ZStack({view::RoundedRectangle(8).fill(white),
                                                view::RoundedRectangle(8).strokeBorder(rmLine.over(white), 1)}))
                      .id("diag-note");
    return VStack(
        HAlign::Leading, 12,
        {WinTitle(kTitle),
         Lead("遇到问题时，把这台 Mac 上 velbrin 相关的记录发给我们，客服好帮你查。只在你点「发送」时传这一次。"),
         DtCard{.rows = {{"会发送", "• velbrin 后台服务的日志\n• Time Machine 的日志\n• 换机备份和本地挂载的状态"},
                         {"不会发送", "你的文件、照片、浏览记录"}},
                .keyWidth = 56},
         VStack(HAlign::Leading, 6, {Text("遇到了什么问题（选填）").font(12).color(ink), editor}),
         buttons({WinButton("发送", [&flow] { flow.send(); }), WinButton("取消", ctx.close, true)})});
}

// web comes from DiagWindowView, so the contact button uses the same opener the rest of the window
// resolved, without resolving it again.
View done(const DiagWindowContext& ctx, const std::function<void(const std::string&)>& web) {
    DiagFlow& flow = ctx.flow;
    // The copy button's label comes from flow.copied() when the view is built, so it changes only
    // after a rebuild that follows copy().
    View codeCard =
        card(HStack(VAlign::Center, 10,
                    {VStack(HAlign::Leading, 4,
                            {Text("诊断编号").font(12.5).color(ink2),
                             Text(flow.code()).font(20, view::Weight::Bold).monospaced().tracking(1.2).color(ink)}),
                     view::Spacer(),
                     SmallButton(
                         flow.copied() ? "已复制" : "复制", [&flow] { flow.copy(); }, true)})
                 .padding({12, 14, 12, 14}),
             white, 12);
    return VStack(
        HAlign::Leading, 12,
        {WinTitle("已发送"), StBlock{Kind::ok, "诊断信息已发送", "把下面的诊断编号告诉客服，客服就能找到这一份。"},
         codeCard, buttons({WinButton("联系客服 ↗", [web] { web("/contact"); }), WinButton("完成", ctx.close, true)})});
}

}  // namespace

view::View DiagWindowView(const DiagWindowContext& ctx) {
    // Resolved once per build: the context's openWeb when it is set, else the opener for the
    // process's browser.
    const auto web = webOpener(ctx.openWeb);
    DiagFlow& flow = ctx.flow;
    View body;
    // Each Stage value has its own case; the sending stage shows only a busy block and no buttons.
    switch (flow.stage()) {
        case Stage::form:
            body = form(ctx);
            break;
        case Stage::sending:
            body = VStack(
                HAlign::Leading, 12,
                {WinTitle(kTitle), StBlock{Kind::info, "正在发送…", "正在收集日志、打包上传，一般一分钟内。", true}});
            break;
        case Stage::done:
            body = done(ctx, web);
            break;
        // Retry calls send() again, and the flow still holds the note the user wrote; flow.error()
        // supplies the failure text shown above it.
        case Stage::fail:
            body = VStack(
                HAlign::Leading, 12,
                {WinTitle(kTitle), StBlock{Kind::warn, "没发送成功", flow.error()}, Lead("写的问题描述还留着。"),
                 buttons({WinButton("再试一次", [&flow] { flow.send(); }), WinButton("取消", ctx.close, true)})});
            break;
    }
    return windowFrame({body});
}

}  // namespace velbrin::windows
