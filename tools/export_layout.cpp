// Writes what other programs take from the layout, so that none of them keeps
// a copy of it:
//   export_layout table        the layout table as JSON: the page's build, the
//                              browser suites and the Tkinter peer read it
//   export_layout manifest     what the page's web app manifest takes from it
//   export_layout peer-header  the same table as a C header, for the GTK peer
// Pixels at 96 dpi. The page's build runs it under node, the bench natively.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "JsonText.h"
#include "MainFormControls.h"
#include "MainFormLogic.h"
#include "layout.h"

namespace {

// The shares as the logic fills them at load, with the option it selects.
class Recorder : public MainFormControls {
public:
    void SelectOption(std::int16_t index) override { selected = index; }
    void SetShareDisplay(std::int32_t) override {}
    int selected = 0;
};

struct Shares {
    int values[4];
    int selected;
};

Shares loadedShares() {
    Recorder recorder;
    MainFormLogic logic(recorder);
    logic.Form_Load();
    Shares result{};
    for (int i = 0; i < 4; ++i) {
        result.values[i] = logic.shares()[static_cast<std::size_t>(i)];
    }
    result.selected = recorder.selected;
    return result;
}

int px(int twips) {
    return layout::twipsToPixels(twips);
}

std::string number(int value) {
    return std::to_string(value);
}

// [a,b,...], as JSON writes a list of numbers.
std::string list(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out += out.empty() ? '[' : ',';
        out += number(value);
    }
    return out + ']';
}

// [red, green, blue], or null for the platform's own colour.
std::string rgbArray(const std::optional<std::uint32_t>& bgr) {
    if (!bgr) {
        return "null";
    }
    const layout::Rgb colour = layout::colorToRgb(*bgr);
    return list({colour.red, colour.green, colour.blue});
}

// 0xRRGGBB, or -1 for the platform's own colour.
long rgbNumber(const std::optional<std::uint32_t>& bgr) {
    if (!bgr) {
        return -1;
    }
    const layout::Rgb rgb = layout::colorToRgb(*bgr);
    return long{rgb.red} << 16 | long{rgb.green} << 8 | rgb.blue;
}

bool inFrame(const layout::ControlProperties& entry) {
    return entry.container == layout::Container::Frame1;
}

// Each control's place twice: "rect" in the window, as the page and the
// browser suites place it, and "containerRect" in its container, as the
// peers nest the options in their frame.
std::string table() {
    const layout::WindowProperties& form = layout::kMainForm;
    const Shares shares = loadedShares();
    std::string out =
        "{\"caption\":" + jsonQuoted(layout::windowCaption()) +
        ",\"programName\":" + jsonQuoted(layout::programName()) +
        ",\"description\":" + jsonQuoted(layout::kDescription) +
        ",\"width\":" + number(px(form.clientWidthTwips)) +
        ",\"height\":" + number(px(form.clientHeightTwips)) +
        ",\"background\":" + rgbArray(form.backColor) +
        ",\"fontFace\":" + jsonQuoted(form.font.face) +
        ",\"fontPoints\":" + number(form.font.pointSize) + ",\"shares\":" +
        list({shares.values[0], shares.values[1], shares.values[2], shares.values[3]}) +
        ",\"selected\":" + number(shares.selected) + ",\"controls\":[";
    bool first = true;
    for (const layout::ControlProperties& entry : layout::kControls) {
        const layout::PixelRect r = layout::windowPixelRect(entry);
        const layout::PixelRect own = layout::rectInPixels(entry.rect);
        out += first ? "{" : ",{";
        first = false;
        out += "\"id\":" + jsonQuoted(layout::objectName(entry)) +
               ",\"kind\":" + jsonQuoted(layout::kindName(entry.kind)) +
               ",\"index\":" + number(entry.index) +
               ",\"rect\":" + list({r.left, r.top, r.width, r.height}) +
               ",\"inFrame\":" + (inFrame(entry) ? "true" : "false") +
               ",\"containerRect\":" + list({own.left, own.top, own.width, own.height}) +
               ",\"background\":" + rgbArray(entry.backColor) +
               ",\"text\":" + jsonQuoted(entry.text) +
               ",\"accessibleName\":" + jsonQuoted(layout::accessibleName(entry)) +
               ",\"visible\":" + (entry.visible ? "true" : "false") +
               ",\"minimum\":" + number(entry.minimum) + ",\"maximum\":" + number(entry.maximum) +
               ",\"interval\":" + number(entry.intervalMs) + "}";
    }
    return out + "]}\n";
}

