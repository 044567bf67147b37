/*
 * Builds a single JSON object in one string and prints it to standard output in one call. The
 * window's own values and two sample error texts come first, then an array with one object for
 * each entry of layout::kControls. Strings pass through quoted, colours through rgb and lengths
 * through twipsToPixels, so the output holds pixels and not twips.
 */
#include <cstdio>
#include <string>
#include <string_view>

#include "EventBoundary.h"
#include "RuntimeError.h"
#include "layout.h"

// Writes the layout table as JSON, so that the browser suite compares the
// page with the table itself: each control's place in window pixels, its
// colour, text and settings, and the window's own.

namespace {

// Escapes quotes, backslashes, carriage returns and line feeds, and adds the outer quotes. JSON
// allows no raw control characters in a string, so the table's texts must not contain others, such
// as tabs. A text of a"b comes out as "a\"b".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                // Bytes of multi-byte UTF-8 characters never equal the ASCII cases above, so
                // Cyrillic text passes through unchanged.
                out += c;
        }
    }
    return out + "\"";
}

// The array's order is red, green, blue, whatever the order in the packed value; pure green, for
// example, gives [0,255,0].
std::string rgb(std::uint32_t bgr) {
    const layout::Rgb colour = layout::colorToRgb(bgr);
    return "[" + std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue) + "]";
}

std::string_view kindName(layout::ControlKind kind) {
    switch (kind) {
        case layout::ControlKind::Frame:
            return "frame";
        case layout::ControlKind::OptionButton:
            return "option";
        case layout::ControlKind::Timer:
            return "timer";
        case layout::ControlKind::TextBox:
            return "textBox";
        case layout::ControlKind::Slider:
            return "slider";
        case layout::ControlKind::Label:
            return "label";
    }
    // Reached only by a value that matches none of the enumerators above; the kind is then an
    // empty string.
    return "";
}

}  // namespace

int main() {
    const layout::WindowSpec& spec = layout::kMainForm;
    // Both report strings come from EventBoundary's own functions, given an error that is created
    // but not thrown.
    std::string out =
        "{\"caption\":" + quoted(layout::windowCaption()) +
        ",\"programName\":" + quoted(layout::programName()) +
        ",\"width\":" + std::to_string(layout::twipsToPixels(spec.clientWidthTwips)) +
        ",\"height\":" + std::to_string(layout::twipsToPixels(spec.clientHeightTwips)) +
        ",\"background\":" + rgb(spec.backColor) + ",\"fontFace\":" + quoted(spec.font.face) +
        ",\"fontPoints\":" + std::to_string(spec.font.pointSize) + ",\"outOfRangeReport\":" +
        quoted(EventBoundary::reportText(runtime_errors::subscriptOutOfRange())) +
        ",\"outOfRangeLine\":" +
        quoted(EventBoundary::reportLine(runtime_errors::subscriptOutOfRange())) +
        ",\"controls\":[";
    bool first = true;
    for (const layout::ControlSpec& entry : layout::kControls) {
        int left = layout::twipsToPixels(entry.rect.left);
        int top = layout::twipsToPixels(entry.rect.top);
        // A control inside a container has its place relative to it, so the container's offset is
        // added: 8 pixels within a frame at 100 give 108. Each part is converted before the sum,
        // so any rounding is done per rectangle. Without a container the place already counts from
        // the window.
        if (const layout::ControlSpec* container = layout::containerOf(entry)) {
            left += layout::twipsToPixels(container->rect.left);
            top += layout::twipsToPixels(container->rect.top);
        }
        // The comma goes before each object but the first, since JSON allows none after the last.
        out += first ? "{" : ",{";
        first = false;
        // A control without a colour of its own gets a bare null, which a reader can tell from a
        // colour array. The minimum and maximum are written for every kind of control, not just
        // sliders.
        out += "\"id\":" + quoted(layout::objectName(entry)) +
               ",\"kind\":" + quoted(kindName(entry.kind)) +
               ",\"index\":" + std::to_string(entry.index) + ",\"rect\":[" + std::to_string(left) +
               "," + std::to_string(top) + "," +
               std::to_string(layout::twipsToPixels(entry.rect.width)) + "," +
               std::to_string(layout::twipsToPixels(entry.rect.height)) + "]" +
               ",\"background\":" + (entry.backColor ? rgb(*entry.backColor) : "null") +
               ",\"text\":" + quoted(entry.text) +
               ",\"accessibleName\":" + quoted(layout::accessibleName(entry)) +
               ",\"visible\":" + (entry.visible ? "true" : "false") +
               ",\"minimum\":" + std::to_string(entry.minimum) +
               ",\"maximum\":" + std::to_string(entry.maximum) + "}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
