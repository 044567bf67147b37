// Writes the icon files from the pixel art and the palette:
//   icon_generate <pixel-art.txt> <palette.txt> <output folder>
//
// The .ico and the Windows resources are the program's own fixed byte layout; the PNGs are
// written by Qt's PNG writer, so their bytes follow the zlib of the machine and only their
// pixels are compared.

#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "IconEncoding.h"
#include "PixelArt.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPngScales[] = {1, 2, 4, 8};

// The page's app icons: the sizes that a launcher asks for, each a whole number of pixels a
// point of the drawing, so that nearest neighbour keeps every edge crisp.
struct WebIcon {
    const char* name;
    int side;
    int scale;
    bool maskable;
};
// A maskable icon may be cut to any shape that keeps the circle of radius 40 % of its side
// around its middle: the drawing, ten times, stays inside it (a test checks it), on an opaque
// plate that fills the rest.
constexpr WebIcon kWebIcons[] = {
    {"icon-192.png", 192, 6, false},
    {"icon-512.png", 512, 16, false},
    {"icon-maskable-512.png", 512, 10, true},
};
// The plate of the maskable icon: white, as the light plates of the launchers.
constexpr std::uint8_t kPlateIndex = 255;

std::ifstream openInput(const fs::path& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return in;
}

void write(const fs::path& path, const icon::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// An indexed image of just the colours drawn, entry 0 transparent (or the plate's colour):
// a quarter of the size of RGBA in the file. The drawing is enlarged `scale` times and centred
// on a square of `side` pixels.
QImage drawing(const icon::PixelArt& art, const icon::Palette& palette, int scale, int side,
               const icon::Rgb* plate = nullptr) {
    std::map<std::uint8_t, int> imageIndex;
    for (const icon::Pixel& pixel : art.pixels) {
        if (pixel.opaque) {
            imageIndex.emplace(pixel.index, 0);
        }
    }
    QList<QRgb> colours = {plate ? qRgb(plate->red, plate->green, plate->blue) : qRgba(0, 0, 0, 0)};
    for (auto& [paletteIndex, index] : imageIndex) {
        index = static_cast<int>(colours.size());
        const icon::Rgb& c = palette[paletteIndex];
        colours.push_back(qRgb(c.red, c.green, c.blue));
    }
    if (colours.size() > 256) {
        throw std::invalid_argument("too many colours for an indexed PNG");
    }
    const int drawn = icon::kSize * scale;
    const int offset = (side - drawn) / 2;
    if (offset < 0 || side - drawn != 2 * offset) {
        throw std::invalid_argument("the drawing does not fit the icon's middle");
    }
    QImage image(side, side, QImage::Format_Indexed8);
    image.setColorTable(colours);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const int artX = x - offset;
            const int artY = y - offset;
            uchar index = 0;
            if (artX >= 0 && artX < drawn && artY >= 0 && artY < drawn) {
                const icon::Pixel& pixel = art.at(artX / scale, artY / scale);
                index = static_cast<uchar>(pixel.opaque ? imageIndex.at(pixel.index) : 0);
            }
            line[x] = index;
        }
    }
    return image;
}

// The pixels as a C++ header, so that a window can take its icon without an image decoder.
std::string pixelsHeader(const std::vector<std::uint32_t>& pixels) {
    std::string out =
        "// Written by icon_generate from the pixel art and the palette; do not edit.\n"
        "// The icon's pixels as 0xAARRGGBB, top row first.\n"
        "#pragma once\n\n#include <cstdint>\n\nnamespace icon {\n\n"
        "inline constexpr int kPixelsSide = " +
        std::to_string(icon::kSize) + ";\ninline constexpr std::uint32_t kPixels[] = {\n";
    char number[16];
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        std::snprintf(number, sizeof number, "0x%08X,", pixels[i]);
        out += (i % 8 == 0 ? "    " : " ");
        out += number;
        out += (i % 8 == 7 ? "\n" : "");
    }
    out += "};\n\n}  // namespace icon\n";
    return out;
}

void writePng(const fs::path& path, const QImage& image) {
    if (!image.save(QString::fromStdString(path.string()), "PNG")) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void generate(const fs::path& artPath, const fs::path& palettePath, const fs::path& outDir) {
    std::ifstream artIn = openInput(artPath);
    const icon::PixelArt art = icon::readPixelArt(artIn, artPath.string());
    std::ifstream paletteIn = openInput(palettePath);
    const icon::Palette palette = icon::readPalette(paletteIn, palettePath.string());

    const icon::Bytes image = icon::iconImage(art, palette);
    fs::create_directories(outDir / "png");
    write(outDir / "memory-types.ico", icon::iconFile(image));
    write(outDir / "memory-types-image.bin", image);
    write(outDir / "memory-types-group.bin", icon::iconGroup(image));
    const std::string header = pixelsHeader(icon::argbPixels(art, palette));
    write(outDir / "memory-types-pixels.h", icon::Bytes(header.begin(), header.end()));
    for (const int scale : kPngScales) {
        const std::string name = "memory-types-" + std::to_string(icon::kSize * scale) + ".png";
        writePng(outDir / "png" / name, drawing(art, palette, scale, icon::kSize * scale));
    }
    fs::create_directories(outDir / "web");
    for (const WebIcon& web : kWebIcons) {
        writePng(outDir / "web" / web.name,
                 drawing(art, palette, web.scale, web.side,
                         web.maskable ? &palette[kPlateIndex] : nullptr));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: icon_generate <pixel-art.txt> <palette.txt> <output folder>\n";
        return 2;
    }
    try {
        generate(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::cerr << "icon_generate: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
