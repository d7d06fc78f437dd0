// Specimens of text: sizes, weights, spacing, runs, shrinking and truncation.

#include "catalog.h"
#include "ui/kit.h"
#include "view/text.h"

namespace velbrin::catalog {

namespace {

using namespace velbrin::view;
using namespace velbrin::ui;

// Mixed Chinese and Latin text, used by both the paragraph and the truncation specimens.
const char* kMixed = "用手机扫码，用 Apple 账号登录。Mac mini · M4 Pro 的 macOS 15.1 已准备好，UU 远程可以照常用。";

// Puts the keep-together joiner inside full-width parentheses, as notices do.
std::string joinParentheses(const std::string& s) {
    std::string out;
    bool inside = false;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // The parentheses are three-byte characters, so a whole character has to be compared;
        // comparing single bytes would never find them.
        const std::string ch = s.substr(i, len);
        // The joiner is added before the character is appended, so none goes in front of "（"
        // itself, but one does go in front of "）".
        if (inside) out += "\u2060";
        out += ch;
        if (ch == "（") inside = true;
        if (ch == "）") inside = false;
        i += len;
    }
    return out;
}

// Fixes the content to the given width, aligned to the leading edge, and draws a thin outline
// around it so the width that text wraps, shrinks or truncates against is visible.
View guide(double width, const View& content) {
    return content.frame({.width = width, .alignment = Alignment::leading})
        .background(Rectangle().strokeBorder(idMonthLine.opacity(0.6), 0.5));
}

}  // namespace

namespace {

// Builds the "text" specimens: sizes, paragraphs, styled runs, and one-line shrinking.
std::vector<Specimen> textSpecimens() {
    std::vector<Specimen> out;

    std::vector<View> sizes;
    for (const auto& [size, weight, name] :
         std::vector<std::tuple<double, Weight, std::string>>{{11, Weight::Regular, "11"},
                                                              {11.5, Weight::Regular, "11.5"},
                                                              {12, Weight::Regular, "12"},
                                                              {12, Weight::Medium, "12 medium"},
                                                              {12.5, Weight::Medium, "12.5 medium"},
                                                              {13, Weight::Medium, "13 medium"},
                                                              {13, Weight::Semibold, "13 semibold"},
                                                              {14.5, Weight::Medium, "14.5 medium"},
                                                              {15, Weight::Medium, "15 medium"},
                                                              {16, Weight::Medium, "16 medium"},
                                                              {20, Weight::Bold, "20 bold"}}) {
        sizes.push_back(HStack(VAlign::FirstTextBaseline, 10,
                               {Text(name).font(10.5).color(ink3).frame({.width = 78, .alignment = Alignment::leading}),
                                Text("成为这台 Mac 的机主 velbrin").font(size, weight).color(ink).lineLimit(1)}));
    }
    out.push_back({"text-sizes", 360, labelled("sizes and weights the views use", VStack(HAlign::Leading, 6, sizes))});

    std::vector<View> paras;
    for (const auto& [spacing, size, color] : std::vector<std::tuple<double, double, Color>>{
             {0, 12, ink2}, {2, 11.5, ink2}, {2.3, 11.5, ink2}, {3, 11.5, ink3}, {4.8, 12, ink}}) {
        // The caption is cut from std::to_string, which writes six decimals: size 12 gives
        // "12.000000", cut to "12.0"; spacing 2.3 gives "2.300000", cut to "2.3"; spacing 0
        // becomes "0.0".
        paras.push_back(
            labelled(std::to_string(size).substr(0, 4) + " pt, line spacing " + std::to_string(spacing).substr(0, 3),
                     Text(kMixed).font(size).color(color).lineSpacing(spacing)));
    }
    out.push_back({"text-paragraphs", 300, VStack(HAlign::Leading, 12, paras)});

    // The same notice is drawn twice at 262 points, once with the joiners from joinParentheses and
    // once without, so the two line breaks can be compared.
    const std::string notice = "租期已到，Mac 连不上平台，14:30 会断开（会注销，请先保存）";
    out.push_back(
        {"text-runs", 300,
         VStack(HAlign::Leading, 14,
                {labelled("runs: one word in another colour, one in another weight",
                          (Text("需要使用这台 ") + Text("Mac").color(rmText) + Text(" 上的 Apple 账户登录。"))
                              .font(12)
                              .color(ink2)
                              .lineSpacing(2)),
                 labelled("", (Text("请在 ") + Text("2 天 3 小时").weight(Weight::Medium) +
                               Text(" 内完成验证，超时会被关闭。"))
                                  .font(11.5)
                                  .color(rmText)),
                 labelled("underline in its own colour",
                          HStack(VAlign::FirstTextBaseline, 10,
                                 {Text("用浏览器注册").font(11.5).color(ink).underline(true, idMonthLine),
                                  Text("阅读全文 ↗").font(12).color(ink).underline(),
                                  Text("续租 ↗").font(12.5, Weight::Medium).color(warnInk).underline()})),
                 labelled("centred lines", Text("用 iPhone 相机扫码，后面的步骤都在手机上完成。")
                                               .font(12)
                                               .color(ink2)
                                               .multilineAlignment(TextAlign::Center)
                                               .frame({.width = 170})),
                 labelled("with U+2060 inside （…） the parenthesis stays whole; without, it splits",
                          VStack(HAlign::Leading, 8,
                                 {guide(262, Text(joinParentheses(notice)).font(12.5, Weight::Medium).color(warnInk)),
                                  guide(262, Text(notice).font(12.5, Weight::Medium).color(warnInk))})),
                 labelled(
                     "monospaced, bold, tracking 1.2; monospaced 11",
                     VStack(HAlign::Leading, 6,
                            {Text("D-7K4Q").font(20, Weight::Bold, Design::Monospaced).tracking(1.2).color(ink),
                             (Text("管理员 ·").font(11) + Text("tenant").font(11, Weight::Regular, Design::Monospaced))
                                 .color(ink2)})),
                 labelled("tracking −0.2 against none",
                          VStack(HAlign::Leading, 4,
                                 {Text("Mac mini · Apple M4 · 16 GB · 512 GB").font(11.5).tracking(-0.2).color(ink2),
                                  Text("Mac mini · Apple M4 · 16 GB · 512 GB").font(11.5).color(ink2)}))})});

    const std::string specLine = "Mac mini (2024) · Apple M4 Pro · 24 GB · 1 TB · macOS 15.1";
    std::vector<View> shrink;
    // The same spec line is drawn at widths narrowing from 300 to 180 with lineLimit 1 and
    // minimumScaleFactor 0.85, so each width shows in turn the text at natural size, shrunk, and
    // truncated.
    for (double w : {300.0, 262.0, 245.0, 225.0, 180.0}) {
        shrink.push_back(labelled(
            std::to_string(static_cast<int>(w)) + " pt",
            guide(w, Text(specLine).font(11.5).tracking(-0.2).color(ink2).lineLimit(1).minimumScaleFactor(0.85))));
    }
    shrink.push_back(labelled("two lines at most, then …", guide(200, Text(kMixed).font(12).color(ink2).lineLimit(2))));
    out.push_back(
        {"text-shrink", 320,
         labelled("one line: natural, shrinking towards 85 %, then truncated", VStack(HAlign::Leading, 8, shrink))});
    return out;
}

// Constructed at namespace scope during static initialization from the name "text" and the
// specimen function.
const Part part("text", textSpecimens);

}  // namespace

}  // namespace velbrin::catalog
