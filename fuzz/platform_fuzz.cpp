// Every answer of the platform server (device record, bind session, session
// poll, setup answers, payout), read through the real calls from a canned
// HTTP answer: no crash, and every text taken from them is UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fake_http.h"
#include "fuzz_check.h"
#include "owner/backend.h"

namespace fuzz = velbrin::fuzz;
using velbrin::owner::Backend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    fuzz::CannedHttp http(200, body);
    velbrin::Env env;
    env.config.apiOverride = "http://127.0.0.1:9";
    env.http = &http;
    const std::string secret = "fuzz-secret";

    if (auto me = fuzz::runTask(Backend::me(env, secret)); me && *me) {
        const auto& d = me->value();
        fuzz::checkUtf8(d.id, "device id");
        for (const auto* text :
             {&d.name, &d.ownerName, &d.ownerType, &d.serial, &d.hostStatus, &d.joinStep, &d.joinUrl})
            fuzz::checkUtf8(*text, "device record text");
    }
    if (auto s = fuzz::runTask(Backend::createBindSession(env, {}, "Mac", secret)); s && *s) {
        fuzz::checkUtf8(s->value().code, "bind code");
        fuzz::checkUtf8(s->value().url, "bind url");
    }
    if (auto poll = fuzz::runTask(Backend::bindStatus(env, "C1", secret)); poll && *poll)
        fuzz::checkUtf8(poll->value(), "bind status");
    if (auto payout = fuzz::runTask(Backend::payoutStatus(env, secret)); payout && *payout)
        fuzz::checkUtf8(payout->value(), "payout status");
    if (auto join = fuzz::runTask(Backend::startManagedJoin(env, secret)); join && *join)
        fuzz::checkUtf8(join->value(), "join url");
    (void)fuzz::runTask(Backend::agreeOwner(env, secret));
    (void)fuzz::runTask(Backend::setOwnerType(env, velbrin::owner::OwnerType{}, secret));
    return 0;
}
