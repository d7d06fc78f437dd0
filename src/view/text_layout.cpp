// Line breaking, shrinking and truncation over text shaped once.

#include <algorithm>
#include <cmath>

#include "view/text_shaping.h"

namespace velbrin::view {

namespace {

// Widths that agree to this much are equal: a text re-laid out at the width
// it reported must break the same way.
constexpr double kSlack = 0.01;

// One line of output: UTF-16 offsets [start, end) in one paragraph; `end` may still include
// trailing spaces, which width() leaves out.
struct Span {
    int paragraph;
    int start;
    int end;
};

// Greedy breaking of every paragraph at `limit` (unscaled points).
std::vector<Span> wrap(const ShapedText& t, double limit) {
    std::vector<Span> out;
    for (int pi = 0; pi < static_cast<int>(t.paragraphs.size()); ++pi) {
        const auto& p = t.paragraphs[static_cast<std::size_t>(pi)];
        const int n = p.length();
        // An empty paragraph still yields one empty line, so a blank line between two "\n" keeps
        // its height.
        if (n == 0) {
            out.push_back({pi, 0, 0});
            continue;
        }
        int start = 0;
        while (start < n) {
            int best = -1;
            int firstBreak = -1;
            // Keeps the furthest break whose text, trailing spaces trimmed, fits; the first
            // overflowing break ends the scan. Breaks end with n, so one always lies past `start`.
            for (int b : p.breaks) {
                if (b <= start) continue;
                if (firstBreak < 0) firstBreak = b;
                if (p.width(start, b) > limit + kSlack) break;
                best = b;
            }
            if (best < 0) {
                // Not even one word fits: break inside it, one character at least.
                int g = start + 1;
                while (g < n && !p.grapheme[static_cast<std::size_t>(g)]) ++g;
                best = g;
                // Steps over grapheme starts up to the first break only, so an overlong word fills
                // each line and its rest wraps: at limit 50, a word of ten characters 10 wide
                // gives two lines of five.
                for (int i = g + 1; i <= firstBreak; ++i) {
                    if (!p.grapheme[static_cast<std::size_t>(i)]) continue;
                    if (p.width(start, i) > limit + kSlack) break;
                    best = i;
                }
            }
            // `best` always lies past `start`, so every pass advances and the loop ends.
            out.push_back({pi, start, best});
            start = best;
        }
    }
    return out;
}

double spanWidth(const ShapedText& t, const Span& s) {
    return t.paragraphs[static_cast<std::size_t>(s.paragraph)].width(s.start, s.end);
}

// False when the text needs more lines than allowed, or when a line is wider than the limit, which
// wrap allows only for a single character that overflows alone.
bool fits(const ShapedText& t, const std::vector<Span>& spans, double limit, std::optional<int> lineLimit) {
    if (lineLimit && static_cast<int>(spans.size()) > *lineLimit) return false;
    return std::all_of(spans.begin(), spans.end(), [&](const Span& s) { return spanWidth(t, s) <= limit + kSlack; });
}

}  // namespace

TextFrame layoutText(const std::shared_ptr<const ShapedText>& shaped, std::optional<double> width,
                     const ParagraphStyle& para) {
    TextFrame frame;
    frame.shaped = shaped;
    const ShapedText& t = *shaped;
    frame.ascent = t.ascent;
    frame.lineHeight = t.ascent + t.descent;
    const bool bounded = width && std::isfinite(*width);
    const double limit = bounded ? std::max(0.0, *width) : kInfinity;

    std::vector<Span> spans = wrap(t, limit);
    double scale = 1;
    // Shrinking is tried only with a finite width, a line limit and a minimum scale below 1, and
    // only when the text does not already fit.
    if (bounded && para.lineLimit && para.minimumScaleFactor < 1 && !fits(t, spans, limit, para.lineLimit)) {
        // Shrinking by s is laying out at limit / s and drawing scaled.
        const double lo = para.minimumScaleFactor;
        // If the text fails even at the minimum scale, it is drawn at that scale and truncated
        // below.
        if (fits(t, wrap(t, limit / lo), limit / lo, para.lineLimit)) {
            double good = lo, bad = 1;
            // Bisection keeps `good` fitting and `bad` not; ten halvings narrow the gap to (1 -
            // lo) / 1024, under 0.0005 for lo = 0.5, and the fitting end is used.
            for (int i = 0; i < 10; ++i) {
                const double mid = (good + bad) / 2;
                if (fits(t, wrap(t, limit / mid), limit / mid, para.lineLimit)) {
                    good = mid;
                } else {
                    bad = mid;
                }
            }
            scale = good;
        } else {
            scale = lo;
        }
        spans = wrap(t, limit / scale);
    }
    frame.scale = scale;
    const double unscaledLimit = limit / scale;

    std::vector<TextLine> lines;
    // Spans past the line limit are dropped; the last kept line then becomes the truncated one.
    const std::size_t keep =
        para.lineLimit ? std::min(spans.size(), static_cast<std::size_t>(*para.lineLimit)) : spans.size();
    for (std::size_t i = 0; i < keep; ++i) {
        const Span& s = spans[i];
        TextLine line{s.paragraph, s.start, s.end, false, 0, 0, 0};
        const auto& p = t.paragraphs[static_cast<std::size_t>(s.paragraph)];
        line.width = p.width(s.start, s.end);
        if (i + 1 == keep && keep < spans.size()) {
            // The last allowed line takes the rest of its paragraph, cut to leave room for "…".
            frame.truncated = true;
            line.ellipsis = true;
            const int n = p.length();
            const int styleIndex = p.styleAt(std::max(s.start, std::min(n - 1, s.end - 1)));
            const double room = unscaledLimit - t.ellipsis(styleIndex).width;
            // Scans grapheme starts up to the paragraph's end, so the line may reach past its
            // wrapped end into the next word; with limit 100 and an ellipsis 8 wide, text gets 92.
            // If nothing fits, `cut` stays at the start and only the ellipsis shows.
            int cut = s.start;
            for (int g = s.start + 1; g <= n; ++g) {
                if (!p.grapheme[static_cast<std::size_t>(g)]) continue;
                if (p.width(s.start, g) > room + kSlack) break;
                cut = g;
            }
            // Trailing spaces are dropped so the ellipsis follows the last ink.
            line.end = p.trimmedEnd(s.start, cut);
            const int endStyle = p.styleAt(std::max(s.start, line.end - 1));
            line.width = p.width(s.start, line.end) + t.ellipsis(endStyle).width;
        }
        lines.push_back(line);
    }

    // Widths are scaled to drawing units; the frame is as wide as its widest line, not the
    // proposed width, and alignment is within that width.
    double widest = 0;
    for (auto& line : lines) {
        line.width *= scale;
        widest = std::max(widest, line.width);
    }
    // Line spacing is added after scaling, so it does not shrink with the text.
    const double step = frame.lineHeight * scale + para.lineSpacing;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto& line = lines[i];
        line.y = static_cast<double>(i) * step;
        switch (para.alignment) {
            case TextAlign::Leading:
                line.x = 0;
                break;
            case TextAlign::Center:
                line.x = (widest - line.width) / 2;
                break;
            case TextAlign::Trailing:
                line.x = widest - line.width;
                break;
        }
    }
    const auto count = static_cast<double>(std::max<std::size_t>(1, lines.size()));
    frame.size = {widest, count * frame.lineHeight * scale + (count - 1) * para.lineSpacing};
    frame.lines = std::move(lines);
    return frame;
}

// Every line, wrapped or not, becomes its own text line joined by "\n", with "…" after a truncated
// one.
std::string TextFrame::visibleText() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        if (i > 0) out += '\n';
        out += shaped->plain(line.paragraph, line.start, line.end);
        if (line.ellipsis) out += "\u2026";
    }
    return out;
}

}  // namespace velbrin::view
