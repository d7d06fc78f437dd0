/*
 * Parses the arguments once and dispatches on the mode: help, version, status and snapshot return
 * their own exit codes, while capture and tray both end in runTrayApp.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/gallery_mode.h"
#include "app/status_command.h"
#include "app/tray_app.h"

#ifndef VELBRIN_VERSION
#define VELBRIN_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    using velbrin::app::CommandLine;
    const CommandLine cl = CommandLine::parse(std::vector<std::string>(argv, argv + argc));
    switch (cl.mode) {
        case CommandLine::Mode::Help:
            if (cl.error) std::fprintf(stderr, "velbrin: %s\n", cl.error->c_str());
            std::fputs(CommandLine::helpText(), cl.error ? stderr : stdout);
            // Exit 2 marks a usage error, whose message and help go to stderr; help asked for goes
            // to stdout with 0.
            return cl.error ? 2 : 0;
        case CommandLine::Mode::Version:
            std::printf("velbrin %s\n", VELBRIN_VERSION);
            return 0;
        case CommandLine::Mode::Status:
            return velbrin::app::runStatusCommand(argc, argv, cl);
        case CommandLine::Mode::Snapshot:
            return velbrin::app::runGalleryMode(argc, argv, cl);
        case CommandLine::Mode::Capture:
            // The program as it runs, drawn off screen: no display needed.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // Capture falls through to the tray run with the offscreen platform already in the
            // environment, replacing any value set there.
            break;
        case CommandLine::Mode::Tray:
            break;
    }
    return velbrin::app::runTrayApp(argc, argv, cl);
}
