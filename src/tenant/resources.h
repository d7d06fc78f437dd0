#pragma once

#include <cstdint>
#include <optional>

#include "sys/env.h"

namespace velbrin::tenant {

// One sample of this Mac's CPU, memory and disk use; all 0 when nothing was measured.
struct Resources {
    double cpu = 0;        // busy share since the previous sample, 0..1
    double memUsed = 0;    // bytes
    double memTotal = 0;   // bytes
    double diskUsed = 0;   // bytes, start-up volume
    double diskTotal = 0;  // bytes, start-up volume

    // Tick counters kept between samples.
    struct CpuSample {
        std::uint64_t busy = 0;
        std::uint64_t total = 0;
        bool operator==(const CpuSample&) const = default;
    };

    bool operator==(const Resources&) const = default;
    // Whether the resources card would read the same: equal whole percentages
    // of CPU, memory and disk. A new sample that reads the same is not stored,
    // so a panel is not redrawn for a change nobody can see.
    [[nodiscard]] bool readsAs(const Resources& other) const;

    // A fresh sample; the CPU share is measured since `previous`, which the
    // caller keeps and this updates.
    [[nodiscard]] static Resources read(const Env& env, std::optional<CpuSample>& previous);
};

}  // namespace velbrin::tenant
