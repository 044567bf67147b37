/*
 * Sets the process's DPI awareness and gives a window's resolution and outer size. Functions that
 * older systems lack are looked up at run time, and where one is missing or fails, an older way
 * takes its place. becomeAware() has to come before the first window, as the other two depend on
 * the awareness it sets.
 */
#include "Dpi.h"

#include "SystemCall.h"

namespace dpi {

namespace {

// Takes no reference to the DLL, so the handle must not be freed.
HMODULE user32() {
    return GetModuleHandleW(L"user32.dll");
}

constexpr int kProcessPerMonitorDpiAware = 2;  // PROCESS_DPI_AWARENESS, shcore

}  // namespace

void becomeAware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (auto setContext = systemFunction<SetContext>(user32(), "SetProcessDpiAwarenessContext")) {
        if (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
            return;
        }
        // Systems with the call but not v2 (Windows 10 before 1703, Wine)
        // take the older call below.
    }
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using SetAwareness = HRESULT(WINAPI*)(int);
        const auto setAwareness = systemFunction<SetAwareness>(shcore, "SetProcessDpiAwareness");
        // A missing function counts as a failure here, which leads on to system awareness below.
        const HRESULT result =
            setAwareness != nullptr ? setAwareness(kProcessPerMonitorDpiAware) : E_NOTIMPL;
        FreeLibrary(shcore);  // the awareness belongs to the process, not to the DLL
        // E_ACCESSDENIED: the awareness was set already, and cannot change.
        if (SUCCEEDED(result) || result == E_ACCESSDENIED) {
            return;
        }
    }
    using SetAware = BOOL(WINAPI*)();
    if (auto setAware = systemFunction<SetAware>(user32(), "SetProcessDPIAware")) {
        setAware();
    }
}

int ofWindow(HWND hwnd) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    if (auto forWindow = systemFunction<GetDpiForWindow>(user32(), "GetDpiForWindow")) {
        if (const UINT dpi = forWindow(hwnd); dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    // Without a usable answer from GetDpiForWindow, the device context gives the resolution;
    // kDefault stands in when that fails too, so the result is always above zero.
    HDC dc = GetDC(hwnd);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : kDefault;
    if (dc != nullptr) {
        ReleaseDC(hwnd, dc);
    }
    return dpi > 0 ? dpi : kDefault;
}

RECT outerRect(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    // The client area starts at 0,0, so the borders push left and top below zero: 300 pixels of
    // client width with 8 at each side give -8 to 308, a width of 316. FALSE in the calls below
    // means no menu bar.
    RECT outer{0, 0, client.cx, client.cy};
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    if (auto adjust = systemFunction<AdjustForDpi>(user32(), "AdjustWindowRectExForDpi")) {
        if (adjust(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
            return outer;
        }
    }
    // This older call takes no resolution, so its borders may not match `dpi`.
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    return outer;
}

}  // namespace dpi
