#include "ui/asset.h"

#include <map>

namespace velbrin::ui {

view::ImageRef Asset::image(const std::string& name) {
    // Main thread only, like every view. Misses are remembered too, so a
    // missing resource is looked for once.
    static std::map<std::string, view::ImageRef> loaded;
    auto it = loaded.find(name);
    if (it == loaded.end()) it = loaded.emplace(name, view::VectorImage::fromResource(name + ".svg")).first;
    return it->second;
}

view::ImageRef Asset::lockup() {
    return image("lockup");
}
view::ImageRef Asset::macMini() {
    return image("mac-mini");
}
view::ImageRef Asset::symbol() {
    return image("symbol");
}

}  // namespace velbrin::ui