// The app is named with the window's title, without the web address that
// starts the caption (the browser shows the address itself), and opens as a
// window of its own: a pupil who installs it meets it as the desktop program.
// Its id is the program's name, so that the app stays the same app wherever
// its start address moves. make_page.py adds the icons that it copies.
std::string manifest() {
    const layout::Rgb rgb = layout::colorToRgb(layout::kMainForm.backColor);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    // The window's own colour behind the window before it is drawn, and on
    // the title bar that the system draws for it.
    const std::string colour = jsonQuoted(hex);
    return "{\"id\":" + jsonQuoted(layout::programName()) +
           ",\"name\":" + jsonQuoted(layout::kMainForm.title) +
           ",\"short_name\":" + jsonQuoted(layout::kMainForm.shortTitle) +
           ",\"description\":" + jsonQuoted(layout::kDescription) +
           ",\"lang\":\"bg\",\"dir\":\"ltr\",\"start_url\":\"./\""
           ",\"scope\":\"./\",\"display\":\"standalone\""
           ",\"background_color\":" +
           colour + ",\"theme_color\":" + colour + "}\n";
}

std::string peerHeader() {
    const layout::WindowProperties& form = layout::kMainForm;
    const Shares shares = loadedShares();
    std::string out =
        "/* Written by export_layout from the program's layout; do not edit. */\n"
        "#define PEER_CAPTION " +
        jsonQuoted(layout::windowCaption()) + "\n#define PEER_WIDTH " +
        number(px(form.clientWidthTwips)) + "\n#define PEER_HEIGHT " +
        number(px(form.clientHeightTwips)) + "\n#define PEER_BACK " +
        std::to_string(rgbNumber(form.backColor)) + "\n#define PEER_FONT " +
        jsonQuoted(form.font.face) + "\n#define PEER_POINTS " + number(form.font.pointSize) +
        "\nstatic const int peer_shares[4] = {" + number(shares.values[0]) + ", " +
        number(shares.values[1]) + ", " + number(shares.values[2]) + ", " +
        number(shares.values[3]) + "};\n#define PEER_SELECTED " + number(shares.selected) +
        "\nenum peer_kind { PEER_FRAME, PEER_OPTION, PEER_TIMER, PEER_TEXTBOX, PEER_SLIDER, "
        "PEER_LABEL };\n"
        "struct peer_control {\n  enum peer_kind kind;\n  int index, in_frame, x, y, width, "
        "height;\n  long back;\n  const char *text;\n  int visible, min, max, interval;\n};\n"
        "static const struct peer_control peer_controls[] = {\n";
    for (const layout::ControlProperties& c : layout::kControls) {
        const layout::PixelRect own = layout::rectInPixels(c.rect);
        std::string kind(layout::kindName(c.kind));
        for (char& ch : kind) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        out += "  {PEER_" + kind + ", " + number(c.index) + ", " + (inFrame(c) ? "1" : "0") + ", " +
               number(own.left) + ", " + number(own.top) + ", " + number(own.width) + ", " +
               number(own.height) + ", " + std::to_string(rgbNumber(c.backColor)) + ", " +
               jsonQuoted(c.text) + ", " + (c.visible ? "1" : "0") + ", " + number(c.minimum) +
               ", " + number(c.maximum) + ", " + number(c.intervalMs) + "},\n";
    }
    return out + "};\n#define PEER_CONTROL_COUNT " + std::to_string(layout::kControls.size()) +
           "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    std::string out;
    if (mode == "table") {
        out = table();
    } else if (mode == "manifest") {
        out = manifest();
    } else if (mode == "peer-header") {
        out = peerHeader();
    } else {
        std::fputs("usage: export_layout table|manifest|peer-header\n", stderr);
        return 2;
    }
    return std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
