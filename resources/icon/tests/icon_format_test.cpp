// The checked-in icon files, read byte by byte: every field, the palette layout, and the
// drawing they carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "IconFiles.h"
#include "PixelArt.h"

namespace {

using icon::kSize;
using icon::Rgb;
using icon_test::Bytes;
using icon_test::readBytes;

// The three accessors load their file on first use and share it between tests; a failed read
// throws, and the next call tries again.
const Bytes& icoFile() {
    static const Bytes bytes = readBytes(ICON_FILE);
    return bytes;
}
const Bytes& image() {
    static const Bytes bytes = readBytes(ICON_IMAGE);
    return bytes;
}
const Bytes& group() {
    static const Bytes bytes = readBytes(ICON_GROUP);
    return bytes;
}

// The total is written out rather than summed, so it checks the offsets below: palette at 40,
// indexes at 1064, mask at 2088, mask end at 2216, and eight more bytes make 2224.
constexpr std::size_t kImageSize = 2224;
constexpr std::size_t kPaletteStart = 40;
constexpr std::size_t kIndexesStart = kPaletteStart + 256 * 4;
constexpr std::size_t kMaskStart = kIndexesStart + 32 * 32;
constexpr std::size_t kMaskEnd = kMaskStart + 32 * 4;

// Starts at the highest byte and shifts it up as lower ones follow: B0 08 00 00 gives 0x08B0,
// which is 2224. An offset past the end throws from at() instead of reading outside.
std::uint32_t littleEndian(const Bytes& bytes, std::size_t offset, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | bytes.at(offset + static_cast<std::size_t>(i));
    }
    return value;
}

struct Field {
    const char* name;
    std::size_t offset;
    int width;
    std::uint32_t expected;
};

// Uses EXPECT, so one wrong field does not hide the others in the table.
void expectFields(const Bytes& bytes, const std::vector<Field>& fields) {
    for (const Field& field : fields) {
        EXPECT_EQ(littleEndian(bytes, field.offset, field.width), field.expected)
            << field.name << " at offset " << field.offset;
    }
}

// Gives 0xRRGGBB, the form of the expected values below, and one that sets can order and compare.
std::uint32_t packed(const Rgb& c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// The palette as the image stores it, four bytes an entry: blue, green, red, zero.
std::array<Rgb, 256> imagePalette() {
    std::array<Rgb, 256> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Entry 1 starts at byte 44: blue there, green at 45, red at 46.
        const std::size_t at = kPaletteStart + 4 * i;
        palette[i] =
            Rgb{.red = image().at(at + 2), .green = image().at(at + 1), .blue = image().at(at)};
    }
    return palette;
}

// Rows of the bitmap and the mask are stored bottom row first.
std::uint8_t indexAt(int x, int y) {
    // Pixel (0, 31) is the first index byte, and (0, 0) comes 31 rows later, at 992.
    return image().at(kIndexesStart + static_cast<std::size_t>((kSize - 1 - y) * kSize + x));
}
bool transparentAt(int x, int y) {
    // Four bytes hold a row of 32 mask bits, leftmost pixel in the highest bit: x = 10 is bit 0x20
    // of byte 1. A set bit means transparent.
    const std::uint8_t maskByte =
        image().at(kMaskStart + static_cast<std::size_t>((kSize - 1 - y) * 4 + x / 8));
    return (maskByte & (0x80 >> (x % 8))) != 0;
}

// The image offset 22 is the 6-byte header plus one 16-byte entry; with the 2224 image bytes that
// makes 2246.
TEST(IconFile, HeaderAndDirectoryEntryDescribeOneImageAfterThem) {
    ASSERT_EQ(icoFile().size(), 2246u);
    expectFields(icoFile(), {
                                {"reserved", 0, 2, 0},
                                {"type (icon)", 2, 2, 1},
                                {"image count", 4, 2, 1},
                                {"width", 6, 1, 32},
                                {"height", 7, 1, 32},
                                {"colour count", 8, 1, 0},
                                {"reserved", 9, 1, 0},
                                {"planes", 10, 2, 1},
                                {"bit count", 12, 2, 8},
                                {"bytes in resource", 14, 4, 2224},
                                {"image offset", 18, 4, 22},
                            });
}

