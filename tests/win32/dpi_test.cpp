// The window at screen resolutions other than 96 dpi: where it starts, and
// what a move to a screen of another resolution (WM_DPICHANGED) does to every
// control's place, the font and the captions. Runs under Wine; needs a
// display. With MEMORY_TYPES_EXPECTED_DPI set, the prefix's screen must be at
// that resolution (tests/e2e/test_windows_dpi.py runs it so).

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Dpi.h"
#include "MainForm.h"
#include "ReferenceWindow.h"
#include "RuntimeError.h"

namespace {

constexpr SIZE kClientAt96{reference::kClientWidth, reference::kClientHeight};

// Each value scaled and rounded to the nearest pixel, halves up, on its own:
// what Qt does with a widget's position and size at a fractional scale.
int scaled(int pixelsAt96, int dpi) {
    return static_cast<int>(std::lround(pixelsAt96 * dpi / 96.0));
}

RECT rectInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring windowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::unique_ptr<MainForm> makeForm() {
    return std::make_unique<MainForm>(GetModuleHandleW(nullptr), [](const RuntimeError& error) {
        ADD_FAILURE() << "error " << error.number() << ": " << error.description();
    });
}

void expectLaidOutAt(const MainForm& form, int dpi) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    EXPECT_EQ(form.dpi(), dpi);
    RECT client{};
    GetClientRect(form.hwnd(), &client);
    EXPECT_EQ(client.right, scaled(kClientAt96.cx, dpi));
    EXPECT_EQ(client.bottom, scaled(kClientAt96.cy, dpi));
    for (const reference::Control& control : reference::kControls) {
        SCOPED_TRACE(std::string(control.id));
        // The option buttons are the window's children, at the frame's place plus their own.
        const reference::Control at96 = reference::inWindow(control);
        const RECT rect = rectInParent(form.child(control.name, control.index));
        EXPECT_EQ(rect.left, scaled(at96.left, dpi));
        EXPECT_EQ(rect.top, scaled(at96.top, dpi));
        EXPECT_EQ(rect.right - rect.left, scaled(at96.width, dpi));
        EXPECT_EQ(rect.bottom - rect.top, scaled(at96.height, dpi));
    }

    // 12 points at this resolution, on every control that shows text.
    const auto font =
        reinterpret_cast<HFONT>(SendMessageW(form.child("Label1", 0), WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    ASSERT_NE(GetObjectW(font, sizeof(logFont), &logFont), 0);
    EXPECT_EQ(logFont.lfHeight, -MulDiv(12, dpi, 72));
    for (const reference::Control& control : reference::kControls) {
        if (control.name != "Slider1") {
            EXPECT_EQ(SendMessageW(form.child(control.name, control.index), WM_GETFONT, 0, 0),
                      reinterpret_cast<LRESULT>(font))
                << control.id;
        }
    }
}

// No caption is cut: each fits its control's client area, in the control's
// own font, beside the option button's check box (13 pixels and a gap of 3
// at 96 dpi) and within the frame's borders (8 pixels a side at 96 dpi).
void expectCaptionsFit(const MainForm& form, int dpi) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    struct Caption {
        const char* name;
        int index;
        int besideAt96;
    };
    const Caption captions[] = {{"Label1", 0, 0},   {"Frame1", layout::kNoIndex, 16},
                                {"Option1", 0, 16}, {"Option1", 1, 16},
                                {"Option1", 2, 16}, {"Option1", 3, 16}};
    for (const Caption& caption : captions) {
        HWND control = form.child(caption.name, caption.index);
        const std::wstring text = windowText(control);
        ASSERT_FALSE(text.empty());
        HDC dc = GetDC(control);
        HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        RECT client{};
        GetClientRect(control, &client);
        EXPECT_LE(extent.cx + MulDiv(caption.besideAt96, dpi, 96), client.right)
            << caption.name << " " << caption.index << ": the caption is " << extent.cx
            << " pixels wide";
        if (std::string_view(caption.name) != "Frame1") {  // the frame's caption is its top
            EXPECT_LE(extent.cy, client.bottom) << caption.name << " " << caption.index;
        }
    }
}

TEST(Resolution, TheWindowStartsLaidOutAtTheScreensResolution) {
    HDC screen = GetDC(nullptr);
    const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (const char* expected = std::getenv("MEMORY_TYPES_EXPECTED_DPI")) {
        ASSERT_EQ(screenDpi, std::atoi(expected)) << "the prefix's screen resolution";
    }
    const auto form = makeForm();
    expectLaidOutAt(*form, screenDpi);
    expectCaptionsFit(*form, screenDpi);
}

// Moved from screen to screen, the window takes the system's suggested
// rectangle and lays every control out again; the old font goes.
TEST(Resolution, EachChangeLaysTheWindowOutAgainAtTheNewResolution) {
    const auto form = makeForm();
    const DWORD gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int dpi : {120, 144, 192, 96, 144}) {
        RECT suggested{0, 0, scaled(kClientAt96.cx, dpi), scaled(kClientAt96.cy, dpi)};
        AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongW(form->hwnd(), GWL_STYLE)),
                           FALSE, static_cast<DWORD>(GetWindowLongW(form->hwnd(), GWL_EXSTYLE)));
        OffsetRect(&suggested, 40 - suggested.left, 30 - suggested.top);
        SendMessageW(form->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        RECT outer{};
        GetWindowRect(form->hwnd(), &outer);
        EXPECT_TRUE(EqualRect(&outer, &suggested)) << "at " << dpi << " dpi";
        expectLaidOutAt(*form, dpi);
        expectCaptionsFit(*form, dpi);
    }
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiObjects);
}

}  // namespace

int main(int argc, char** argv) {
    dpi::becomeAware();  // as the program does, before the first window
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
