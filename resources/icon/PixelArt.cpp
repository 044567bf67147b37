/*
 * Turns the two text sources, palette and drawing, into fixed arrays, and rejects input that does
 * not fill them exactly. Both readers go through the stream line by line, split fields with the
 * helpers above them and stop at the first fault with an exception. The palette is stored as it is
 * read. The drawing is collected first and resolved after the last line, so a key may be defined
 * below the rows that use it.
 */
#include "PixelArt.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace icon {
namespace {

// Callers rely on this not returning: they go on to dereference optionals and index arrays right
// after the check.
[[noreturn]] void fail(const std::string& sourceName, int lineNumber, const std::string& what) {
    throw std::runtime_error(sourceName + ":" + std::to_string(lineNumber) + ": " + what);
}

std::string_view withoutComment(std::string_view line) {
    const auto hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

// The views point into the caller's text, so they hold only until that line buffer is read into
// again.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) {
            break;
        }
        // The last word has no blank after it; find_first_of then gives npos, which min cuts down
        // to the end of the text.
        const auto end = std::min(text.find_first_of(" \t", start), text.size());
        result.push_back(text.substr(start, end - start));
        pos = end;
    }
    return result;
}

// Accepts only text that is a number from end to end: "12a" stops early, and an empty, signed or
// overflowing text also gives nullopt.
std::optional<unsigned> parseNumber(std::string_view text, int base) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Lines without the carriage return that a file edited on Windows may carry.
bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

}  // namespace

Palette readPalette(std::istream& in, const std::string& sourceName) {
    Palette palette{};
    std::size_t count = 0;
    std::string line;
    for (int lineNumber = 1; readLine(in, line); ++lineNumber) {
        const auto fields = words(withoutComment(line));
        if (fields.empty()) {
            continue;
        }
        if (fields.size() != 2) {
            fail(sourceName, lineNumber, "expected an index and an RRGGBB colour");
        }
        // The index is written out for the reader; it must agree with the position.
        if (parseNumber(fields[0], 10) != count) {
            // An unreadable index lands here too, because an empty optional differs from every
            // count.
            fail(sourceName, lineNumber, "expected entry " + std::to_string(count));
        }
        // Must come before the store: a 257th line numbered 256 passes the index check and would
        // write past the array.
        if (count == kPaletteSize) {
            fail(sourceName, lineNumber, "more than 256 entries");
        }
        const auto rgb = fields[1].size() == 6 ? parseNumber(fields[1], 16) : std::nullopt;
        if (!rgb) {
            fail(sourceName, lineNumber, "colour is not six hex digits: " + std::string(fields[1]));
        }
        // Each cast keeps the low byte: C0DCC0 shifted by 8 is C0DC, which leaves DC for green.
        palette[count] = Rgb{.red = static_cast<std::uint8_t>(*rgb >> 16),
                             .green = static_cast<std::uint8_t>(*rgb >> 8),
                             .blue = static_cast<std::uint8_t>(*rgb)};
        ++count;
    }
    if (count != kPaletteSize) {
        throw std::runtime_error(sourceName + ": " + std::to_string(count) +
                                 " entries, expected 256");
    }
    return palette;
}

PixelArt readPixelArt(std::istream& in, const std::string& sourceName) {
    std::map<char, std::optional<std::uint8_t>> legend;  // nullopt: transparent
    std::vector<std::pair<int, std::string>> rows;
    std::string line;
    for (int lineNumber = 1; readLine(in, line); ++lineNumber) {
        // Only a leading # makes a comment here, so the character stays usable further along a
        // row.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.starts_with("key ")) {
            const auto fields = words(line);
            if (fields.size() < 3 || fields[1].size() != 1) {
                fail(sourceName, lineNumber, "expected: key <character> <index or transparent>");
            }
            const char key = fields[1].front();
            if (legend.contains(key)) {
                fail(sourceName, lineNumber, std::string("key '") + key + "' given twice");
            }
            if (fields[2] == "transparent") {
                legend[key] = std::nullopt;
                continue;
            }
            const auto index = parseNumber(fields[2], 10);
            // The bound keeps the cast below from wrapping, which would turn 256 into 0.
            if (!index || *index >= kPaletteSize) {
                fail(sourceName, lineNumber,
                     "palette index out of 0..255: " + std::string(fields[2]));
            }
            legend[key] = static_cast<std::uint8_t>(*index);
            continue;
        }
        if (line.size() != static_cast<std::size_t>(kSize)) {
            fail(sourceName, lineNumber,
                 "row of " + std::to_string(line.size()) + " pixels, expected 32");
        }
        rows.emplace_back(lineNumber, line);
    }
    if (rows.size() != static_cast<std::size_t>(kSize)) {
        throw std::runtime_error(sourceName + ": " + std::to_string(rows.size()) +
                                 " rows, expected 32");
    }

    PixelArt art;
    std::size_t pos = 0;
    // The checks above leave 32 rows of 32 characters, so pos ends at 1024 and fills the array in
    // the y * 32 + x order that at() reads.
    for (const auto& [lineNumber, row] : rows) {
        for (const char key : row) {
            const auto entry = legend.find(key);
            if (entry == legend.end()) {
                fail(sourceName, lineNumber, std::string("key '") + key + "' not in the legend");
            }
            art.pixels[pos++] = entry->second ? Pixel{.index = *entry->second, .opaque = true}
                                              : Pixel{.index = 0, .opaque = false};
        }
    }
    return art;
}

}  // namespace icon