// Both sizes are asserted first because std::equal takes no end for the second range and would run
// past a short file.
TEST(IconFile, CarriesTheImageByteForByte) {
    ASSERT_EQ(image().size(), kImageSize);
    ASSERT_EQ(icoFile().size(), 22 + kImageSize);
    EXPECT_TRUE(std::equal(image().begin(), image().end(), icoFile().begin() + 22));
}

// The group entry matches the .ico entry up to the byte count, then ends in a two-byte resource id
// instead of a four-byte offset: 20 bytes, not 22.
TEST(IconGroup, HoldsOneEntryForImage30001) {
    ASSERT_EQ(group().size(), 20u);
    expectFields(group(), {
                              {"reserved", 0, 2, 0},
                              {"type (icon)", 2, 2, 1},
                              {"image count", 4, 2, 1},
                              {"width", 6, 1, 32},
                              {"height", 7, 1, 32},
                              {"colour count", 8, 1, 0},
                              {"reserved", 9, 1, 0},
                              {"planes", 10, 2, 1},
                              {"bit count", 12, 2, 8},
                              {"bytes in resource", 14, 4, 2224},
                              {"image id", 18, 2, 30001},
                          });
}

// The height counts both bitmaps, 2 * 32. The size field covers 1024 index bytes and 128 mask
// bytes but not the eight closing zeros, which only the directory's 2224 includes.
TEST(IconImage, BitmapHeaderDescribesColourImageAndMask) {
    ASSERT_EQ(image().size(), kImageSize);
    expectFields(image(), {
                              {"header size", 0, 4, 40},
                              {"width", 4, 4, 32},
                              {"height (image and mask)", 8, 4, 64},
                              {"planes", 12, 2, 1},
                              {"bit count", 14, 2, 8},
                              {"compression (BI_RGB)", 16, 4, 0},
                              {"size of image", 20, 4, 1152},
                              {"x pixels per metre", 24, 4, 0},
                              {"y pixels per metre", 28, 4, 0},
                              {"colours used", 32, 4, 256},
                              {"colours important", 36, 4, 0},
                          });
}

// The size assertion also keeps the iterator at kMaskEnd inside the vector.
TEST(IconImage, EndsInEightZeroBytesAfterTheMask) {
    ASSERT_EQ(image().size(), kMaskEnd + 8);
    EXPECT_TRUE(std::all_of(image().begin() + kMaskEnd, image().end(),
                            [](std::uint8_t byte) { return byte == 0; }));
}

TEST(IconImage, PaletteIsPaletteTxtWithZeroFourthBytes) {
    ASSERT_EQ(image().size(), kImageSize);
    const auto palette = imagePalette();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        EXPECT_EQ(palette[i], icon_test::paletteFile()[i]) << "entry " << i;
        EXPECT_EQ(image()[kPaletteStart + 4 * i + 3], 0) << "entry " << i;
    }
}

TEST(IconPalette, KeepsTheReservedSystemColoursAtBothEnds) {
    struct Case {
        std::size_t index;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {0, 0x000000},   {1, 0x800000},   {2, 0x008000},   {3, 0x808000},   {4, 0x000080},
        {5, 0x800080},   {6, 0x008080},   {7, 0xC0C0C0},   {8, 0xC0DCC0},   {9, 0xA6CAF0},
        {246, 0xFFFBF0}, {247, 0xA0A0A4}, {248, 0x808080}, {249, 0xFF0000}, {250, 0x00FF00},
        {251, 0xFFFF00}, {252, 0x0000FF}, {253, 0xFF00FF}, {254, 0x00FFFF}, {255, 0xFFFFFF},
    };
    const auto palette = imagePalette();
    for (const Case& c : cases) {
        EXPECT_EQ(packed(palette[c.index]), c.rgb) << "entry " << c.index;
    }
}

