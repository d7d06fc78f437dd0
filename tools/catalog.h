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

[[nodiscard]] std::vector<Specimen> controlSpecimens();
[[nodiscard]] std::vector<Specimen> textSpecimens();
[[nodiscard]] std::vector<Specimen> layoutSpecimens();
[[nodiscard]] std::vector<Specimen> windowSpecimens();
[[nodiscard]] std::vector<Specimen> cardSpecimens();

}  // namespace velbrin::catalog
