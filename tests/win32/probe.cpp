// A helper for the end-to-end test: finds the running program's window and
// prints what a screenshot cannot tell exactly, the place of its client area
// on the screen and the trackbar's position, with the two system colours
// the window leaves to the platform.

#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "MainForm.h"

namespace {

void printColour(const char* name, int index) {
    const COLORREF colour = GetSysColor(index);
    std::printf("%s %u %u %u\n", name, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

int main() {
    HWND form = FindWindowW(MainForm::kClassName, nullptr);
    if (form == nullptr || !IsWindowVisible(form)) {
        std::printf("no window\n");
        return 1;
    }
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    HWND slider = FindWindowExW(form, nullptr, TRACKBAR_CLASSW, nullptr);
    std::printf("client %ld %ld\n", origin.x, origin.y);
    std::printf("slider %ld\n", static_cast<long>(SendMessageW(slider, TBM_GETPOS, 0, 0)));
    printColour("window", COLOR_WINDOW);
    printColour("face", COLOR_3DFACE);
    return 0;
}
