#pragma once

// What the tree walker learns about a laid-out tree: controls, helps, texts,
// editors, scroll views, probes and animated boxes, each with the clip it is
// seen through. Every node type reports itself through Node::index, so a new
// node type is one class, and the walker knows no node type.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "view/geometry.h"
#include "view/path.h"

namespace velbrin::view {

struct Box;
class ButtonNode;
class ProbeNode;

inline constexpr Rect kUnclipped{-1e9, -1e9, 2e9, 2e9};

struct TreeIndex {
    struct Control {
        const Box* box = nullptr;
        const ButtonNode* node = nullptr;
        Rect hitFrame;
        Shape shape = Shape::rectangle();
        Rect clip;
    };
    struct Help {
        Rect frame;
        Rect clip;
        std::string text;
    };
    struct Animated {
        const Box* box = nullptr;
        Rect visible;          // the part of its frame not clipped away
        double every = 0.125;  // seconds between its frames
    };

    std::vector<Control> controls;
    std::vector<Help> helps;
    std::vector<std::pair<std::string, Rect>> ids;
    std::vector<const Box*> texts;
    std::vector<std::string> labels;
    std::vector<const Box*> editors;
    std::vector<const Box*> scrolls;
    std::vector<std::pair<const ProbeNode*, Rect>> probes;
    std::vector<Animated> animated;

    // While walking: the clip in root coordinates, and the control whose
    // content shape a single-child chain below it may still declare.
    Rect clip = kUnclipped;
    std::optional<std::size_t> openControl;

    void clipTo(const Rect& r) { clip = clip.intersected(r); }
};

}  // namespace velbrin::view
