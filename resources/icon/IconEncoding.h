#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PixelArt.h"

namespace icon {

using Bytes = std::vector<std::uint8_t>;

// The resource id under which the Windows executable stores the image.
inline constexpr std::uint16_t kImageResourceId = 30001;

// The 8-bit icon image: bitmap header, palette, colour indexes, AND mask, all
// bottom row first, and eight closing zero bytes.
Bytes iconImage(const PixelArt& art, const Palette& palette);

// A complete .ico file that holds just this one image.
Bytes iconFile(const Bytes& image);

// The icon group resource data: one entry that points at kImageResourceId.
Bytes iconGroup(const Bytes& image);

}  // namespace icon
