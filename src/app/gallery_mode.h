#pragma once

#include "app/command_line.h"
#include "app/gallery.h"

namespace velbrin::app {

// The pages this build draws in the gallery, built on the shared objects.
[[nodiscard]] gallery::Pages galleryPages(const Env& env);

// `velbrin --snapshot DIR`: the gallery into DIR, off screen, then exit 0.
// No update check, no upgrade watch, no binding.
int runGalleryMode(int argc, char** argv, const CommandLine& commandLine);

}  // namespace velbrin::app
