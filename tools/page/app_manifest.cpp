#include <cstdint>
#include <cstdio>
#include <string>

#include "JsonText.h"
#include "layout.h"

// Writes what the served page's web app manifest takes from the layout: its
// identity, names, language and colours. make_page.py adds the icons that it
// copies. The app is named with the window's title, without the web address
// that starts the caption (the browser shows the address itself), and opens
// as a window of its own: a pupil who installs it meets it as the desktop
// program. Its id is the program's name, so that the app stays the same app
// wherever its start address moves.

namespace {

std::string hexColour(std::uint32_t bgr) {
    const layout::Rgb colour = layout::colorToRgb(bgr);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

}  // namespace

int main() {
    // The window's own colour behind the window before it is drawn, and on
    // the title bar that the system draws for it.
    const std::string colour = jsonQuoted(hexColour(layout::kMainForm.backColor));
    const std::string out = "{\"id\":" + jsonQuoted(layout::programName()) +
                            ",\"name\":" + jsonQuoted(layout::kMainForm.title) +
                            ",\"short_name\":" + jsonQuoted(layout::kMainForm.shortTitle) +
                            ",\"description\":" + jsonQuoted(layout::kDescription) +
                            ",\"lang\":\"bg\",\"dir\":\"ltr\",\"start_url\":\"./\""
                            ",\"scope\":\"./\",\"display\":\"standalone\""
                            ",\"background_color\":" +
                            colour + ",\"theme_color\":" + colour + "}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
