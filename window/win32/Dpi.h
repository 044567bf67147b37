#pragma once

#include <windows.h>

#include "layout.h"

// The window is laid out in device pixels at the resolution of the screen it
// stands on. The process says it does so (per-monitor awareness) at run time:
// the executable carries no manifest.
namespace dpi {

inline constexpr int kDefault = layout::kDefaultDpi;

// Before the first window: per-monitor v2 where the system has it, else the
// older per-monitor call of shcore, else system awareness.
void becomeAware();

// The resolution `hwnd` is shown at.
int ofWindow(HWND hwnd);

// The window's outer rectangle for a client area of the given size at `dpi`.
RECT outerRect(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace dpi
