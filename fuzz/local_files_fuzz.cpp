// Files on this machine the program reads: the defaults file, the credential
// file, /proc/stat, /proc/meminfo, /proc/cpuinfo, the DMI and device-tree
// names, the kernel release, the network interfaces' type and carrier,
// etc/machine-info, etc/hostname, os-release and the Apple-account property
// lists. The bytes are written into a private folder and read the way the
// program reads them: no crash, every text taken from them is UTF-8, the
// defaults keep only our keys and types and read back equal once written, and
// a loaded credential saves and loads again unchanged.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "owner/device_credential.h"
#include "sys/defaults.h"
#include "sys/files.h"
#include "sys/host_load.h"
#include "sys/machine_facts.h"
#include "sys/wired_ports.h"
#include "tenant/tenant_model.h"

namespace fs = std::filesystem;
namespace fuzz = velbrin::fuzz;
using namespace velbrin;

namespace {

// A private folder standing in for the host root, the home and the data
// folder; removed when the process exits.
struct Root {
    fs::path dir;
    Root() {
        // In memory where there is such a folder: the readers' files are
        // written for every input, and saves sync.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("velbrin-fuzz-" + std::to_string(::getpid()));
        for (const char* sub : {"etc", "data/Velbrin", "proc/sys/kernel", "proc/device-tree", "sys/class/dmi/id",
                                "sys/class/net/eth0/device", "Library/Preferences"})
            fs::create_directories(dir / sub);
    }
    ~Root() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& root() {
    static const Root r;
    return r.dir;
}

void put(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)sys::parseProcStat(text);
    (void)sys::parseMeminfo(text);
    fuzz::checkUtf8(sys::parseMachineInfoPrettyName(text), "pretty host name");

    const fs::path& r = root();
    for (const char* file :
         {"etc/os-release", "etc/machine-info", "etc/hostname", "proc/cpuinfo", "proc/device-tree/model",
          "proc/sys/kernel/osrelease", "sys/class/dmi/id/product_name", "sys/class/dmi/id/product_sku",
          "sys/class/dmi/id/product_serial", "sys/class/net/eth0/type", "sys/class/net/eth0/carrier"})
        put(r / file, text);
    fuzz::checkUtf8(sys::linuxOsVersion(r), "os-release version");
    fuzz::checkUtf8(sys::linuxOsBuild(r), "kernel release");
    fuzz::checkUtf8(sys::computerName(r), "computer name");
    const sys::HardwareOverview hw = sys::linuxHardware(r);
    fuzz::checkUtf8(hw.machineName, "machine name");
    for (const auto* t : {&hw.modelId, &hw.chip, &hw.memory, &hw.serial}) fuzz::checkUtf8(*t, "hardware text");
    (void)sys::linuxWiredPort(r, {"eth0"});

    Env env;
    env.files = sys::Files(r / "data", r, r);
    put(owner::DeviceCredential::file(env), text);
    if (auto secret = owner::DeviceCredential::load(env)) {
        fuzz::checkUtf8(*secret, "credential");
        fuzz::check(owner::DeviceCredential::save(env, *secret) && owner::DeviceCredential::load(env) == secret,
                    "credential: load(save(x)) == x");
    }

    for (const char* file : {"MobileMeAccounts.plist", "com.apple.appleaccount.informationcache.plist"})
        put(r / "Library" / "Preferences" / file, text);
    fuzz::checkUtf8(tenant::TenantModel::macAppleId(env), "Apple account");

    const nlohmann::json values = sys::readDefaults(text);
    for (const auto& [key, value] : values.items()) {
        fuzz::check((key == "machineName" && value.is_string()) ||
                        (key == "notifiedViolations" && value.is_array() &&
                         std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_string(); })),
                    "defaults: only our keys and types");
    }
    fuzz::checkDocUtf8(values, "defaults texts are UTF-8");
    fuzz::check(sys::readDefaults(values.dump()) == values, "defaults: decode(encode(x)) == x");
    const fs::path defaultsFile = r / "defaults.json";
    put(defaultsFile, text);
    {
        sys::Defaults defaults(defaultsFile);
        fuzz::checkUtf8(defaults.string("machineName"), "saved name");
        // A save must survive whatever was read, and keep the other key.
        const auto violations = defaults.stringList("notifiedViolations");
        defaults.setString("machineName", "Mac");
        fuzz::check(sys::Defaults(defaultsFile).stringList("notifiedViolations") == violations,
                    "defaults: a save keeps the other key");
    }
    return 0;
}
