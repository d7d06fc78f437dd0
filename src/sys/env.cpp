/*
 * Fills the process's Env from three sources: build-time macros and environment variables give
 * Config, and ProcessServices builds the real services in Impl and points the Env's interface
 * pointers at them. Env::process hands out whatever setProcess last installed and aborts when
 * nothing was.
 */
#include "sys/env.h"

#include <cstdio>
#include <cstdlib>

#include "sys/dbus_notifier.h"
#include "sys/qt_http.h"
#include "sys/qt_workspace.h"

#ifndef VELBRIN_WEB_ORIGIN
#define VELBRIN_WEB_ORIGIN "https://velbrin.example"
#endif
#ifndef VELBRIN_INSTALLER_IDENTITY
#define VELBRIN_INSTALLER_IDENTITY ""
#endif
#ifndef VELBRIN_VERSION
#define VELBRIN_VERSION "0.0.0"
#endif

namespace velbrin {

namespace {
// Not owned: setProcess stores the pointer as given, so the Env must stay alive while process()
// can be called.
Env* g_process = nullptr;

std::optional<std::string> environment(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and one set to "" both read as absent, so VELBRIN_API= leaves no override
    // at all.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}
}  // namespace

Config Config::fromBuildAndEnvironment() {
    Config c;
    c.webOrigin = VELBRIN_WEB_ORIGIN;
    c.apiOverride = environment("VELBRIN_API");
    c.updateFeedOverride = environment("VELBRIN_UPDATE_FEED");
    c.version = VELBRIN_VERSION;
    c.installerIdentity = VELBRIN_INSTALLER_IDENTITY;
    return c;
}

Env& Env::process() {
    if (!g_process) {
        std::fprintf(stderr, "velbrin: no process environment installed\n");
        std::abort();
    }
    return *g_process;
}

void Env::setProcess(Env* env) {
    g_process = env;
}

struct ProcessServices::Impl {
    sys::QtHttp http;
    sys::Defaults defaults;
    sys::PosixProcessRunner tools;
    sys::DbusNotifier notifier;
    sys::QtWorkspace workspace;
    sys::QtPasteboard pasteboard;
    // The defaults file lives under the home folder of `files`, so Files must be filled before
    // Impl is built.
    explicit Impl(const sys::Files& files) : defaults(sys::Defaults::standardFile(files.homeDir())) {}
};

ProcessServices::ProcessServices() {
    env_.config = Config::fromBuildAndEnvironment();
    env_.files = sys::Files::fromEnvironment();
    // env_.files is filled first because Impl reads its home folder; the pointers below stay valid
    // only while this object owns impl_.
    impl_ = std::make_unique<Impl>(env_.files);
    env_.http = &impl_->http;
    env_.defaults = &impl_->defaults;
    env_.tools = &impl_->tools;
    env_.notifier = &impl_->notifier;
    env_.workspace = &impl_->workspace;
    env_.pasteboard = &impl_->pasteboard;
}

ProcessServices::~ProcessServices() = default;

}  // namespace velbrin
