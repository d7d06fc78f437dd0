#pragma once

#include <string>
#include <utility>

namespace velbrin::tenant {

// State of the Apple-account verification started from the panel.
struct VerifyUI {
    enum class Case { unavailable, none, starting, waiting };

    Case state = Case::none;
    std::string message;  // only for `unavailable`: the text to show

    static VerifyUI unavailable(std::string message) { return {Case::unavailable, std::move(message)}; }
    static VerifyUI none() { return {}; }
    static VerifyUI starting() { return {Case::starting, {}}; }
    static VerifyUI waiting() { return {Case::waiting, {}}; }

    [[nodiscard]] bool is(Case c) const { return state == c; }

    // The same case, and for `unavailable` the same message.
    bool operator==(const VerifyUI& other) const {
        return state == other.state && (state != Case::unavailable || message == other.message);
    }

    [[nodiscard]] const char* caseName() const {
        switch (state) {
            case Case::unavailable:
                return "unavailable";
            case Case::none:
                return "none";
            case Case::starting:
                return "starting";
            case Case::waiting:
                return "waiting";
        }
        return "none";
    }
};

}  // namespace velbrin::tenant
