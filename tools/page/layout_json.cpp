/*
 * Builds a single JSON object in one string and prints it at the end. The window's values come
 * first, then the control table is walked in its creation order to fill the "controls" array.
 * Texts go through jsonQuoted, which adds the quotes and escapes, while numbers, booleans and null
 * are appended bare.
 */
#include <cstdio>
#include <string>
#include <string_view>

#include "JsonText.h"
#include "layout.h"

// Writes the layout table as JSON, so that the browser suite compares the
// page with the table itself: each control's place in window pixels, its
// colour, text and settings, and the window's own.

namespace {

// Red comes first in the array although it is the lowest byte of the number: 0x0080C0FF gives
// [255,192,128].
std::string rgb(std::uint32_t bgr) {
    const layout::Rgb colour = layout::colorToRgb(bgr);
    return "[" + std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue) + "]";
}

}  // namespace

int main() {
    const layout::WindowProperties& form = layout::kMainForm;
    // Sizes use the default 96 dpi, so 6915 by 5175 twips are written as 461 by 345.
    std::string out =
        "{\"caption\":" + jsonQuoted(layout::windowCaption()) +
        ",\"programName\":" + jsonQuoted(layout::programName()) +
        ",\"description\":" + jsonQuoted(layout::kDescription) +
        ",\"width\":" + std::to_string(layout::twipsToPixels(form.clientWidthTwips)) +
        ",\"height\":" + std::to_string(layout::twipsToPixels(form.clientHeightTwips)) +
        ",\"background\":" + rgb(form.backColor) + ",\"fontFace\":" + jsonQuoted(form.font.face) +
        ",\"fontPoints\":" + std::to_string(form.font.pointSize) + ",\"controls\":[";
    bool first = true;
    for (const layout::ControlProperties& entry : layout::kControls) {
        // Option1_3 lies at 240,1200 inside a frame at 1440,600, so its rectangle is written as
        // [112,120,241,20].
        const layout::PixelRect r = layout::windowPixelRect(entry);
        // The comma goes before each entry but the first, which leaves none trailing.
        out += first ? "{" : ",{";
        first = false;
        // A single control has index -1 here, and one without a background in the table gets null.
        out += "\"id\":" + jsonQuoted(layout::objectName(entry)) +
               ",\"kind\":" + jsonQuoted(layout::kindName(entry.kind)) +
               ",\"index\":" + std::to_string(entry.index) + ",\"rect\":[" +
               std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.width) + "," + std::to_string(r.height) + "]" +
               ",\"background\":" + (entry.backColor ? rgb(*entry.backColor) : "null") +
               ",\"text\":" + jsonQuoted(entry.text) +
               ",\"accessibleName\":" + jsonQuoted(layout::accessibleName(entry)) +
               ",\"visible\":" + (entry.visible ? "true" : "false") +
               ",\"minimum\":" + std::to_string(entry.minimum) +
               ",\"maximum\":" + std::to_string(entry.maximum) + "}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
