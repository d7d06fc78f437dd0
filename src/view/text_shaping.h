#pragma once

// The Qt side of text: fonts, shaping, break opportunities. Only the text
// layout code and the Qt painter look inside.

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "view/text_frame.h"

namespace velbrin::view {

// Text is shaped this many times larger than it is drawn: the font engine
// rounds pixel sizes to whole pixels, and 11.5 or 12.5 points must stay real
// sizes. Every metric below is already divided back into points; only glyph
// runs are in the large units, and the painter scales them down.
inline constexpr double kShapingScale = 4;

// A font for a style, at kShapingScale times its size (resolved against a
// 72-dpi device, so one point is one pixel), without hinting.
enum class Glyphs { Text, MiddleDot, Ellipsis };
[[nodiscard]] QFont fontFor(const ResolvedStyle& style, Glyphs glyphs = Glyphs::Text);
// The same face, weight and fractional size for a widget of the given logical
// dpi (a native editor), so it shows its text as the engine draws it.
[[nodiscard]] QFont widgetFont(const FontSpec& spec, double logicalDpi);

class ShapedText {
public:
    struct Range {
        int start = 0;
        int end = 0;
        int style = 0;
    };
    struct Paragraph {
        QString text;
        std::unique_ptr<QTextLayout> layout;  // shaped as one unbroken line
        std::vector<double> x;                // pen position before each UTF-16 offset, 0..n
        std::vector<int> breaks;              // offsets where a line may end, ascending, n last
        std::vector<unsigned char> grapheme;  // 1 where a character (grapheme) starts, 0..n
        std::vector<Range> ranges;
        double ascent = 0;
        double descent = 0;

        [[nodiscard]] int length() const { return static_cast<int>(text.size()); }
        [[nodiscard]] bool isSpace(int i) const { return text.at(i).isSpace() || text.at(i).unicode() == 0x2060; }
        // End of the characters before `end` that show ink (trailing spaces dropped).
        [[nodiscard]] int trimmedEnd(int start, int end) const {
            while (end > start && isSpace(end - 1)) --end;
            return end;
        }
        [[nodiscard]] double width(int start, int end) const { return x[trimmedEnd(start, end)] - x[start]; }
        [[nodiscard]] int styleAt(int i) const;
    };
    struct Style {
        ResolvedStyle style;
        QFont font;
        double underlinePos = 0;
        double underlineWidth = 1;
    };
    struct Ellipsis {
        std::unique_ptr<QTextLayout> layout;
        double width = 0;
        double ascent = 0;
    };

    std::vector<Style> styles;
    std::vector<Paragraph> paragraphs;
    double ascent = 0;
    double descent = 0;

    [[nodiscard]] const Ellipsis& ellipsis(int style) const;
    [[nodiscard]] std::string plain(int paragraph, int start, int end) const;

private:
    mutable std::vector<std::unique_ptr<Ellipsis>> ellipses_;
};

}  // namespace velbrin::view
