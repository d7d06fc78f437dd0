#include "view/png.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace velbrin::view {

std::optional<std::vector<unsigned char>> encodePng(const sys::Bitmap& bitmap) {
    if (bitmap.empty() || bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height) {
        return std::nullopt;
    }
    // A view of the pixels, not a copy: the bitmap outlives the encoding.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                       static_cast<qsizetype>(bitmap.width) * 4, QImage::Format_ARGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

}  // namespace velbrin::view
