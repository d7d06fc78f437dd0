#pragma once

#include <string>
#include <utility>

#include "sim/platform/world.h"

namespace velbrin::sim::platform {

// The JSON control interface under /_control, for tests and developers:
//   GET  /_control            owner, sessions, devices (hashes only), feed, failure rules
//   GET  /_control/requests   the last API calls, with what the program got wrong
//   POST /_control/session    {"code" (default: newest), "action": scan|confirm|reject|expire}
//   POST /_control/device     {"id" (default: newest), any device-record field}
//   POST /_control/seed       a seed state (see PlatformWorld::seed)
//   POST /_control/payout     {"status": "active"|"review"|"due"|null}
//   POST /_control/join       {"id" (default: newest), "action": erase|managed}
//   POST /_control/publish    {"version", "badDigest"}
//   POST /_control/fail       {"method", "path", "status", "count", "html"}
//   POST /_control/advance    {"seconds": N}
// Changes answer with the same object as GET /_control.
std::pair<int, json> control(PlatformWorld& w, const std::string& method, const std::string& sub,
                             const std::string& body);

}  // namespace velbrin::sim::platform
