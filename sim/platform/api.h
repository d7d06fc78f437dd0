#pragma once

#include "sim/platform/world.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace velbrin::sim::platform {

// Answers one call under /api/device/, checking what the program must send:
// the bind-session creation without Authorization and with a 64-hex
// secretHash; every other call with "Device <secret>" whose SHA-256 belongs to
// a bound device (or, for the bind-status poll, to that session), else 401;
// JSON object bodies of exactly the documented keys, every value a string,
// with Content-Type application/json; GET calls without a body. A call that
// breaks these rules gets 400 with the reason, and the request log keeps it.
// Called with the simulator's lock held.
void handleApi(PlatformWorld& w, const httplib::Request& req, httplib::Response& res);

}  // namespace velbrin::sim::platform
