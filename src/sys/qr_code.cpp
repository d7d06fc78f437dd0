#include "sys/qr_code.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace velbrin::sys {

std::optional<Bitmap> encodeQrCode(std::string_view text, int moduleSize) {
    // No QR code holds more than about 3 kB; the bound also keeps the size an int.
    if (moduleSize <= 0 || text.size() > 4096) return std::nullopt;
    // Byte mode over the raw bytes: the string encoder would stop at a NUL
    // and re-case letters for alphanumeric mode.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0) return std::nullopt;

    constexpr std::uint32_t kDark = 0xFF000000u;
    constexpr std::uint32_t kLight = 0xFFFFFFFFu;
    const int modules = code->width + 2;  // one light module of border on each side
    Bitmap image;
    image.width = image.height = modules * moduleSize;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kLight);
    for (int my = 0; my < code->width; ++my) {
        for (int mx = 0; mx < code->width; ++mx) {
            if (!(code->data[my * code->width + mx] & 1)) continue;
            const int x0 = (mx + 1) * moduleSize, y0 = (my + 1) * moduleSize;
            for (int y = y0; y < y0 + moduleSize; ++y) {
                std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width + x0, moduleSize,
                            kDark);
            }
        }
    }
    return image;
}

}  // namespace velbrin::sys
