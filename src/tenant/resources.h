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

    // A fresh sample against the process-wide previous CPU sample, which it updates.
    [[nodiscard]] static Resources read(const Env& env);
    // The same against a previous sample the caller keeps.
    [[nodiscard]] static Resources read(const Env& env, std::optional<CpuSample>& previous);
};

}  // namespace velbrin::tenant
