#pragma once

#include <optional>
#include <string>
#include <vector>

#include "view/color.h"
#include "view/font.h"
#include "view/view.h"

namespace velbrin::view {

// How one run of a paragraph looks. Unset fields come from the paragraph's own
// style, then from the surrounding views (`.font`, `.foreground`, `.underline`).
struct RunStyle {
    std::optional<double> size;
    std::optional<Weight> weight;
    std::optional<Design> design;
    std::optional<Color> color;
    std::optional<double> tracking;  // extra space after every character, in points
    std::optional<bool> underline;
    std::optional<Color> underlineColor;  // the text's colour when unset

    bool operator==(const RunStyle&) const = default;
    // Fills this style's unset fields from `base`.
    [[nodiscard]] RunStyle over(const RunStyle& base) const;
};

struct TextRun {
    std::string text;  // UTF-8
    RunStyle style;
    bool operator==(const TextRun&) const = default;
};

struct ParagraphStyle {
    double lineSpacing = 0;         // added between lines
    std::optional<int> lineLimit;   // none: as many lines as the text needs
    double minimumScaleFactor = 1;  // shrink down to this before truncating
    TextAlign alignment = TextAlign::Leading;
    bool operator==(const ParagraphStyle&) const = default;
};

// A paragraph of styled runs. Setters on a joined text (`a + b`) style every
// run that does not say otherwise. Wraps at break opportunities (between
// CJK characters, after spaces and punctuation; never next to U+2060), and
// truncates the last allowed line with "…".
class Text final : public Modifiers {
public:
    explicit Text(std::string text);

    [[nodiscard]] Text size(double points) const;
    [[nodiscard]] Text weight(Weight w) const;
    [[nodiscard]] Text font(double points, Weight w = Weight::Regular, Design d = Design::Default) const;
    [[nodiscard]] Text font(FontSpec f) const { return font(f.size, f.weight, f.design); }
    [[nodiscard]] Text monospaced() const;
    [[nodiscard]] Text color(Color c) const;
    [[nodiscard]] Text tracking(double points) const;
    [[nodiscard]] Text underline(bool on = true, std::optional<Color> color = {}) const;
    [[nodiscard]] Text lineSpacing(double points) const;
    [[nodiscard]] Text lineLimit(int lines) const;
    [[nodiscard]] Text minimumScaleFactor(double factor) const;
    [[nodiscard]] Text multilineAlignment(TextAlign a) const;

    friend Text operator+(const Text& a, const Text& b);

    [[nodiscard]] View asView() const override;
    operator View() const { return asView(); }  // NOLINT(google-explicit-constructor)

    [[nodiscard]] const std::vector<TextRun>& runs() const { return runs_; }
    [[nodiscard]] const RunStyle& style() const { return style_; }
    [[nodiscard]] const ParagraphStyle& paragraph() const { return paragraph_; }
    [[nodiscard]] std::string plain() const;

private:
    std::vector<TextRun> runs_;
    RunStyle style_;
    ParagraphStyle paragraph_;
};

}  // namespace velbrin::view
