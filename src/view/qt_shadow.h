#pragma once

#include <QImage>

#include "view/view.h"

namespace velbrin::view {

// The blurred shadow of a layer's picture: its alpha, blurred to the shadow's
// radius at the device's scale, in the shadow's colour, the layer's size.
//
// Blurring is by far the dearest thing a view paints (a 156-point tile at
// scale 2 takes milliseconds), and a shadowed shape usually paints the same
// on every frame, so shadows are kept: keyed by the layer's size and alpha
// (the shape as painted), the radius, the colour and the scale, a warm paint
// finds its shadow and blurs nothing. The cache holds a few megabytes and
// drops the least recently used shadow first.
[[nodiscard]] QImage shadowOf(const QImage& layer, const Shadow& shadow, double scale);

// How many shadows were blurred (not found) so far, for benchmarks and tests.
[[nodiscard]] std::size_t shadowsBlurred();

}  // namespace velbrin::view
