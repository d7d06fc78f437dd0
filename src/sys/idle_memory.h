#pragma once

namespace velbrin::sys {

// One malloc arena for the whole process: the few helper threads (D-Bus,
// network, X events, lookups) would otherwise each keep an arena whose pages
// stay with the process. Call before any thread starts.
void useOneMallocArena();

// Gives the heap's free pages back to the system. Building and painting a
// page frees much of what it allocated, and without this the freed pages
// stay with the process until the heap's top happens to be free.
void releaseIdleMemory();

}  // namespace velbrin::sys
