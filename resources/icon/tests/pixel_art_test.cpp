// Reading the pixel art and the palette: what the text may hold, and the faults that must
// stop the generator with the line to look at.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "PixelArt.h"

namespace {

std::string paletteText(int entries) {
    std::string text = "# a comment line\n";
    for (int i = 0; i < entries; ++i) {
        text += std::to_string(i) + " 000000\n";
    }
    return text;
}

std::string artText(int rows, const std::string& firstRow) {
    std::string text = "key . transparent\nkey a 7   the note after the index\nkey b 255\n\n";
    for (int i = 0; i < rows; ++i) {
        text += (i == 0 ? firstRow : std::string(32, '.')) + "\n";
    }
    return text;
}

// Only std::runtime_error is turned into text; another exception type escapes and fails the test
// by itself. Text that is accepted gives "(no error)", which matches no expected message.
std::string errorOf(auto read, const std::string& text) {
    std::istringstream in(text);
    try {
        read(in, "src");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(ReadPalette, TakesHexColoursCommentsAndWindowsLineEnds) {
    std::string text = paletteText(256);
    // The first match is entry 1, as entries such as 11 come later. The nine characters include
    // the newline, so the replacement can end the line with CR LF.
    text.replace(text.find("1 000000\n"), 9, "1 80C0FF  # a note\r\n");
    std::istringstream in(text);
    const icon::Palette palette = icon::readPalette(in, "src");
    EXPECT_EQ(palette[1], (icon::Rgb{.red = 0x80, .green = 0xC0, .blue = 0xFF}));
    EXPECT_EQ(palette[255], icon::Rgb{});
}

TEST(ReadPalette, RejectsAMalformedPalette) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    std::string outOfOrder = paletteText(256);
    outOfOrder.replace(outOfOrder.find("\n3 "), 3, "\n4 ");
    std::string badColour = paletteText(256);
    badColour.replace(badColour.find("2 000000"), 8, "2 00000G");
    std::string shortColour = paletteText(256);
    shortColour.replace(shortColour.find("2 000000"), 8, "2 00000");
    const Case cases[] = {
        {"too few entries", paletteText(255), "src: 255 entries, expected 256"},
        {"too many entries", paletteText(257), "src:258: more than 256 entries"},
        {"index out of order", outOfOrder, "src:5: expected entry 3"},
        {"not hex", badColour, "src:4: colour is not six hex digits: 00000G"},
        {"five digits", shortColour, "src:4: colour is not six hex digits: 00000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(icon::readPalette, c.text), c.error) << c.what;
    }
}

TEST(ReadPixelArt, MapsKeysToIndexesAndTransparency) {
    std::string text = artText(32, "ab" + std::string(30, '.'));
    // Only the last row ends in CR LF. Its CR must not count as a 33rd pixel.
    text.replace(text.rfind('\n'), 1, "\r\n");
    std::istringstream in(text);
    const icon::PixelArt art = icon::readPixelArt(in, "src");
    EXPECT_TRUE(art.at(0, 0).opaque);
    EXPECT_EQ(art.at(0, 0).index, 7);
    EXPECT_TRUE(art.at(1, 0).opaque);
    EXPECT_EQ(art.at(1, 0).index, 255);
    // A transparent pixel still has an index, and it is 0, so `opaque` alone tells it from a drawn
    // pixel of entry 0.
    EXPECT_FALSE(art.at(2, 0).opaque);
    EXPECT_EQ(art.at(2, 0).index, 0);
    EXPECT_FALSE(art.at(31, 31).opaque);
}

TEST(ReadPixelArt, RejectsAMalformedDrawing) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    const std::string row = std::string(32, '.');
    const Case cases[] = {
        {"short row", artText(32, std::string(31, '.')), "src:5: row of 31 pixels, expected 32"},
        {"long row", artText(32, row + "a"), "src:5: row of 33 pixels, expected 32"},
        {"unknown key", artText(32, "x" + std::string(31, '.')),
         "src:5: key 'x' not in the legend"},
        {"too few rows", artText(31, row), "src: 31 rows, expected 32"},
        {"too many rows", artText(33, row), "src: 33 rows, expected 32"},
        {"index too big", "key c 256\n" + artText(32, row),
         "src:1: palette index out of 0..255: 256"},
        {"key twice", "key a 1\n" + artText(32, row), "src:3: key 'a' given twice"},
        {"no index", "key c\n" + artText(32, row),
         "src:1: expected: key <character> <index or transparent>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(icon::readPixelArt, c.text), c.error) << c.what;
    }
}

}  // namespace
