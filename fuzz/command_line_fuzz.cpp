// The command line: the desktop starts the program with whatever URL of our
// scheme a web page opened, and people type options. The arguments are the
// input's NUL-separated pieces: no crash, a usage error always shows the
// help, and whatever is accepted stays within its rule: the agent stays on
// loopback at a real port, a web origin is an http(s) origin with nothing
// after the host, the wait is 0 to 3600 seconds, and URLs are never options.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "fuzz_check.h"

namespace fuzz = velbrin::fuzz;
using velbrin::app::CommandLine;

namespace {

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"velbrin"};
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        args.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const CommandLine c = CommandLine::parse(args);
    if (c.error) fuzz::check(c.mode == CommandLine::Mode::Help, "a usage error shows the help");
    if (c.agentPort) fuzz::check(*c.agentPort >= 1 && *c.agentPort <= 65535, "agent port in range");
    fuzz::check(c.captureWait >= 0 && c.captureWait <= 3600, "wait from 0 to 3600 seconds");
    if (c.mode == CommandLine::Mode::Capture) fuzz::check(!c.captureFile.empty(), "a capture has a file");
    if (c.webOrigin) {
        const std::string& o = *c.webOrigin;
        const std::size_t hostAt = startsWith(o, "https://") ? 8 : startsWith(o, "http://") ? 7 : 0;
        fuzz::check(hostAt > 0, "web origin is http or https");
        fuzz::check(o.size() > hostAt && o.find_first_of("/?#@\\", hostAt) == std::string::npos,
                    "web origin has nothing after its host");
    }
    for (const std::string& url : c.urls) fuzz::check(!url.empty() && url[0] != '-', "a URL is never an option");

    velbrin::Config config;
    const std::string agentBefore = config.agentBase;
    velbrin::app::applyCommandLine(c, config);
    fuzz::check(c.agentPort ? config.agentBase == "http://127.0.0.1:" + std::to_string(*c.agentPort)
                            : config.agentBase == agentBefore,
                "the agent stays on loopback");
    return 0;
}
