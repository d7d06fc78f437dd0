#pragma once

// The specimens kit-catalog renders, one picture each.

#include <string>
#include <vector>

#include "view/view.h"

namespace velbrin::catalog {

struct Specimen {
    std::string name;  // the PNG's file name, without extension
    double width;      // points
    view::View view;
};

// A specimen's parts labelled in small grey type above them.
[[nodiscard]] view::View labelled(std::string caption, const view::View& content);

// A part of the catalogue: one source file, tools/catalog_<part>.cpp, that
// registers its specimens at start-up, so adding a kit piece's specimens
// touches no other file:
//
//   static const catalog::Part part("tenant-cards", [] { return std::vector<Specimen>{...}; });
class Part {
public:
    using Make = std::vector<Specimen> (*)();
    Part(std::string name, Make make);

    // Every registered part, in name order.
    [[nodiscard]] static std::vector<std::pair<std::string, Make>> all();
};

}  // namespace velbrin::catalog
