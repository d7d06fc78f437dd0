// The update feed and the package tool's verdict: no crash, texts UTF-8, a
// decoded feed re-encodes to an equal one, and a package name never leaves
// its folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "update/latest.h"

namespace fuzz = velbrin::fuzz;
using namespace velbrin::update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)signatureAccepted(text, "Developer ID Installer: Velbrin Ltd (AB12CD34EF)");
    auto latest = decodeLatest(text);
    if (!latest) return 0;
    fuzz::checkUtf8(latest->version, "version");
    fuzz::checkUtf8(latest->pkg, "pkg");
    fuzz::checkUtf8(latest->pkgSha256, "pkgSha256");
    nlohmann::json encoded = {{"version", latest->version}};
    if (latest->pkg) encoded["pkg"] = *latest->pkg;
    if (latest->pkgSha256) encoded["pkgSha256"] = *latest->pkgSha256;
    fuzz::check(decodeLatest(encoded.dump()) == latest, "feed: decode(encode(x)) == x");
    // "Velbrin-..1.pkg" is an odd name but a name in its folder; "/" or a
    // whole name of dots would not be.
    if (auto name = packageFileName(latest->version))
        fuzz::check(name->find('/') == std::string::npos && *name != "." && *name != "..",
                    "package name stays in its folder");
    return 0;
}
