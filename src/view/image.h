#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sys/bitmap.h"
#include "view/font.h"
#include "view/view.h"

namespace velbrin::view {

// A decoded SVG picture. Loading never throws: a missing or undecodable
// source gives no image.
class VectorImage {
public:
    ~VectorImage();
    VectorImage(const VectorImage&) = delete;
    VectorImage& operator=(const VectorImage&) = delete;

    // A picture compiled into the program's resources, by file name ("symbol.svg").
    [[nodiscard]] static std::shared_ptr<const VectorImage> fromResource(const std::string& fileName);
    [[nodiscard]] static std::shared_ptr<const VectorImage> fromFile(const std::string& path);
    [[nodiscard]] static std::shared_ptr<const VectorImage> fromData(std::string_view svg);

    // The picture's own size in points (its view box).
    [[nodiscard]] Size intrinsicSize() const;

    struct Impl;
    [[nodiscard]] const Impl& impl() const { return *impl_; }

private:
    explicit VectorImage(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

using ImageRef = std::shared_ptr<const VectorImage>;

struct ImageOptions {
    bool resizable = true;      // scale to fit the proposal, keeping the aspect ratio
    std::optional<Color> tint;  // draw as a template: every painted pixel in this colour
};

// A picture; the empty view when there is none, so callers draw without it.
[[nodiscard]] View Image(const ImageRef& image, ImageOptions options = {});

// A raster stretched over whatever it is offered, without interpolation.
[[nodiscard]] View BitmapImage(sys::Bitmap bitmap);

// Our own line icons in place of a system symbol set: "desktopcomputer",
// "book", "arrow.up.right", "questionmark.circle", "apple.logo". Sized like a
// glyph of the font size, drawn in the surrounding foreground. An unknown name
// draws nothing.
[[nodiscard]] View Symbol(std::string name, double size = 13, Weight weight = Weight::Regular);
[[nodiscard]] bool hasSymbol(const std::string& name);

}  // namespace velbrin::view
