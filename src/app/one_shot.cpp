/*
 * Awaits the work inside a try so that both success and failure reach finish. status starts at 1
 * and becomes 0 only after the await returns.
 */
#include "app/one_shot.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace velbrin::app {

async::Task<void> runOneShot(async::Task<void> work, std::function<void(int)> finish) {
    int status = 1;
    try {
        co_await std::move(work);
        status = 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velbrin: the report failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "velbrin: the report failed with an unknown error\n");
    }
    finish(status);
}

}  // namespace velbrin::app
