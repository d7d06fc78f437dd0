/*
 * Loads SVG data through Qt's SVG renderer into shared, immutable VectorImage objects, and builds
 * leaf views that draw such an image or a raw bitmap. Loading yields null for data the renderer
 * rejects or that has no positive size, and Image of a null reference yields an empty view. A
 * vector image keeps its own size unless it is resizable, in which case it fits the proposal with
 * its aspect kept; a bitmap takes whatever size the proposal sets.
 */
#include "view/image.h"

#include <QByteArray>
#include <QFile>
#include <QSvgRenderer>

#include "view/image_impl.h"
#include "view/nodes.h"
#include "view/painter.h"

namespace velbrin::view {

VectorImage::VectorImage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VectorImage::~VectorImage() = default;

std::shared_ptr<const VectorImage> VectorImage::fromData(std::string_view svg) {
    auto impl = std::make_unique<Impl>();
    impl->renderer = std::make_unique<QSvgRenderer>(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    if (!impl->renderer->isValid()) return nullptr;
    const QRectF box = impl->renderer->viewBoxF();
    const QSize def = impl->renderer->defaultSize();
    // The view box wins; the renderer's default size is used only when the view box is empty.
    impl->size = box.isEmpty() ? Size{static_cast<double>(def.width()), static_cast<double>(def.height())}
                               : Size{box.width(), box.height()};
    if (impl->size.width <= 0 || impl->size.height <= 0) return nullptr;
    return std::shared_ptr<const VectorImage>(new VectorImage(std::move(impl)));
}

std::shared_ptr<const VectorImage> VectorImage::fromFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray data = file.readAll();
    return fromData(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
}

std::shared_ptr<const VectorImage> VectorImage::fromResource(const std::string& fileName) {
    // Loads from Qt's resource system, under the fixed ":/velbrin/" prefix.
    return fromFile(":/velbrin/" + fileName);
}

Size VectorImage::intrinsicSize() const {
    return impl_->size;
}

namespace {

class ImageNode final : public Node {
public:
    ImageNode(ImageRef image, ImageOptions options) : image_(std::move(image)), options_(options) {}

    Size sizeThatFits(Box&, Proposal p) const override {
        const Size own = image_->intrinsicSize();
        if (!options_.resizable) return own;
        // Both sides were checked positive at load, so the ratio is finite and nonzero.
        const double aspect = own.width / own.height;
        if (!p.width && !p.height) return own;
        // Width only: a 100 by 50 image has aspect 2, so a proposed width of 200 gives 200 by 100.
        if (p.width && !p.height) return {*p.width, *p.width / aspect};
        if (!p.width && p.height) return {*p.height * aspect, *p.height};
        const double w = *p.width, h = *p.height;
        // Both axes infinite report infinity on both, which the fit below would not give.
        if (std::isinf(w) && std::isinf(h)) return {w, h};
        // Fit: the largest size of the image's shape inside the proposal.
        return w / aspect <= h ? Size{w, w / aspect} : Size{h * aspect, h};
    }
    void paint(const Box& box, Painter& painter, const PaintContext&) const override {
        painter.drawVector(*image_, {0, 0, box.size.width, box.size.height}, options_.tint);
    }
    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const ImageNode*>(&before);
        // Same image object, compared by pointer, and same tint; a resize alone does not count as
        // painting differently.
        return o && o->image_ == image_ && o->options_.tint == options_.tint;
    }

private:
    ImageRef image_;
    ImageOptions options_;
};

class BitmapNode final : public Node {
public:
    explicit BitmapNode(sys::Bitmap bitmap) : bitmap_(std::move(bitmap)) {}
    Size sizeThatFits(Box&, Proposal p) const override {
        // Unset axes fall back to the bitmap's own size; set ones are taken as they are, so the
        // bitmap stretches with no aspect kept.
        return {p.width.value_or(bitmap_.width), p.height.value_or(bitmap_.height)};
    }
    void paint(const Box& box, Painter& painter, const PaintContext&) const override {
        if (!bitmap_.empty()) painter.drawBitmap(bitmap_, {0, 0, box.size.width, box.size.height});
    }
    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const BitmapNode*>(&before);
        return o && o->bitmap_.width == bitmap_.width && o->bitmap_.height == bitmap_.height &&
               o->bitmap_.pixels == bitmap_.pixels;
    }

private:
    sys::Bitmap bitmap_;
};

}  // namespace

View Image(const ImageRef& image, ImageOptions options) {
    if (!image) return {};
    return View(std::make_shared<ImageNode>(image, options));
}

View BitmapImage(sys::Bitmap bitmap) {
    // Negative sizes count as zero, so a 4 by 3 bitmap needs exactly 12 pixel elements and
    // anything else becomes an empty bitmap that paints nothing.
    const auto expected =
        static_cast<std::size_t>(std::max(0, bitmap.width)) * static_cast<std::size_t>(std::max(0, bitmap.height));
    // A bitmap whose pixels do not match its size draws nothing rather than reading past them.
    if (bitmap.pixels.size() != expected) bitmap = {};
    return View(std::make_shared<BitmapNode>(std::move(bitmap)));
}

}  // namespace velbrin::view
