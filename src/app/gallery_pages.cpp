#include "app/gallery_mode.h"

namespace velbrin::app {

gallery::Pages galleryPages(const Env&) {
    gallery::Pages pages;
    return pages;
}

}  // namespace velbrin::app
