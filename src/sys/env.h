#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sys/defaults.h"
#include "sys/files.h"
#include "sys/http.h"
#include "sys/notifier.h"
#include "sys/process.h"
#include "sys/workspace.h"

namespace velbrin {

// Settings fixed for the life of the process.
struct Config {
    std::string webOrigin;                          // the platform's https origin (build setting)
    std::optional<std::string> apiOverride;         // VELBRIN_API, as given; empty counts as unset
    std::optional<std::string> updateFeedOverride;  // VELBRIN_UPDATE_FEED, as given; empty counts as unset
    std::string agentBase = "http://127.0.0.1:47817";
    std::string version;            // this build's version
    std::string installerIdentity;  // signing identity an update package must carry
    std::string packageTool = "/usr/sbin/pkgutil";
    bool galleryMode = false;
    std::filesystem::path hostRoot = "/";  // where /proc, /sys and /etc are read from

    // The build's settings and the process environment.
    static Config fromBuildAndEnvironment();
};

// The bundle of services a state object may use. Production builds one for the
// process (Env::process()); tests build their own with fakes and sandboxes.
struct Env {
    Config config;
    sys::Files files{"", "", ""};
    sys::Http* http = nullptr;
    sys::Defaults* defaults = nullptr;
    sys::ProcessRunner* tools = nullptr;
    sys::Notifier* notifier = nullptr;
    sys::Workspace* workspace = nullptr;
    sys::Pasteboard* pasteboard = nullptr;

    // The process's Env; must have been installed with setProcess.
    static Env& process();
    static void setProcess(Env* env);
};

// Owns the real services behind a production Env. Create it on the main
// thread after the Qt application object exists.
class ProcessServices {
public:
    ProcessServices();
    ~ProcessServices();
    Env& env() { return env_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Env env_;
};

}  // namespace velbrin
