#pragma once

#include <windows.h>

// The window is laid out in device pixels at the resolution of the screen it
// stands on. The process says it does so (per-monitor awareness) at run time:
// the executable carries no manifest.
namespace dpi {

inline constexpr int kDefault = 96;

// Before the first window: per-monitor v2 where the system has it, else the
// older per-monitor call of shcore, else system awareness.
void becomeAware();

// The resolution `hwnd` is shown at.
int ofWindow(HWND hwnd);

// Twips at `dpi` dots per inch, to the nearest pixel, halves away from zero:
// how Qt rounds a device-independent position or size at a fractional scale.
constexpr int twipsToPixels(int twips, int dpi) {
    const int scaled = twips * dpi;
    return scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440);
}

// The window's outer rectangle for a client area of the given size at `dpi`.
RECT outerRect(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace dpi
