/*
 * Holds the two helpers every tool window view uses: the framed 400-wide column that holds the
 * content, and the choice of web-page opener.
 */
#include "windows/window_frame.h"

#include "sys/env.h"
#include "tenant/labels.h"
#include "ui/palette.h"

namespace velbrin::windows {

view::View windowFrame(std::vector<view::View> content) {
    // The inner unbounded frame lets the column fill the space left by the padding, and the outer
    // fixed frame sets the total width. Content is therefore 400 − 22 − 22 = 356 wide.
    return view::VStack(view::HAlign::Leading, 12, std::move(content))
        .frame(view::Frame{.maxWidth = view::kInfinity, .alignment = view::Alignment::topLeading})
        .padding({18, 22, 22, 22})
        .frame(view::Frame{.width = 400, .alignment = view::Alignment::top})
        .foreground(ui::rmText)
        .background(ui::rmBg);
}

std::function<void(const std::string&)> webOpener(std::function<void(const std::string&)> given) {
    if (given) return given;
    return [](const std::string& path) { tenant::openWeb(Env::process(), path); };
}

}  // namespace velbrin::windows
