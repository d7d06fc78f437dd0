#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velbrin::sys {

// A range of this process's address space.
struct MappedRange {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const MappedRange&) const = default;
};

// The font files' mappings (as /proc/PID/smaps lists them) whose resident
// pages can leave the process without loss: read-only, private, holding no
// page of their own (no copy-on-write page), and with something resident.
[[nodiscard]] std::vector<MappedRange> droppableFontMappings(std::string_view smaps);

// One malloc arena for the whole process: the few helper threads (D-Bus,
// network, X events, lookups) would otherwise each keep an arena whose pages
// stay with the process. Call before any thread starts.
void useOneMallocArena();

// Gives back memory the process holds but no longer uses: free heap pages go
// back to the system, and the font files' pages read while faces were opened
// leave the process (they stay in the page cache; a later read maps them
// again). Returns the size of the font mappings released, in KiB. Call it on
// the thread that opens and closes font faces (the main thread), so no font
// mapping it reads can go away before its pages are released.
std::size_t releaseIdleMemory();

}  // namespace velbrin::sys
