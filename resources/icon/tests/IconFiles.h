#pragma once

// The checked-in icon files and their sources, as the tests read them. The paths come from
// the build (ICON_FILE, ICON_ART, ...).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "PixelArt.h"

namespace icon_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const icon::PixelArt& drawing() {
    static const icon::PixelArt art = [] {
        std::ifstream in(ICON_ART);
        return icon::readPixelArt(in, ICON_ART);
    }();
    return art;
}

inline const icon::Palette& paletteFile() {
    static const icon::Palette palette = [] {
        std::ifstream in(ICON_PALETTE);
        return icon::readPalette(in, ICON_PALETTE);
    }();
    return palette;
}

inline icon::Rgb colourAt(int x, int y) {
    return paletteFile()[drawing().at(x, y).index];
}

}  // namespace icon_test
