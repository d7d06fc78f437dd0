/*
 * Thin glibc heap tuning: one malloc arena, and trimming free pages.
 */
#include "sys/idle_memory.h"

#include <malloc.h>

namespace velbrin::sys {

void useOneMallocArena() {
    ::mallopt(M_ARENA_MAX, 1);
}

void releaseIdleMemory() {
    ::malloc_trim(0);
}

}  // namespace velbrin::sys
