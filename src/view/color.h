#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace velbrin::view {

// An sRGB colour: red, green and blue from 0 to 1 and an opacity from 0 to 1.
// Colours compare by value, so two names for one value are the same colour.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    constexpr bool operator==(const Color&) const = default;

    // 0xRRGGBB; bits 24 to 31 are ignored, the colour is opaque.
    [[nodiscard]] static constexpr Color hex(std::uint32_t v) {
        return {static_cast<double>((v >> 16) & 0xFFu) / 255.0, static_cast<double>((v >> 8) & 0xFFu) / 255.0,
                static_cast<double>(v & 0xFFu) / 255.0, 1.0};
    }
    [[nodiscard]] constexpr Color opacity(double o) const { return {red, green, blue, alpha * o}; }
    [[nodiscard]] constexpr bool isClear() const { return alpha <= 0; }
    [[nodiscard]] constexpr bool isOpaque() const { return alpha >= 1; }
    // This colour painted over an opaque one: the opaque colour that shows.
    [[nodiscard]] constexpr Color over(Color below) const {
        return {red * alpha + below.red * (1 - alpha), green * alpha + below.green * (1 - alpha),
                blue * alpha + below.blue * (1 - alpha), 1};
    }
    // 0xAARRGGBB, each channel rounded to the nearest 8-bit value.
    [[nodiscard]] std::uint32_t argb() const;
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

// A point in a shape's bounds in unit coordinates: (0, 0) top-leading, (1, 1) bottom-trailing.
struct UnitPoint {
    double x = 0;
    double y = 0;
    constexpr bool operator==(const UnitPoint&) const = default;
};
inline constexpr UnitPoint kTopLeading{0, 0};
inline constexpr UnitPoint kBottomTrailing{1, 1};
inline constexpr UnitPoint kTop{0.5, 0};
inline constexpr UnitPoint kBottom{0.5, 1};

struct GradientStop {
    Color color;
    double location = 0;  // 0 to 1 along the gradient line
    bool operator==(const GradientStop&) const = default;
};

struct LinearGradient {
    std::vector<GradientStop> stops;
    UnitPoint start = kTopLeading;
    UnitPoint end = kBottomTrailing;
    bool operator==(const LinearGradient&) const = default;

    // Evenly spaced stops from top-leading to bottom-trailing.
    [[nodiscard]] static LinearGradient even(std::vector<Color> colors, UnitPoint start = kTopLeading,
                                             UnitPoint end = kBottomTrailing);
};

// What a shape is filled or stroked with.
using Paint = std::variant<Color, LinearGradient>;

}  // namespace velbrin::view
