/*
 * Shows the state of the payout account as one row: a status mark, a line of text, and a link to
 * the platform's payout page where the owner must act.
 */
#include "owner/add_host_page.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

// Only "review" gets its own hint; no status, or any other one, gets the setup hint.
std::string PayoutRow::hint(const std::optional<std::string>& status) {
    if (status == "review") return "Stripe 审核通过后，回到 App 就能继续。";
    return "先在网页上开通收款账户（目前只接受日本的机主），开通后回来继续。";
}

View PayoutRow::body(const Env& env) const {
    struct Look {
        bool ok, attention;
        const char* text;
        Color color;
        const char* link;
    };
    // Any status other than "active", "review" or "due", including none, shows the grey not-set-up
    // look with a link to set it up.
    const Look look = status == "active" ? Look{true, false, "收款账户已开通", ink, nullptr}
                      : status == "review"
                          ? Look{false, true, "收款账户：Stripe 审核中，一般几分钟到 1 天", ink, nullptr}
                      : status == "due" ? Look{false, true, "收款账户：要补充资料", ink, "去补充 ↗"}
                                        : Look{false, false, "还没开通收款账户", ink3, "去开通 ↗"};
    View link = look.link ? Button(
                                look.link, [&env] { openPlatformPage(env, "/payout"); }, GoButtonStyle())
                          : View();
    return HStack(VAlign::Center, 8,
                  {StatusMark(look.ok, look.attention), Text(look.text).font(12).color(look.color), Spacer(), link})
        .frame({.minHeight = 24});
}

}  // namespace velbrin::owner
