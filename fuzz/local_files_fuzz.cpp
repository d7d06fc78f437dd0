// Files on this machine the program reads: the defaults file, the credential
// file, /proc/stat, /proc/meminfo, etc/machine-info and os-release. The bytes
// are written into a private folder and read the way the program reads them:
// no crash, and every text taken from them is UTF-8.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "owner/device_credential.h"
#include "sys/defaults.h"
#include "sys/files.h"
#include "sys/host_load.h"
#include "sys/machine_facts.h"

namespace fs = std::filesystem;
namespace fuzz = velbrin::fuzz;
using namespace velbrin;

namespace {

const fs::path& root() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("velbrin-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d / "etc");
        fs::create_directories(d / "data" / "Velbrin");
        return d;
    }();
    return dir;
}

void put(const fs::path& file, std::string_view bytes) {
    (void)sys::Files::writeAtomically(file, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)sys::parseProcStat(text);
    (void)sys::parseMeminfo(text);
    fuzz::checkUtf8(sys::parseMachineInfoPrettyName(text), "pretty host name");

    put(root() / "etc" / "os-release", text);
    fuzz::checkUtf8(sys::linuxOsVersion(root()), "os-release version");

    Env env;
    env.files = sys::Files(root() / "data", root(), root());
    put(owner::DeviceCredential::file(env), text);
    fuzz::checkUtf8(owner::DeviceCredential::load(env), "credential");

    const fs::path defaultsFile = root() / "defaults.json";
    put(defaultsFile, text);
    {
        sys::Defaults defaults(defaultsFile);
        fuzz::checkUtf8(defaults.string("customName"), "saved name");
        if (auto list = defaults.stringList("notifiedViolations"))
            for (const auto& id : *list) fuzz::checkUtf8(id, "saved violation id");
        // A save must survive whatever was read.
        defaults.setString("customName", "Mac");
    }
    return 0;
}
