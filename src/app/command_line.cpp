/*
 * Turns the program's argument list into one CommandLine value, then copies the developer settings
 * it carries into a Config. parse walks the arguments once from index 1, so the program name is
 * skipped. An option that takes a value consumes the argument after it. The first malformed option
 * stops the walk with an error and Help mode. Mode options overwrite the mode, so the last one
 * given decides, apart from a repeated --snapshot.
 */
#include "app/command_line.h"

#include <cstdlib>

namespace velbrin::app {

namespace {

// "http://host[:port]" or "https://...": a scheme we open pages with and a
// host, with nothing that could smuggle a path, a query or another host in.
bool isWebOrigin(const std::string& v) {
    std::string rest;
    if (v.rfind("http://", 0) == 0)
        rest = v.substr(7);
    else if (v.rfind("https://", 0) == 0)
        rest = v.substr(8);
    else
        return false;
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty()) return false;
    for (const char c : rest) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

std::string trimSlashes(std::string v) {
    while (!v.empty() && v.back() == '/') v.pop_back();
    return v;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--snapshot") {
            // Without a directory after it the option is ignored and the
            // program starts as usual.
            if (i + 1 >= args.size()) continue;
            ++i;
            // A further --snapshot while the mode is still Snapshot consumes its directory and
            // keeps the first one; if another mode option came in between, the later --snapshot
            // sets mode and directory again.
            if (c.mode == Mode::Snapshot) continue;  // the first one counts
            c.mode = Mode::Snapshot;
            c.snapshotDir = args[i];
        } else if (a == "--capture") {
            // A missing or empty name fails at once; unlike --wait, this option sets the mode
            // itself.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                c.error = "--capture needs a PNG file name";
                c.mode = Mode::Help;
                return c;
            }
            c.mode = Mode::Capture;
            c.captureFile = args[++i];
        } else if (a == "--wait") {
            // --wait only sets the delay and leaves the mode alone, so it may come before or after
            // --capture.
            const std::string v = i + 1 < args.size() ? args[++i] : "";
            char* end = nullptr;
            const double seconds = v.empty() ? -1 : std::strtod(v.c_str(), &end);
            // end must reach the terminator, so trailing text such as "5s" fails; !(seconds >= 0)
            // also rejects NaN, and an infinity fails the 3600 bound. A missing value became -1
            // only so that it fails here.
            if (v.empty() || *end != '\0' || !(seconds >= 0) || seconds > 3600) {
                c.error = "--wait needs a number of seconds from 0 to 3600";
                c.mode = Mode::Help;
                return c;
            }
            c.captureWait = seconds;
        } else if (a == "--agent-port") {
            int port = 0;
            const std::string v = i + 1 < args.size() ? args[++i] : "";
            // At most five digits keeps std::stoi from overflowing; leading zeros pass, so "08080"
            // gives 8080, while "0" and "65536" fail the range test below.
            bool digits = !v.empty() && v.size() <= 5 && v.find_first_not_of("0123456789") == std::string::npos;
            if (digits) port = std::stoi(v);
            if (!digits || port < 1 || port > 65535) {
                c.error = "--agent-port needs a port number from 1 to 65535";
                c.mode = Mode::Help;
                return c;
            }
            c.agentPort = port;
        } else if (a == "--web-origin") {
            const std::string v = i + 1 < args.size() ? args[++i] : "";
            if (!isWebOrigin(v)) {
                c.error = "--web-origin needs an http or https origin, such as http://127.0.0.1:8080";
                c.mode = Mode::Help;
                return c;
            }
            // Stored without trailing slashes, which the check above tolerated.
            c.webOrigin = trimSlashes(v);
        } else if (a == "--host-root") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                c.error = "--host-root needs a folder";
                c.mode = Mode::Help;
                return c;
            }
            c.hostRoot = args[++i];
        } else if (a == "--status") {
            c.mode = Mode::Status;
        } else if (a == "--version") {
            c.mode = Mode::Version;
        } else if (a == "--help" || a == "-h") {
            c.mode = Mode::Help;
        } else if (a.rfind("-psn_", 0) == 0) {
            // The macOS launcher's process serial number; not ours to read.
        } else if (!a.empty() && a[0] != '-') {
            c.urls.push_back(a);
        } else {
            // An empty argument also lands here and is reported as "unknown option: " with nothing
            // after it.
            c.error = "unknown option: " + a;
            c.mode = Mode::Help;
            return c;
        }
    }
    return c;
}

// Returns a string literal, so the pointer stays valid for the whole run and is never freed.
const char* CommandLine::helpText() {
    return "usage: velbrin [--status | --snapshot DIR | --capture FILE.png [--wait S] | --version | --help]\n"
           "               [--agent-port N] [--web-origin URL] [--host-root DIR] [velbrin://...]\n"
           "  (no option)     run the menu-bar application\n"
           "  --status        print what the program knows as one JSON object, then exit\n"
           "  --snapshot DIR  render the gallery of named states to PNG files in DIR, then exit\n"
           "  --capture FILE.png [--wait S]\n"
           "                  run off screen with the panel open for S seconds (default 6), then write\n"
           "                  the panel to FILE.png and its texts to FILE.txt, and exit\n"
           "  --version       print the version\n"
           "  --agent-port N  (developer) reach the local agent at 127.0.0.1:N instead of its fixed port\n"
           "  --web-origin URL  (developer) open the platform's pages at this http(s) origin (the demo's simulator)\n"
           "  --host-root DIR   (developer) read the machine's /proc, /sys and /etc from DIR\n"
           "  velbrin://verified  hand this link to the running program (it refreshes the agent's state)\n"
           "environment: VELBRIN_API (server base URL), VELBRIN_UPDATE_FEED (update feed URL)\n";
}

}  // namespace velbrin::app

namespace velbrin::app {

void applyCommandLine(const CommandLine& commandLine, Config& config) {
    if (commandLine.agentPort) config.agentBase = "http://127.0.0.1:" + std::to_string(*commandLine.agentPort);
    if (commandLine.webOrigin) config.webOrigin = *commandLine.webOrigin;
    if (commandLine.hostRoot) config.hostRoot = *commandLine.hostRoot;
    // Assigned on every call and true only in Snapshot mode, so any earlier value is replaced.
    config.galleryMode = commandLine.mode == CommandLine::Mode::Snapshot;
}

}  // namespace velbrin::app
