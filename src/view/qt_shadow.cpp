/*
 * Makes a layer's drop shadow by turning its alpha channel into floats, blurring them with
 * repeated box blurs, and writing the result back as premultiplied pixels in the shadow's colour.
 * ShadowCache sits in front of that work. It builds a Key from the layer's size, an FNV-1a hash of
 * its alpha bytes, the radius, the colour and the scale, and returns a stored image when every
 * field matches. On a miss it blurs and stores the result at the front of a most-recently-used
 * list, then evicts from the back to stay under a byte budget. One function-local cache serves all
 * callers behind a mutex.
 */
#include "view/qt_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "view/qt_color.h"

namespace velbrin::view {

namespace {

// Three box blurs of the alpha channel approximate a Gaussian of this sigma.
void blurAlpha(std::vector<float>& a, int w, int h, double sigma) {
    // A sigma this small, or an empty image, leaves the alpha unchanged, so the shadow is the
    // unblurred shape in its colour.
    if (sigma <= 0.1 || w <= 0 || h <= 0) return;
    // Box half-width from sigma, at least 1: sigma 6 gives sqrt(145) = 12.04, halved and rounded
    // to 6, so each box averages 13 samples.
    const int r = std::max(1, static_cast<int>(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0)));
    std::vector<float> tmp(a.size());
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int len = horizontal ? w : h;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> float& {
                return horizontal ? a[static_cast<std::size_t>(l) * w + i] : a[static_cast<std::size_t>(i) * w + l];
            };
            auto out = [&](int i) -> float& {
                return horizontal ? tmp[static_cast<std::size_t>(l) * w + i] : tmp[static_cast<std::size_t>(i) * w + l];
            };
            double sum = 0;
            // Starting window for index 0 covers -r..r; samples past either edge count as
            // transparent (0).
            for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < len) ? at(i) : 0.0f;
            for (int i = 0; i < len; ++i) {
                // Always divides by the full box width, so the zero padding pulls values toward
                // transparent near the edges.
                out(i) = static_cast<float>(sum / (2 * r + 1));
                // Slide the window by one: take in the sample entering on the right, let go of the
                // one leaving on the left.
                const int add = i + r + 1, drop = i - r;
                if (add < len) sum += at(add);
                if (drop >= 0) sum -= at(drop);
            }
        }
        // Every element of tmp was written above, so swapping makes a the result and leaves tmp as
        // scratch for the next pass.
        a.swap(tmp);
    };
    // Three horizontal-then-vertical rounds; each round is one box blur in both directions.
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

QImage blurred(const QImage& layer, const Shadow& s, double scale) {
    const int w = layer.width(), h = layer.height();
    std::vector<float> alpha(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // Reads each scanline as 32-bit QRgb, so the layer must be in a 32-bit ARGB format.
        const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[static_cast<std::size_t>(y) * w + x] = static_cast<float>(qAlpha(line[x])) / 255.0f;
    }
    // Sigma is half the radius in device pixels: radius 6 points at scale 2 gives sigma 6.
    blurAlpha(alpha, w, h, s.radius * scale / 2.0);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor c = toQColor(s.color);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Blurred coverage times the colour's own alpha, e.g. 0.4 coverage and a
            // half-transparent colour give a = 0.2.
            const double a = alpha[static_cast<std::size_t>(y) * w + x] * c.alphaF();
            // Each channel is multiplied by a, as Format_ARGB32_Premultiplied requires; with a =
            // 0.2 the alpha byte is lround(51.0) = 51.
            line[x] = qRgba(static_cast<int>(std::lround(c.red() * a)), static_cast<int>(std::lround(c.green() * a)),
                            static_cast<int>(std::lround(c.blue() * a)), static_cast<int>(std::lround(255 * a)));
        }
    }
    return out;
}

// 64-bit FNV-1a over the alpha bytes: the shape as the layer painted it.
std::uint64_t alphaHash(const QImage& layer) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            // Only alpha enters the hash, because the shadow depends only on the shape's coverage
            // and never on the layer's colours.
            h ^= static_cast<std::uint64_t>(qAlpha(line[x]));
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Equality on every field decides a hit; the size is kept beside the hash so the same alpha bytes
// in a different width and height still miss.
struct Key {
    int width = 0;
    int height = 0;
    std::uint64_t alpha = 0;
    double radius = 0;
    QRgb color = 0;
    double scale = 0;
    bool operator==(const Key&) const = default;
};

class ShadowCache {
public:
    QImage get(const QImage& layer, const Shadow& s, double scale) {
        // The key, including the pass over every pixel for the hash, is built before taking the
        // lock.
        const Key key{layer.width(), layer.height(), alphaHash(layer), s.radius, toQColor(s.color).rgba(), scale};
        std::lock_guard lock(mutex_);
        // Linear search; the list stays short because of the byte budget.
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == key) {
                // splice moves the hit to the front without copying, and it stays valid, so its
                // image can be returned.
                entries_.splice(entries_.begin(), entries_, it);
                return it->image;
            }
        }
        // A miss blurs while holding the lock, so a concurrent lookup waits for it.
        QImage image = blurred(layer, s, scale);
        ++blurred_;
        bytes_ += image.sizeInBytes();
        entries_.push_front({key, image});
        // The size() > 1 guard never evicts the entry just added, so one shadow larger than 4 MiB
        // (more than 1024×1024 four-byte pixels) is still kept on its own.
        while (bytes_ > kMaxBytes && entries_.size() > 1) {
            bytes_ -= entries_.back().image.sizeInBytes();
            entries_.pop_back();
        }
        return image;
    }
    std::size_t blurredCount() const {
        std::lock_guard lock(mutex_);
        return blurred_;
    }

private:
    // Room for the shadows of a few pages' tiles, cards and a toast.
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    struct Entry {
        Key key;
        QImage image;
    };
    mutable std::mutex mutex_;  // the off-screen renderer may paint on other threads
    std::list<Entry> entries_;  // most recently used first
    qsizetype bytes_ = 0;
    std::size_t blurred_ = 0;
};

// Function-local static: built on first use, with initialisation that C++ makes thread-safe.
ShadowCache& cache() {
    static ShadowCache c;
    return c;
}

}  // namespace

QImage shadowOf(const QImage& layer, const Shadow& shadow, double scale) {
    return cache().get(layer, shadow, scale);
}

std::size_t shadowsBlurred() {
    return cache().blurredCount();
}

}  // namespace velbrin::view