// Takes the twenty reserved entries, 0 to 9 and 246 to 255, from the image itself; their values
// are pinned by the test above.
const std::set<std::uint32_t>& systemColours() {
    static const std::set<std::uint32_t> colours = [] {
        const auto palette = imagePalette();
        std::set<std::uint32_t> result;
        for (std::size_t i = 0; i < 10; ++i) {
            result.insert(packed(palette[i]));
            result.insert(packed(palette[246 + i]));
        }
        return result;
    }();
    return colours;
}

TEST(IconPalette, TenTo218HoldTheRestOfTheColourCubeMostlyDescendingWithOneRepeat) {
    std::set<std::uint32_t> cube;
    for (const std::uint32_t r : {0x00u, 0x33u, 0x66u, 0x99u, 0xCCu, 0xFFu}) {
        for (const std::uint32_t g : {0x00u, 0x33u, 0x66u, 0x99u, 0xCCu, 0xFFu}) {
            for (const std::uint32_t b : {0x00u, 0x33u, 0x66u, 0x99u, 0xCCu, 0xFFu}) {
                if (!systemColours().contains(r << 16 | g << 8 | b)) {
                    cube.insert(r << 16 | g << 8 | b);
                }
            }
        }
    }
    // Six levels a channel give 216 colours. The eight with only 00 and FF are among the reserved
    // ones, which leaves 208.
    ASSERT_EQ(cube.size(), 208u);

    const auto palette = imagePalette();
    std::vector<std::uint32_t> block;
    for (std::size_t i = 10; i <= 218; ++i) {
        block.push_back(packed(palette[i]));
    }
    ASSERT_EQ(block.size(), 209u);
    // The block has 209 entries but the set 208 colours, so equality means that exactly one entry
    // is a repeat.
    EXPECT_EQ(std::set<std::uint32_t>(block.begin(), block.end()), cube)
        << "each colour of the cube but the reserved ones, and nothing else";

    // Equal neighbours count as a break as well. A strictly descending run could hold no repeat,
    // so together with the set check the limit of one means exactly one break.
    int outOfOrder = 0;
    for (std::size_t i = 1; i < block.size(); ++i) {
        outOfOrder += block[i] >= block[i - 1] ? 1 : 0;
    }
    EXPECT_LE(outOfOrder, 1) << "one step may break the descending order: the repeat";
}

TEST(IconPalette, RampsOfRedGreenGreyAndBlueFill219To245) {
    enum class Hue { kRed, kGreen, kGrey, kBlue, kOther };
    // Grey is tested first, so black, which would fit every hue, counts as grey.
    const auto hueOf = [](const Rgb& c) {
        if (c.red == c.green && c.green == c.blue) {
            return Hue::kGrey;
        }
        if (c.green == 0 && c.blue == 0) {
            return Hue::kRed;
        }
        if (c.red == 0 && c.blue == 0) {
            return Hue::kGreen;
        }
        if (c.red == 0 && c.green == 0) {
            return Hue::kBlue;
        }
        return Hue::kOther;
    };
    const auto brightness = [](const Rgb& c) { return c.red + c.green + c.blue; };

    const auto palette = imagePalette();
    std::vector<std::vector<Rgb>> ramps;
    std::vector<Hue> hues;
    for (std::size_t i = 219; i <= 245; ++i) {
        const Hue hue = hueOf(palette[i]);
        ASSERT_NE(hue, Hue::kOther) << "entry " << i << " is no shade of red, green, grey or blue";
        // A new ramp opens whenever the hue changes, so a hue that came back later would add a
        // fifth item and fail the comparison of the order below.
        if (hues.empty() || hues.back() != hue) {
            hues.push_back(hue);
            ramps.emplace_back();
        }
        ramps.back().push_back(palette[i]);
    }
    ASSERT_EQ(hues, (std::vector<Hue>{Hue::kRed, Hue::kGreen, Hue::kGrey, Hue::kBlue}));
    for (const auto& ramp : ramps) {
        EXPECT_GE(ramp.size(), 3u);
        for (std::size_t i = 1; i < ramp.size(); ++i) {
            EXPECT_LT(brightness(ramp[i - 1]), brightness(ramp[i])) << "a ramp runs dark to light";
        }
    }
}

