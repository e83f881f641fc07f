// The dump set a selected image belongs to, as one line for the window: its other parts found
// beside it and the console's true region.
#pragma once

#include <string>

// "ROM1 3.02E, NVM SCPH-39004, MEC 3.06: region Europe (from MEC)" for the image at `path`;
// empty when no other part of a set lies beside it. Only the image itself and the files named
// as parts (.rom1, .nvm, "_DVD_ROM.bin" ...) in its folder are read.
std::string setStatusOf(const std::string& path);
