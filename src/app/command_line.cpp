#include "app/command_line.h"

namespace velbrin::app {

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--snapshot") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                c.error = "--snapshot needs a directory";
                c.mode = Mode::Help;
                return c;
            }
            c.mode = Mode::Snapshot;
            c.snapshotDir = args[++i];
        } else if (a == "--status") {
            c.mode = Mode::Status;
        } else if (a == "--version") {
            c.mode = Mode::Version;
        } else if (a == "--help" || a == "-h") {
            c.mode = Mode::Help;
        } else if (a.rfind("-psn_", 0) == 0) {
            // The macOS launcher's process serial number; not ours to read.
        } else {
            c.error = "unknown option: " + a;
            c.mode = Mode::Help;
            return c;
        }
    }
    return c;
}

const char* CommandLine::helpText() {
    return "usage: velbrin [--status | --snapshot DIR | --version | --help]\n"
           "  (no option)     run the menu-bar application\n"
           "  --status        print what the program knows as one JSON object, then exit\n"
           "  --snapshot DIR  render the gallery of named states to PNG files in DIR, then exit\n"
           "  --version       print the version\n"
           "environment: VELBRIN_API (server base URL), VELBRIN_UPDATE_FEED (update feed URL)\n";
}

}  // namespace velbrin::app
