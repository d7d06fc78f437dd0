#pragma once

// Laid-out text: what the text node measures with and the painter draws.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/color.h"
#include "view/font.h"
#include "view/geometry.h"
#include "view/text.h"

namespace velbrin::view {

// A run's style with nothing left to inherit.
struct ResolvedStyle {
    double size = 13;
    Weight weight = Weight::Regular;
    Design design = Design::Default;
    Color color = kBlack;
    double tracking = 0;
    bool underline = false;
    Color underlineColor = kBlack;
    bool operator==(const ResolvedStyle&) const = default;
};

struct ResolvedRun {
    std::string text;
    ResolvedStyle style;
    bool operator==(const ResolvedRun&) const = default;
};

// Paragraphs shaped once at their natural width; any width's lines are cut
// from that one shaping. Shared between trees through a small cache.
class ShapedText;

[[nodiscard]] std::shared_ptr<const ShapedText> shapeText(const std::vector<ResolvedRun>& runs);
[[nodiscard]] std::vector<ResolvedStyle> textStyles(const ShapedText& shaped);

struct TextLine {
    int paragraph = 0;
    int start = 0;  // UTF-16 offsets into the paragraph
    int end = 0;    // end of the characters drawn (trailing spaces included)
    bool ellipsis = false;
    double x = 0;      // where the line starts, in the frame (alignment applied)
    double y = 0;      // top of the line, in the frame
    double width = 0;  // drawn width, scaled, ellipsis included
};

struct TextFrame {
    std::shared_ptr<const ShapedText> shaped;
    std::vector<TextLine> lines;
    double scale = 1;  // the shrink applied to fit (minimum scale factor)
    Size size;
    double lineHeight = 0;  // unscaled
    double ascent = 0;      // unscaled
    bool truncated = false;

    [[nodiscard]] double firstBaseline() const { return ascent * scale; }
    // What a reader sees: the lines joined by "\n", "…" where cut.
    [[nodiscard]] std::string visibleText() const;
};

// Lays the text out for a proposed width (none: unwrapped).
[[nodiscard]] TextFrame layoutText(const std::shared_ptr<const ShapedText>& shaped, std::optional<double> width,
                                   const ParagraphStyle& paragraph);

}  // namespace velbrin::view
