/*
 * Reads the contrast setting and five colours afresh at each call, keeping no copy.
 */
#include "SystemColours.h"

#include <windows.h>

namespace {

layout::Rgb systemColour(int index) {
    const COLORREF colour = GetSysColor(index);
    // COLORREF holds red in its low byte: 0x00FF8000 becomes {0, 128, 255}.
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

bool highContrastOn() {
    HIGHCONTRASTW settings{};
    // The call fails unless the size is set first; a failure counts as high contrast off.
    settings.cbSize = sizeof(settings);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(settings), &settings, 0) != FALSE &&
           (settings.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

ColourScheme readSystemColourScheme() {
    return {.highContrast = highContrastOn(),
            .system = {.window = systemColour(COLOR_WINDOW),
                       .windowText = systemColour(COLOR_WINDOWTEXT),
                       .buttonFace = systemColour(COLOR_BTNFACE),
                       .buttonText = systemColour(COLOR_BTNTEXT),
                       .shadow = systemColour(COLOR_BTNSHADOW)}};
}
