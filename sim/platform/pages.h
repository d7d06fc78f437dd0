#pragma once

#include <optional>
#include <string>

#include "sim/platform/world.h"

namespace velbrin::sim::platform {

// The web pages of the platform stand-in, for a person at a browser: an
// overview, the page a bind QR code links to (with the phone's buttons), the
// managed-join page, the payout page, and the fixed pages the program opens.
std::string indexPage(const PlatformWorld& w);
std::string sessionPage(const PlatformWorld& w, const BindSession& s);
std::string joinPage(const PlatformWorld& w, const Device& d);
std::string payoutPage(const PlatformWorld& w);
// /owner-terms, /terms, /me, /contact, /help/local; none for other paths.
std::optional<std::string> fixedPage(const std::string& path);
std::string notFoundPage(const std::string& what);

}  // namespace velbrin::sim::platform
