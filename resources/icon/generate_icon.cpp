// Writes the icon files from the pixel art and the palette:
//   icon_generate <pixel-art.txt> <palette.txt> <output folder>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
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
        write(outDir / "png" / name, icon::png(art, palette, scale));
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
