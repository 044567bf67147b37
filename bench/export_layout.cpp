// Writes the window's layout, texts and shares for the peers in other toolkits, so that they
// show exactly what the program shows without a copy of it:
//   bench_export_layout <layout.json> <layout_peer.h>
// The JSON is for the Tkinter peer, the header (C) for the GTK peer. Pixels at 96 dpi.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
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

// -1 for the platform's default colour, else 0xRRGGBB.
long rgbOf(const std::optional<std::uint32_t>& bgr) {
    if (!bgr) {
        return -1;
    }
    const layout::Rgb rgb = layout::colorToRgb(*bgr);
    return long{rgb.red} << 16 | long{rgb.green} << 8 | rgb.blue;
}

int px(int twips) {
    return layout::twipsToPixels(twips);
}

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

std::string json(const Shares& shares) {
    const auto& form = layout::kMainForm;
    std::ostringstream out;
    out << "{\n  \"caption\": " << jsonQuoted(layout::windowCaption()) << ",\n"
        << "  \"width\": " << px(form.clientWidthTwips)
        << ", \"height\": " << px(form.clientHeightTwips) << ",\n"
        << "  \"back\": " << rgbOf(form.backColor) << ",\n"
        << "  \"font\": " << jsonQuoted(form.font.face) << ", \"points\": " << form.font.pointSize
        << ",\n  \"shares\": [" << shares.values[0] << ", " << shares.values[1] << ", "
        << shares.values[2] << ", " << shares.values[3] << "], \"selected\": " << shares.selected
        << ",\n  \"controls\": [\n";
    bool first = true;
    for (const layout::ControlProperties& c : layout::kControls) {
        out << (first ? "" : ",\n") << "    {\"kind\": \"" << layout::kindName(c.kind)
            << "\", \"index\": " << c.index
            << ", \"in_frame\": " << (c.container == layout::Container::Frame1 ? "true" : "false")
            << ", \"rect\": [" << px(c.rect.left) << ", " << px(c.rect.top) << ", "
            << px(c.rect.width) << ", " << px(c.rect.height)
            << "], \"back\": " << rgbOf(c.backColor) << ", \"text\": " << jsonQuoted(c.text)
            << ", \"visible\": " << (c.visible ? "true" : "false") << ", \"min\": " << c.minimum
            << ", \"max\": " << c.maximum << ", \"interval\": " << c.intervalMs << "}";
        first = false;
    }
    out << "\n  ]\n}\n";
    return out.str();
}

std::string header(const Shares& shares) {
    const auto& form = layout::kMainForm;
    std::ostringstream out;
    out << "/* Written by bench_export_layout from the program's layout; do not edit. */\n"
        << "#define PEER_CAPTION " << jsonQuoted(layout::windowCaption()) << "\n"
        << "#define PEER_WIDTH " << px(form.clientWidthTwips) << "\n"
        << "#define PEER_HEIGHT " << px(form.clientHeightTwips) << "\n"
        << "#define PEER_BACK " << rgbOf(form.backColor) << "\n"
        << "#define PEER_FONT " << jsonQuoted(form.font.face) << "\n"
        << "#define PEER_POINTS " << form.font.pointSize << "\n"
        << "static const int peer_shares[4] = {" << shares.values[0] << ", " << shares.values[1]
        << ", " << shares.values[2] << ", " << shares.values[3] << "};\n"
        << "#define PEER_SELECTED " << shares.selected << "\n"
        << "enum peer_kind { PEER_FRAME, PEER_OPTION, PEER_TIMER, PEER_TEXTBOX, PEER_SLIDER, "
           "PEER_LABEL };\n"
        << "struct peer_control {\n  enum peer_kind kind;\n  int index, in_frame, x, y, width, "
           "height;\n  long back;\n  const char *text;\n  int visible, min, max, interval;\n};\n"
        << "static const struct peer_control peer_controls[] = {\n";
    for (const layout::ControlProperties& c : layout::kControls) {
        std::string kind(layout::kindName(c.kind));
        for (char& ch : kind) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        out << "  {PEER_" << kind << ", " << c.index << ", "
            << (c.container == layout::Container::Frame1 ? 1 : 0) << ", " << px(c.rect.left) << ", "
            << px(c.rect.top) << ", " << px(c.rect.width) << ", " << px(c.rect.height) << ", "
            << rgbOf(c.backColor) << ", " << jsonQuoted(c.text) << ", " << (c.visible ? 1 : 0)
            << ", " << c.minimum << ", " << c.maximum << ", " << c.intervalMs << "},\n";
    }
    out << "};\n#define PEER_CONTROL_COUNT " << layout::kControls.size() << "\n";
    return out.str();
}

bool write(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_export_layout <layout.json> <layout_peer.h>\n";
        return 2;
    }
    const Shares shares = loadedShares();
    if (!write(argv[1], json(shares)) || !write(argv[2], header(shares))) {
        std::cerr << "bench_export_layout: cannot write the output\n";
        return 1;
    }
    return 0;
}
