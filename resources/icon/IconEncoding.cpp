#include "IconEncoding.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string_view>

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

// PNG numbers are big-endian, unlike everything in the icon.
void put32BigEndian(Bytes& out, std::uint32_t value) {
    put8(out, value >> 24);
    put8(out, (value >> 16) & 0xFFu);
    put8(out, (value >> 8) & 0xFFu);
    put8(out, value & 0xFFu);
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

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const auto kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
        return table;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc = kTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const Bytes& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

void putChunk(Bytes& out, std::string_view type, const Bytes& data) {
    put32BigEndian(out, size32(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32BigEndian(out, crc32(out.data() + typeStart, out.size() - typeStart));
}

// A zlib stream of stored (uncompressed) deflate blocks: the output depends on nothing but the
// input, whatever zlib the machine has, so the checked-in PNGs can be compared byte for byte.
Bytes storedZlib(const Bytes& data) {
    constexpr std::size_t kMaxBlock = 0xFFFF;
    Bytes out;
    put8(out, 0x78);  // deflate, 32 KiB window
    put8(out, 0x01);  // no preset dictionary; the check bits make 0x7801 a multiple of 31
    std::size_t pos = 0;
    do {
        const std::size_t length = std::min(kMaxBlock, data.size() - pos);
        const bool last = pos + length == data.size();
        put8(out, last ? 1u : 0u);
        put16(out, static_cast<unsigned>(length));
        put16(out, static_cast<unsigned>(~length & 0xFFFFu));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                   data.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    } while (pos < data.size());
    put32BigEndian(out, adler32(data));
    return out;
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

Bytes png(const PixelArt& art, const Palette& palette, int scale) {
    if (scale < 1 || kSize * scale > 0xFFFF) {
        throw std::invalid_argument("PNG scale out of range: " + std::to_string(scale));
    }
    // An indexed PNG of just the colours drawn, with entry 0 for transparent: a quarter of the
    // size of RGBA, which counts as the image data is stored uncompressed.
    std::map<std::uint8_t, std::uint8_t> pngIndex;
    for (const Pixel& pixel : art.pixels) {
        if (pixel.opaque) {
            pngIndex.emplace(pixel.index, 0);
        }
    }
    if (pngIndex.size() > 255) {
        throw std::invalid_argument("too many colours for an indexed PNG with transparency");
    }
    Bytes plte = {0, 0, 0};
    for (auto& [paletteIndex, index] : pngIndex) {
        index = static_cast<std::uint8_t>(plte.size() / 3);
        plte.push_back(palette[paletteIndex].red);
        plte.push_back(palette[paletteIndex].green);
        plte.push_back(palette[paletteIndex].blue);
    }

    const auto side = static_cast<std::uint32_t>(kSize * scale);
    Bytes header;
    put32BigEndian(header, side);
    put32BigEndian(header, side);
    put8(header, 8);  // bits per index
    put8(header, 3);  // indexed colour
    put8(header, 0);  // deflate
    put8(header, 0);  // standard filters
    put8(header, 0);  // not interlaced

    Bytes scanlines;
    for (std::uint32_t y = 0; y < side; ++y) {
        put8(scanlines, 0);  // filter: none
        for (std::uint32_t x = 0; x < side; ++x) {
            const Pixel& pixel = art.at(static_cast<int>(x) / scale, static_cast<int>(y) / scale);
            put8(scanlines, pixel.opaque ? pngIndex.at(pixel.index) : 0u);
        }
    }

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(out, "IHDR", header);
    putChunk(out, "PLTE", plte);
    putChunk(out, "tRNS", Bytes{0});  // entry 0 clear, the rest opaque
    putChunk(out, "IDAT", storedZlib(scanlines));
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace icon
