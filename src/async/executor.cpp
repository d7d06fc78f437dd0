/*
 * Holds the one process-wide executor pointer; current() prints a message and aborts if none is
 * set, rather than handing back null.
 */
#include "async/executor.h"

#include <cstdio>
#include <cstdlib>

namespace velbrin::async {

namespace {
Executor* g_current = nullptr;
}

Executor& current() {
    if (!g_current) {
        std::fprintf(stderr, "velbrin: no executor installed\n");
        std::abort();
    }
    return *g_current;
}

void setCurrent(Executor* executor) {
    g_current = executor;
}

}  // namespace velbrin::async
