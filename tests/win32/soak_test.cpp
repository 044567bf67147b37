// A million ticks against the real Win32 window, each one the WM_TIMER that
// the message loop would dispatch for Timer1. Resident memory after a
// million is where it was after the first thousand, and the window answers
// with the same brushes and font as at the start. Runs under Wine; needs a
// display.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <vector>

#include "MainForm.h"
#include "layout.h"

namespace {

constexpr int kShares[4] = {10, 40, 5, 45};

SIZE_T workingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

void pump(MainForm& form) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!form.preTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Every GDI object the window hands out: the class brush, the brush each
// coloured control is painted with, and each control's font.
std::vector<HGDIOBJ> handedOut(const MainForm& form) {
    std::vector<HGDIOBJ> objects{
        reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(form.hwnd(), GCLP_HBRBACKGROUND))};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    for (const layout::ControlProperties& entry : layout::kControls) {
        HWND child = form.child(entry.name, entry.index);
        if (child == nullptr) {
            continue;  // the timer
        }
        objects.push_back(reinterpret_cast<HGDIOBJ>(SendMessageW(form.hwnd(), WM_CTLCOLORSTATIC,
                                                                 reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(child))));
        objects.push_back(reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
    }
    DeleteDC(dc);
    return objects;
}

TEST(LongRun, AMillionTicksLeaveMemoryAndGdiObjectsWhereTheyWere) {
    MainForm form(GetModuleHandleW(nullptr));
    form.show(SW_SHOWNORMAL);
    pump(form);
    // Only our ticks from here on.
    KillTimer(form.hwnd(), MainForm::kTimer1Id);
    const std::vector<HGDIOBJ> atStart = handedOut(form);
    HWND slider = form.child("Slider1", 0);

    long ticks = 0;
    int selected = 0;
    // Every 250 ticks the user picks the next option and pushes the slider
    // to its end, so that ticks move it back and the window repaints.
    auto tick = [&](long count) {
        for (long i = 0; i < count; ++i, ++ticks) {
            if (ticks % 250 == 0) {
                selected = static_cast<int>((ticks / 250) % 4);
                SendMessageW(form.child("Option1", selected), BM_CLICK, 0, 0);
                SendMessageW(slider, WM_KEYDOWN, VK_END, 1);
                SendMessageW(slider, WM_KEYUP, VK_END, static_cast<LPARAM>(0xC0000001u));
            }
            SendMessageW(form.hwnd(), WM_TIMER, MainForm::kTimer1Id, 0);
            if (ticks % 250 == 249) {
                pump(form);
            }
        }
    };

    tick(1000);
    const SIZE_T afterThousand = workingSet();
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), kShares[selected]);

    tick(1000000 - 1000);
    const SIZE_T afterMillion = workingSet();
    std::printf("working set: %lu kB after 1,000 ticks, %lu kB after %ld\n",
                static_cast<unsigned long>(afterThousand / 1024),
                static_cast<unsigned long>(afterMillion / 1024), ticks);
    EXPECT_EQ(ticks, 1000000);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), kShares[selected]);
    EXPECT_EQ(SendMessageW(form.child("Option1", selected), BM_GETCHECK, 0, 0), BST_CHECKED);
    // A leak of one byte a tick would be about 1 MB here.
    EXPECT_LE(afterMillion, afterThousand + 256 * 1024)
        << "grown by " << (afterMillion - afterThousand) / 1024 << " kB";
    EXPECT_EQ(handedOut(form), atStart) << "the window made new brushes or a new font";
}

}  // namespace
