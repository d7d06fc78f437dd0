#pragma once

namespace velbrin::view {

enum class Weight { Regular, Medium, Semibold, Bold };
enum class Design { Default, Monospaced };
enum class TextAlign { Leading, Center, Trailing };

// The font a text uses where it names none of its own; views set it for what
// they contain with `.font(...)`.
struct FontSpec {
    double size = 13;
    Weight weight = Weight::Regular;
    Design design = Design::Default;
    bool operator==(const FontSpec&) const = default;
};

}  // namespace velbrin::view
