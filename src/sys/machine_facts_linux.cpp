// The machine probe's Linux sources: DMI for the model and serial, /proc for
// the processor and memory, os-release and the kernel release for the system.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "sys/files.h"
#include "sys/machine_facts.h"
#include "sys/text_lines.h"
#include "sys/utf8.h"

namespace velbrin::sys {

namespace fs = std::filesystem;

namespace {

// A small kernel file as trimmed, valid UTF-8 text; empty when unreadable
// (DMI serials are readable by root only).
std::string readSmall(const fs::path& path) {
    auto text = Files::read(path, 1u << 20);
    if (!text) return {};
    return repairUtf8(trimmed(*text));
}

fs::path under(const fs::path& root, std::string_view absolute) {
    return root / fs::path(absolute).relative_path();
}

// "key<TAB>: value" lines of /proc/cpuinfo and /proc/meminfo.
std::pair<std::string_view, std::string_view> keyValue(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return {trimmed(line), {}};
    return {trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))};
}

template <class Fn>
void forEachLine(std::string_view text, Fn fn) {
    for (auto line : splitLines(text)) fn(line);
}

void readCpuInfo(const fs::path& root, HardwareOverview& hw) {
    auto text = Files::read(under(root, "/proc/cpuinfo"), 4u << 20);
    if (!text) return;
    const std::string clean = repairUtf8(*text);
    std::string modelName, hardware, processor;
    forEachLine(clean, [&](std::string_view line) {
        auto [key, value] = keyValue(line);
        if (key == "processor") {
            ++hw.cpuCores;
        } else if (key == "model name" && modelName.empty()) {
            modelName = value;
        } else if (key == "Hardware" && hardware.empty()) {
            hardware = value;
        } else if (key == "Processor" && processor.empty()) {  // older ARM kernels
            processor = value;
        }
    });
    hw.chip = !modelName.empty() ? modelName : !hardware.empty() ? hardware : processor;
}

// Installed memory in the form macOS writes it ("16 GB"). The kernel keeps
// some memory for itself, so MemTotal falls a little short of the installed
// size; rounding up recovers it.
std::string readMemory(const fs::path& root) {
    auto text = Files::read(under(root, "/proc/meminfo"), 1u << 20);
    if (!text) return {};
    std::string out;
    forEachLine(*text, [&](std::string_view line) {
        auto [key, value] = keyValue(line);
        if (key != "MemTotal" || !out.empty()) return;
        std::uint64_t kib = 0;
        for (char c : value) {
            if (c < '0' || c > '9') break;
            kib = kib * 10 + static_cast<std::uint64_t>(c - '0');
            if (kib > (1ull << 50)) return;
        }
        if (kib == 0) return;
        const double gib = static_cast<double>(kib) / (1024.0 * 1024.0);
        out = std::to_string(static_cast<long long>(std::ceil(gib))) + " GB";
    });
    return out;
}

}  // namespace

HardwareOverview linuxHardware(const fs::path& root) {
    HardwareOverview hw;
    std::string name = readSmall(under(root, "/sys/class/dmi/id/product_name"));
    // Machines without DMI (ARM boards, Apple silicon) name themselves in the device tree.
    if (name.empty()) name = readSmall(under(root, "/proc/device-tree/model"));
    if (!name.empty()) hw.machineName = name;
    hw.modelId = readSmall(under(root, "/sys/class/dmi/id/product_sku"));
    hw.serial = readSmall(under(root, "/sys/class/dmi/id/product_serial"));
    if (hw.serial.empty()) hw.serial = readSmall(under(root, "/proc/device-tree/serial-number"));
    readCpuInfo(root, hw);
    hw.memory = readMemory(root);
    hw.activationLock = false;  // Linux has no account lock of the machine
    return hw;
}

std::string linuxOsVersion(const fs::path& root) {
    auto text = Files::read(under(root, "/etc/os-release"), 1u << 20);
    if (!text) text = Files::read(under(root, "/usr/lib/os-release"), 1u << 20);
    if (!text) return {};
    std::string out;
    forEachLine(*text, [&](std::string_view line) {
        line = trimmed(line);
        if (line.rfind("VERSION_ID=", 0) != 0) return;
        std::string_view v = line.substr(11);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            v = v.substr(1, v.size() - 2);
        }
        out = repairUtf8(v);
    });
    return out;
}

std::string linuxOsBuild(const fs::path& root) {
    return readSmall(under(root, "/proc/sys/kernel/osrelease"));
}

}  // namespace velbrin::sys
