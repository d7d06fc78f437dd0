/*
 * Private state of a vector image: its Qt SVG renderer and size.
 */
#pragma once

#include <QSvgRenderer>

#include <memory>

#include "view/image.h"

namespace velbrin::view {

struct VectorImage::Impl {
    std::unique_ptr<QSvgRenderer> renderer;
    Size size;
};

}  // namespace velbrin::view
