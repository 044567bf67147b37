// Writes the icon files from the pixel art and the palette:
//   icon_generate <pixel-art.txt> <palette.txt> <output folder>
//
// The .ico and the Windows resources are the program's own fixed byte layout; the PNGs are
// written by Qt's PNG writer, so their bytes follow the zlib of the machine and only their
// pixels are compared.

#include <QImage>
#include <QString>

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

// An indexed image of just the colours drawn, entry 0 transparent: a quarter of the size of
// RGBA in the file.
QImage drawing(const icon::PixelArt& art, const icon::Palette& palette, int scale) {
    std::map<std::uint8_t, int> imageIndex;
    for (const icon::Pixel& pixel : art.pixels) {
        if (pixel.opaque) {
            imageIndex.emplace(pixel.index, 0);
        }
    }
    QList<QRgb> colours = {qRgba(0, 0, 0, 0)};
    for (auto& [paletteIndex, index] : imageIndex) {
        index = static_cast<int>(colours.size());
        const icon::Rgb& c = palette[paletteIndex];
        colours.push_back(qRgb(c.red, c.green, c.blue));
    }
    if (colours.size() > 256) {
        throw std::invalid_argument("too many colours for an indexed PNG");
    }
    const int side = icon::kSize * scale;
    QImage image(side, side, QImage::Format_Indexed8);
    image.setColorTable(colours);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const icon::Pixel& pixel = art.at(x / scale, y / scale);
            line[x] = static_cast<uchar>(pixel.opaque ? imageIndex.at(pixel.index) : 0);
        }
    }
    return image;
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
    for (const int scale : kPngScales) {
        const std::string name = "memory-types-" + std::to_string(icon::kSize * scale) + ".png";
        writePng(outDir / "png" / name, drawing(art, palette, scale));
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
