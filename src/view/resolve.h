#pragma once

// Turning a View into a tree of boxes: environments flow down, button styles
// are applied with the pressed and enabled state of the moment, periodic views
// are built for the current time, and whatever the host must act on (tasks,
// appear/disappear handlers, timers) is collected.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "async/clock.h"
#include "view/layout.h"
#include "view/view.h"

namespace velbrin::view {

// The part of a host's state that shapes the tree.
struct HostState {
    std::uint64_t pressed = 0;                      // id of the pressed control, 0 for none
    std::map<std::uint64_t, double> scrollOffsets;  // by scroll view id
    async::WallTime now{};                          // for periodic views
    double seconds = 0;                             // monotonic, for animations
};

class Resolver {
public:
    explicit Resolver(const HostState& host) : host_(host) {}

    [[nodiscard]] const HostState& host() const { return host_; }

    // Resolves `view` as the next child of `parent`. Its identity is its slot:
    // the place it was declared in among its parent's children, counting the
    // empty ones (a conditional child that is absent keeps its slot, so its
    // later siblings keep theirs). By default the slot is the child's position.
    void addChild(Box& parent, const View& view, const ViewEnv& env);
    void addChild(Box& parent, const View& view, const ViewEnv& env, std::size_t slot);
    // Same, with an identity taken from a key instead of the child's position.
    void addKeyedChild(Box& parent, const View& view, const ViewEnv& env, const std::string& key);
    // A root box.
    Box makeRoot(const View& view, const ViewEnv& env);

    // What the host must act on once the tree is built.
    std::map<std::string, TaskFn> tasks;
    std::map<std::string, Action> appear;
    std::map<std::string, Action> disappear;
    std::optional<double> rebuildAfter;  // seconds until a periodic view changes
    bool animating = false;              // a spinner wants frames

    void requestRebuild(double afterSeconds) {
        if (!rebuildAfter || afterSeconds < *rebuildAfter) rebuildAfter = afterSeconds;
    }

private:
    void resolveInto(Box& box, const View& view, const ViewEnv& env, std::uint64_t id);
    const HostState& host_;
};

[[nodiscard]] std::uint64_t mixId(std::uint64_t a, std::uint64_t b);
[[nodiscard]] std::uint64_t hashKey(const std::string& key);

}  // namespace velbrin::view
