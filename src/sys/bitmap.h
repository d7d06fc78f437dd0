#pragma once

#include <cstdint>
#include <vector>

namespace velbrin::sys {

// A plain raster image without any toolkit type: row-major 0xAARRGGBB pixels
// (premultiplication not applied). Used for generated images such as QR codes,
// which the view layer draws without interpolation.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace velbrin::sys
