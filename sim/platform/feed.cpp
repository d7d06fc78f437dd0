/*
 * Builds the update feed's document and a package whose bytes depend only on the version, so its
 * SHA-256 is stable across runs.
 */
#include "sim/platform/feed.h"

#include "sys/crypto.h"

namespace velbrin::sim::platform {

std::string packageName(const std::string& version) {
    return "Velbrin-" + version + ".pkg";
}

std::string packageBytes(const std::string& version) {
    std::string out = "velbrin demo package " + version + "\n";
    // Some bulk, so a download has a body worth the name.
    while (out.size() < 64 * 1024) out += "velbrin " + version + " - not a real installer package.\n";
    return out;
}

json latestDocument(const PlatformWorld& w) {
    std::string digest = sys::sha256Hex(packageBytes(w.feedVersion));
    // The digest of a different text, so it does not match the package that is served.
    if (w.feedBadDigest) digest = sys::sha256Hex("not the package " + w.feedVersion);
    return {{"version", w.feedVersion},
            {"pkg", w.base + "/downloads/" + packageName(w.feedVersion)},
            {"pkgSha256", digest}};
}

}  // namespace velbrin::sim::platform
