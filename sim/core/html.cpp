/*
 * Builds the simulators' small HTML pages: esc escapes text, page wraps a body in a fixed head and
 * style sheet, and button renders a one-button POST form with hidden fields.
 */
#include "sim/core/html.h"

namespace velbrin::sim::html {

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Only the five characters below are replaced; every other byte, including those of multibyte
    // UTF-8 text, is copied as is.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The title is escaped but the body is inserted verbatim, so callers must escape any text they put
// into it.
std::string page(std::string_view title, std::string_view body) {
    std::string out =
        "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
    out += esc(title);
    out +=
        "</title><style>"
        "body{font-family:system-ui,'Noto Sans CJK SC',sans-serif;max-width:40rem;margin:2rem auto;padding:0 1rem;"
        "color:#222;background:#f7f7f5}"
        "h1{font-size:1.4rem}form{display:inline-block;margin:.2rem .4rem .2rem 0}"
        "button{font:inherit;padding:.35rem .9rem;border-radius:999px;border:1px solid "
        "#ccc;background:#fff;cursor:pointer}"
        "button:hover{background:#fff3c4}code,.mono{font-family:ui-monospace,monospace}"
        "table{border-collapse:collapse}td,th{padding:.2rem .6rem;text-align:left;border-bottom:1px solid #e5e5e5}"
        ".note{color:#666;font-size:.9rem}"
        "</style></head><body>";
    out += body;
    out += "</body></html>";
    return out;
}

std::string button(std::string_view action, std::string_view label,
                   const std::vector<std::pair<std::string, std::string>>& hidden) {
    // Action, field names, values and label all pass through esc, so a quote in a value cannot end
    // the attribute.
    std::string out = "<form method=\"post\" action=\"" + esc(action) + "\">";
    for (const auto& [name, value] : hidden)
        out += "<input type=\"hidden\" name=\"" + esc(name) + "\" value=\"" + esc(value) + "\">";
    out += "<button>" + esc(label) + "</button></form>";
    return out;
}

}  // namespace velbrin::sim::html
