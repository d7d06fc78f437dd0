#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "async/task.h"
#include "sys/env.h"
#include "sys/process.h"

namespace velbrin::owner {

// What this machine is: model, chip, memory, disk, system, serial.
struct MachineInfo {
    std::string machineName = "Mac";  // marketing name, e.g. "Mac mini"
    std::string modelId;              // model identifier, e.g. "Mac14,3"
    std::string chip;
    int cpuCores = 0;
    std::string memory;  // as the system writes it, e.g. "16 GB"
    std::int64_t diskTotal = 0;
    std::int64_t diskFree = 0;
    std::string osVersion;
    std::string osBuild;
    std::string serial;
    bool activationLock = false;

    bool operator==(const MachineInfo&) const = default;

    // "M2 Pro · 16 GB · 512 GB · 15.1": the non-empty parts.
    [[nodiscard]] std::string specLine() const;
    // "Mac mini · M2 Pro · 16 GB · …": the name, then specLine(), empty ones dropped.
    [[nodiscard]] std::string nameAndSpec() const;

    // A disk size as a shopper knows it: decimal units, snapped to the nominal
    // sizes 128/256/512/1000 GB when within 15 % below them; "" for <= 0.
    [[nodiscard]] static std::string size(std::int64_t bytes);

    // Probes the machine on a worker thread; never fails (missing sources
    // leave the defaults). `env` must outlive the task.
    [[nodiscard]] static async::Task<MachineInfo> load(const Env& env);

    // The probe itself; blocks on the tools. On a macOS-like host (one with
    // system_profiler under hostRoot) the macOS tools are the sources, else
    // the Linux files under hostRoot.
    [[nodiscard]] static MachineInfo probe(sys::ProcessRunner& tools, const std::filesystem::path& hostRoot);
};

}  // namespace velbrin::owner