// The reserved colours and the cube block give 20 + 208 = 228. The 27 ramp entries differ from
// each other, so 254 means that just one of them equals a colour found elsewhere.
TEST(IconPalette, HoldsExactly254DistinctColours) {
    std::set<std::uint32_t> distinct;
    for (const Rgb& c : imagePalette()) {
        distinct.insert(packed(c));
    }
    EXPECT_EQ(distinct.size(), 254u);
}

// Compares the stored image with the text drawing, so an edit to the drawing without regenerating
// the icon fails here. Indexes are compared for opaque pixels only; the next test covers the rest.
TEST(IconImage, MaskAndIndexesAreTheDrawing) {
    ASSERT_EQ(image().size(), kImageSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const icon::Pixel& drawn = icon_test::drawing().at(x, y);
            EXPECT_EQ(transparentAt(x, y), !drawn.opaque) << "mask at " << x << "," << y;
            if (drawn.opaque) {
                EXPECT_EQ(indexAt(x, y), drawn.index) << "pixel " << x << "," << y;
            }
        }
    }
}

// Icons are drawn by ANDing the screen with the mask and XORing the colour over it. Where the mask
// is set, only black, index 0, leaves the background unchanged.
TEST(IconImage, TransparentPixelsAreBlackSoTheMaskInvertsNothing) {
    ASSERT_EQ(image().size(), kImageSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (transparentAt(x, y)) {
                EXPECT_EQ(indexAt(x, y), 0) << "pixel " << x << "," << y;
            }
        }
    }
}

// These totals describe this particular drawing, so a deliberate redraw has to update them.
TEST(IconImage, OpaqueBurgerOf655PixelsIn18MostlyOrangeAndBrownColours) {
    ASSERT_EQ(image().size(), kImageSize);
    const auto palette = imagePalette();
    int opaque = 0;
    int orangeOrBrown = 0;
    std::set<std::uint8_t> used;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (transparentAt(x, y)) {
                continue;
            }
            ++opaque;
            used.insert(indexAt(x, y));
            const Rgb& c = palette[indexAt(x, y)];
            // Orange and brown are taken as red above green above blue, both strictly, so greys
            // never count.
            orangeOrBrown += c.red > c.green && c.green > c.blue ? 1 : 0;
        }
    }
    EXPECT_EQ(opaque, 655);
    EXPECT_EQ(used.size(), 18u);
    // Doubling avoids a division: with 655 opaque pixels, at least 328 must match.
    EXPECT_GT(2 * orangeOrBrown, opaque);
}

TEST(IconImage, MarginsAreClearAndTheOutlineRounded) {
    ASSERT_EQ(image().size(), kImageSize);
    // Three rows at the top and two at the bottom.
    for (const int y : {0, 1, 2, kSize - 2, kSize - 1}) {
        for (int x = 0; x < kSize; ++x) {
            EXPECT_TRUE(transparentAt(x, y)) << "pixel " << x << "," << y;
        }
    }
    // The corners of the burger's bounding box stay clear.
    int left = kSize, right = -1, top = kSize, bottom = -1;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!transparentAt(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // With no opaque pixel, left would still be 32 and right -1; stopping here keeps the corner
    // lookups inside the image.
    ASSERT_LE(left, right);
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                               std::pair{right, bottom}}) {
        EXPECT_TRUE(transparentAt(x, y)) << "corner " << x << "," << y;
    }
}

}  // namespace
