#pragma once

#include <string>

namespace velbrin::update {

// The whole state of the application updater; held by the owner state and
// shown by the panel header's menu. It lives with its holder, so the owner
// state does not depend on the updater (the updater depends on the owner
// state, which it writes); it keeps the updater's namespace, whose record it is.
struct UpdateState {
    enum class Case { available, opened, failed, idle, checking, latest, installing };

    Case kind = Case::idle;
    std::string payload;  // the version (available, opened) or the message (failed)

    static UpdateState available(std::string version) { return {Case::available, std::move(version)}; }
    static UpdateState opened(std::string version) { return {Case::opened, std::move(version)}; }
    static UpdateState failed(std::string message) { return {Case::failed, std::move(message)}; }
    static UpdateState idle() { return {Case::idle, {}}; }
    static UpdateState checking() { return {Case::checking, {}}; }
    static UpdateState latest() { return {Case::latest, {}}; }
    static UpdateState installing() { return {Case::installing, {}}; }

    [[nodiscard]] bool is(Case c) const { return kind == c; }
    bool operator==(const UpdateState&) const = default;

    [[nodiscard]] const char* caseName() const {
        switch (kind) {
            case Case::available:
                return "available";
            case Case::opened:
                return "opened";
            case Case::failed:
                return "failed";
            case Case::idle:
                return "idle";
            case Case::checking:
                return "checking";
            case Case::latest:
                return "latest";
            case Case::installing:
                return "installing";
        }
        return "idle";
    }
};

}  // namespace velbrin::update
