#pragma once

#include <string>

#include "sim/platform/world.h"

namespace velbrin::sim::platform {

// The update feed: /downloads/latest.json names the published version and a
// package on this server whose SHA-256 it states (deliberately wrong while
// `feedBadDigest` is set, for the updater's digest check).
json latestDocument(const PlatformWorld& w);
std::string packageName(const std::string& version);
// The package's bytes: a fixed function of the version, so its digest is too.
std::string packageBytes(const std::string& version);

}  // namespace velbrin::sim::platform
