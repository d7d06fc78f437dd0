#include "owner/qr_view.h"

#include <optional>

#include "owner/qr_image.h"
#include "ui/asset.h"
#include "ui/palette.h"
#include "view/accessible.h"
#include "view/image.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

// The page is rebuilt on every state change while the code stays the same:
// encode each text once. Views are built on the main thread only.
const std::optional<sys::Bitmap>& qrFor(const std::string& text) {
    static std::string lastText;
    static std::optional<sys::Bitmap> lastImage;
    static bool made = false;
    if (!made || text != lastText) {
        lastText = text;
        lastImage = makeQR(text);
        made = true;
    }
    return lastImage;
}

View tile(double radius) {
    return ZStack({RoundedRectangle(radius).fill(white), RoundedRectangle(radius).strokeBorder(rmLine, 1)});
}

}  // namespace

View QRView(const std::string& text) {
    const auto& image = qrFor(text);
    View code = image ? BitmapImage(*image) : View();
    const ImageRef symbol = Asset::symbol();
    View centre = symbol ? Image(symbol).frame(22, 22).frame(34, 34).background(tile(10)) : View();
    return ZStack({code.padding(8), centre})
        .frame(156, 156)
        .background(tile(16).shadow(black.opacity(0.08), 12, 0, 6))
        .accessibilityLabel("绑定二维码")
        // A screen reader reads the link the code holds, which can be typed in anywhere.
        .modifier(Accessible{.role = AccessibleRole::Image, .name = text, .description = "二维码"});
}

}  // namespace velbrin::owner
