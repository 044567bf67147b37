#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace icon {

inline constexpr int kSize = 32;
inline constexpr std::size_t kPaletteSize = 256;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, kPaletteSize>;

struct Pixel {
    std::uint8_t index = 0;
    bool opaque = false;
};

// The drawing as read from its text grid: top row first, left to right.
struct PixelArt {
    std::array<Pixel, static_cast<std::size_t>(kSize* kSize)> pixels{};

    const Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSize + x)]; }
};

// Both readers throw std::runtime_error that names the source and the line at fault.
Palette readPalette(std::istream& in, const std::string& sourceName);
PixelArt readPixelArt(std::istream& in, const std::string& sourceName);

}  // namespace icon
