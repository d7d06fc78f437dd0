/*
 * Encodes the text as a QR bitmap at 12 pixels per module.
 */
#include "owner/qr_image.h"

#include "sys/qr_code.h"

namespace velbrin::owner {

std::optional<sys::Bitmap> makeQR(std::string_view text) {
    return sys::encodeQrCode(text, 12);
}

}  // namespace velbrin::owner
