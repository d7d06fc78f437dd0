#pragma once

#include <optional>
#include <string>
#include <vector>

#include "async/clock.h"
#include "sys/bitmap.h"
#include "view/color.h"
#include "view/view.h"

namespace velbrin::view {

struct RenderOptions {
    double width = 344;                  // the view is laid out at exactly this width; its height follows
    Color background = kWhite;           // reaches every edge of the image
    double scale = 2;                    // pixels per point
    std::optional<async::WallTime> now;  // for periodic views; the system clock when unset
};

// The off-screen renderer. Each gives nothing for a view that cannot be
// drawn (no height, or an image too large to allocate).
[[nodiscard]] std::optional<sys::Bitmap> renderBitmap(const View& view, const RenderOptions& options);
[[nodiscard]] std::optional<std::vector<unsigned char>> renderPng(const View& view, const RenderOptions& options);
// Writes the PNG; false when it could not be rendered or written.
[[nodiscard]] bool renderPngFile(const View& view, const RenderOptions& options, const std::string& path);

}  // namespace velbrin::view
