#include "IconEncoding.h"

namespace icon {
namespace {

constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr std::size_t kPixelBytes = static_cast<std::size_t>(kSize * kSize);
constexpr std::size_t kMaskRowBytes = static_cast<std::size_t>(kSize / 8);
constexpr std::size_t kMaskBytes = kMaskRowBytes * static_cast<std::size_t>(kSize);
constexpr std::size_t kClosingZeroBytes = 8;
constexpr std::size_t kDirectoryBytes = 6 + 16;

void put8(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
}

void put16(Bytes& out, unsigned value) {
    put8(out, value & 0xFFu);
    put8(out, (value >> 8) & 0xFFu);
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

std::uint32_t size32(std::size_t size) {
    return static_cast<std::uint32_t>(size);
}

// The start of both the file's directory and the group resource: reserved, type 1 (icon),
// one image.
void putIconDirHeader(Bytes& out) {
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
}

// The fields that the file's directory entry and the group entry share.
void putEntryFields(Bytes& out, const Bytes& image) {
    put8(out, kSize);
    put8(out, kSize);
    put8(out, 0);  // colour count: 0 means 256 at 8 bits per pixel
    put8(out, 0);
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, size32(image.size()));
}

}  // namespace

Bytes iconImage(const PixelArt& art, const Palette& palette) {
    Bytes out;
    put32(out, kBitmapHeaderSize);
    put32(out, kSize);
    put32(out, 2 * kSize);  // the colour image and the mask, one above the other
    put16(out, 1);          // planes
    put16(out, 8);          // bits per pixel
    put32(out, 0);          // BI_RGB
    put32(out, size32(kPixelBytes + kMaskBytes));
    put32(out, 0);  // pixels per metre, x
    put32(out, 0);  // and y
    put32(out, size32(kPaletteSize));
    put32(out, 0);  // all colours important

    for (const Rgb& colour : palette) {
        put8(out, colour.blue);
        put8(out, colour.green);
        put8(out, colour.red);
        put8(out, 0);
    }

    // Transparent pixels are black, so the mask only lets the background through and
    // inverts nothing.
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            const Pixel& pixel = art.at(x, y);
            put8(out, pixel.opaque ? pixel.index : 0u);
        }
    }

    for (int y = kSize - 1; y >= 0; --y) {
        for (std::size_t byte = 0; byte < kMaskRowBytes; ++byte) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (!art.at(static_cast<int>(byte) * 8 + bit, y).opaque) {
                    bits |= 0x80u >> bit;
                }
            }
            put8(out, bits);
        }
    }

    // Counted in the image size that the directory and the group entry give.
    out.insert(out.end(), kClosingZeroBytes, 0);
    return out;
}

Bytes iconFile(const Bytes& image) {
    Bytes out;
    putIconDirHeader(out);
    putEntryFields(out, image);
    put32(out, size32(kDirectoryBytes));  // the image follows the directory
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

Bytes iconGroup(const Bytes& image) {
    Bytes out;
    putIconDirHeader(out);
    putEntryFields(out, image);
    put16(out, kImageResourceId);
    return out;
}

}  // namespace icon
