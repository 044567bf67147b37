// The Win32 window as the user and the system see it: every child's class,
// place, styles, text and colour, the option clicks and ticks that reach the
// logic, the keyboard, and the GDI objects the window makes and frees.
// Runs under Wine; needs a display (Xvfb in CI).

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DrawnText.h"
#include "EventBoundary.h"
#include "MainForm.h"
#include "MessageLoop.h"
#include "ReadableColours.h"
#include "ReferenceWindow.h"
#include "RuntimeError.h"
#include "layout.h"

namespace {

HINSTANCE thisModule() {
    return GetModuleHandleW(nullptr);
}

void pumpPending(MainForm& form) {
    pumpUntil(
        form, [] { return false; }, std::chrono::milliseconds(50));
}

// A key as the keyboard would deliver it to the control with the focus.
void pressKey(MainForm& form, WPARAM key) {
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    pumpPending(form);
}

std::wstring windowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring wide(std::string_view utf8) {
    std::wstring out(utf8.size(), L'\0');
    out.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                            static_cast<int>(out.size()))));
    return out;
}

std::wstring className(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

RECT rectInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LONG style(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_STYLE);
}

int sliderPosition(const MainForm& form) {
    return static_cast<int>(SendMessageW(form.child("Slider1", 0), TBM_GETPOS, 0, 0));
}

HWND optionButton(const MainForm& form, int index) {
    return form.child("Option1", index);
}

std::optional<int> checkedOption(const MainForm& form) {
    std::optional<int> checked;
    for (int index = 0; index < 4; ++index) {
        if (SendMessageW(optionButton(form, index), BM_GETCHECK, 0, 0) == BST_CHECKED) {
            EXPECT_FALSE(checked.has_value()) << "two options checked";
            checked = index;
        }
    }
    return checked;
}

// What the window answers a control that asks for its colours.
struct ColourAnswer {
    HBRUSH brush;
    COLORREF brushColour;
    COLORREF background;
    COLORREF text;
};

ColourAnswer askColours(const MainForm& form, HWND control) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(form.hwnd(), WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(control)));
    LOGBRUSH logBrush{};
    GetObjectW(brush, sizeof(logBrush), &logBrush);
    ColourAnswer answer{brush, logBrush.lbColor, GetBkColor(dc), GetTextColor(dc)};
    DeleteDC(dc);
    return answer;
}

struct RecordedError {
    std::int32_t number = 0;
    std::string description;
};

// A window whose error report is recorded instead of shown.
struct Fixture {
    std::vector<RecordedError> errors;
    std::unique_ptr<MainForm> form =
        std::make_unique<MainForm>(thisModule(), [this](const RuntimeError& error) {
            errors.push_back({error.number(), error.description()});
        });
};

// ---- the window and its children --------------------------------------------

// Each child's class and styles; its place and colour are the reference's.
struct ChildCase {
    const char* name;
    int index;
    const wchar_t* className;
    LONG styleSet;     // bits that must be set
    LONG styleClear;   // bits that must be clear
    int systemColour;  // COLOR_* where the reference gives the platform's own colour
};

// Where the focus goes is the window's own keyboard rule, not the dialog
// manager's tab stops and groups.
const ChildCase kChildren[] = {
    {"Frame1", layout::kNoIndex, L"Button", BS_GROUPBOX | WS_VISIBLE, WS_TABSTOP, 0},
    {"Option1", 0, L"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 0},
    {"Option1", 1, L"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 0},
    {"Option1", 2, L"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 0},
    {"Option1", 3, L"Button", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 0},
    {"Text1", 0, L"Edit", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_VISIBLE,
     WS_HSCROLL | ES_AUTOHSCROLL, COLOR_WINDOW},
    {"Text1", 1, L"Edit", ES_MULTILINE | ES_READONLY | WS_VSCROLL,
     WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | ES_AUTOHSCROLL, COLOR_WINDOW},
    {"Slider1", 0, L"msctls_trackbar32", TBS_HORZ | WS_VISIBLE, TBS_VERT, COLOR_3DFACE},
    {"Label1", 0, L"Static", SS_CENTER | WS_VISIBLE, WS_TABSTOP, 0},
};

TEST(Children, ClassPlaceStylesTextAndColourFollowTheLayout) {
    Fixture fixture;
    const MainForm& form = *fixture.form;
    for (const ChildCase& c : kChildren) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        HWND child = form.child(c.name, c.index);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetParent(child), form.hwnd());
        EXPECT_EQ(CompareStringOrdinal(className(child).c_str(), -1, c.className, -1, TRUE),
                  CSTR_EQUAL)
            << "class " << std::string(className(child).begin(), className(child).end());

        // The option buttons are the window's children, at the frame's place plus their own.
        const reference::Control* expected = reference::find(c.name, c.index);
        ASSERT_NE(expected, nullptr);
        const reference::Control placed = reference::inWindow(*expected);
        const RECT rect = rectInParent(child);
        EXPECT_EQ(rect.left, placed.left);
        EXPECT_EQ(rect.top, placed.top);
        EXPECT_EQ(rect.right - rect.left, placed.width);
        EXPECT_EQ(rect.bottom - rect.top, placed.height);
        EXPECT_EQ((style(child) & WS_VISIBLE) != 0, expected->visible);

        EXPECT_EQ(style(child) & c.styleSet, c.styleSet);
        EXPECT_EQ(style(child) & c.styleClear, 0);

        EXPECT_EQ(windowText(child), wide(layout::control(c.name, c.index).text));

        const ColourAnswer answer = askColours(form, child);
        const reference::Rgb& rgb = expected->background;
        const COLORREF colour = expected->hasBackground ? RGB(rgb.red, rgb.green, rgb.blue)
                                                        : GetSysColor(c.systemColour);
        EXPECT_EQ(answer.brushColour, colour);
        if (expected->hasBackground) {
            // The text is drawn on the same colour, in the button-text colour.
            EXPECT_EQ(answer.background, colour);
            EXPECT_EQ(answer.text, GetSysColor(COLOR_BTNTEXT));
        }
    }
}

TEST(Children, EveryControlShowsTheWindowFont) {
    Fixture fixture;
    const MainForm& form = *fixture.form;
    std::set<HFONT> fonts;
    for (const ChildCase& c : kChildren) {
        const auto font =
            reinterpret_cast<HFONT>(SendMessageW(form.child(c.name, c.index), WM_GETFONT, 0, 0));
        // The trackbar shows no text and keeps no font to answer with.
        if (std::string_view(c.name) == "Slider1") {
            EXPECT_EQ(font, nullptr);
            continue;
        }
        fonts.insert(font);
    }
    ASSERT_EQ(fonts.size(), 1u);
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(*fonts.begin(), sizeof(font), &font), 0);
    EXPECT_STREQ(font.lfFaceName, L"Times New Roman");
    EXPECT_EQ(font.lfHeight, -16);  // 12 pt at 96 dpi
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
}

TEST(Window, FixedFrameClientSizeCaptionBackgroundAndIcon) {
    Fixture fixture;
    HWND hwnd = fixture.form->hwnd();
    const LONG windowStyle = style(hwnd);
    EXPECT_EQ(windowStyle & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(windowStyle & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0);

    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 461);
    EXPECT_EQ(client.bottom, 345);

    RECT outer{};
    GetWindowRect(hwnd, &outer);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((outer.left + outer.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((outer.top + outer.bottom) - (work.top + work.bottom)), 1);

    EXPECT_EQ(windowText(hwnd), wide(reference::kTitle));

    LOGBRUSH background{};
    GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND)),
               sizeof(background), &background);
    EXPECT_EQ(background.lbColor, 0x00FFC0C0u);
    // Icons loaded from a resource are shared: the same handle is the same image.
    HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(icon, LoadIconW(thisModule(), MAKEINTRESOURCEW(1)));
}

// ---- colours under the system's scheme ------------------------------------

// Schemes the system may report. Wine cannot switch its high contrast on, and
// its colours are shared by every program of the prefix: the window is given
// a reader of the test's own instead.
const ColourScheme kLightScheme{.highContrast = false,
                                .system = {.window = {255, 255, 255},
                                           .windowText = {0, 0, 0},
                                           .buttonFace = {240, 240, 240},
                                           .buttonText = {0, 0, 0},
                                           .shadow = {160, 160, 160}}};
const ColourScheme kDarkScheme{.highContrast = false,
                               .system = {.window = {30, 30, 30},
                                          .windowText = {240, 240, 240},
                                          .buttonFace = {45, 45, 48},
                                          .buttonText = {240, 240, 240},
                                          .shadow = {20, 20, 20}}};
// Windows' "High Contrast Black".
const ColourScheme kHighContrastScheme{.highContrast = true,
                                       .system = {.window = {0, 0, 0},
                                                  .windowText = {255, 255, 255},
                                                  .buttonFace = {0, 0, 0},
                                                  .buttonText = {255, 255, 255},
                                                  .shadow = {128, 128, 128}}};

ColourScheme gScheme = kLightScheme;

// A window that reads `scheme` from the start, and gScheme whenever it asks again.
struct SchemeFixture {
    explicit SchemeFixture(const ColourScheme& scheme)
        : form((gScheme = scheme,
                std::make_unique<MainForm>(
                    thisModule(), [](const RuntimeError&) {}, [] { return gScheme; }))) {}
    std::unique_ptr<MainForm> form;
};

COLORREF colorRef(layout::Rgb rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

layout::Rgb rgbOf(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

COLORREF classBrushColour(const MainForm& form) {
    LOGBRUSH brush{};
    GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(form.hwnd(), GCLP_HBRBACKGROUND)),
               sizeof(brush), &brush);
    return brush.lbColor;
}

// The controls whose background the layout fixes.
std::vector<const reference::Control*> colouredControls() {
    std::vector<const reference::Control*> found;
    for (const reference::Control& control : reference::kControls) {
        if (control.hasBackground) {
            found.push_back(&control);
        }
    }
    return found;
}

// What the window answers each coloured control: the layout's background
// with readable text, or under high contrast the system's button colours;
// the window's own background likewise.
void expectSchemeAnswers(const MainForm& form, const ColourScheme& scheme) {
    const readable_colours::SystemColours& system = scheme.system;
    for (const reference::Control* control : colouredControls()) {
        SCOPED_TRACE(std::string(control->id));
        const ColourAnswer answer = askColours(form, form.child(control->name, control->index));
        const COLORREF background =
            scheme.highContrast
                ? colorRef(system.buttonFace)
                : RGB(control->background.red, control->background.green, control->background.blue);
        EXPECT_EQ(answer.brushColour, background);
        EXPECT_EQ(answer.background, background);
        if (scheme.highContrast) {
            EXPECT_EQ(answer.text, colorRef(system.buttonText));
        }
        EXPECT_GE(readable_colours::contrastRatio(rgbOf(answer.text), rgbOf(answer.background)),
                  readable_colours::kTextContrast);
    }
    EXPECT_EQ(classBrushColour(form), scheme.highContrast ? colorRef(system.buttonFace)
                                                          : RGB(reference::kClientBackground.red,
                                                                reference::kClientBackground.green,
                                                                reference::kClientBackground.blue));
    // The text boxes keep the system's own window colours whatever the scheme.
    const ColourAnswer box = askColours(form, form.child("Text1", 0));
    EXPECT_EQ(box.brushColour, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(box.text, GetSysColor(COLOR_WINDOWTEXT));
}

// The client area as the window draws it, children included.
struct Drawn {
    std::vector<COLORREF> pixels;
    int width = 0;
    COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Drawn drawWindow(const MainForm& form) {
    RECT client{};
    GetClientRect(form.hwnd(), &client);
    Drawn drawn;
    drawn.width = client.right;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // The window's background, then each visible child at its place, in
    // the order they were made (the frame before the options on it). Wine's
    // WM_PRINT leaves the children out, and a button clips its painting to
    // its own rectangle in device units: each draws into a picture of its
    // own, copied into place.
    SendMessageW(form.hwnd(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    for (const layout::ControlProperties& entry : layout::kControls) {
        HWND child = form.child(entry.name, entry.index);
        if (child == nullptr || !IsWindowVisible(child)) {
            continue;
        }
        const RECT place = rectInParent(child);
        const int width = place.right - place.left;
        const int height = place.bottom - place.top;
        HDC childDc = CreateCompatibleDC(dc);
        HBITMAP childBitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ childPrevious = SelectObject(childDc, childBitmap);
        SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(childDc),
                     PRF_CLIENT | PRF_ERASEBKGND);
        BitBlt(dc, place.left, place.top, width, height, childDc, 0, 0, SRCCOPY);
        SelectObject(childDc, childPrevious);
        DeleteObject(childBitmap);
        DeleteDC(childDc);
    }
    drawn.pixels.resize(static_cast<std::size_t>(client.right * client.bottom));
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            drawn.pixels[static_cast<std::size_t>(y * client.right + x)] = GetPixel(dc, x, y);
        }
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

DrawnText<COLORREF> drawnText(const Drawn& drawn, const RECT& area) {
    std::map<COLORREF, int> counts;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            ++counts[drawn.at(x, y)];
        }
    }
    return drawnTextOf(counts, rgbOf);
}

// Where each text stands in the client area: clear of the borders and of
// an option's round button.
RECT textArea(const reference::Control& control) {
    const reference::Control placed = reference::inWindow(control);
    const std::string_view name = control.name;
    if (name == "Frame1") {
        return RECT{placed.left + 10, placed.top, placed.left + 210, placed.top + 16};
    }
    const int skip = name == "Option1" ? 20 : 2;
    return RECT{placed.left + skip, placed.top + 1, placed.left + placed.width - 2,
                placed.top + placed.height - 1};
}

void expectDrawnReadable(const MainForm& form, const ColourScheme& scheme) {
    const Drawn drawn = drawWindow(form);
    for (const reference::Control* control : colouredControls()) {
        SCOPED_TRACE(std::string(control->id));
        const auto text = drawnText(drawn, textArea(*control));
        EXPECT_EQ(text.background, scheme.highContrast
                                       ? colorRef(scheme.system.buttonFace)
                                       : RGB(control->background.red, control->background.green,
                                             control->background.blue));
        EXPECT_GE(text.contrast, readable_colours::kTextContrast);
    }
}

TEST(Colours, EveryTextReadsUnderALightADarkAndAHighContrastScheme) {
    const struct {
        const char* name;
        const ColourScheme& scheme;
    } cases[] = {
        {"light", kLightScheme}, {"dark", kDarkScheme}, {"high contrast", kHighContrastScheme}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeFixture fixture(c.scheme);
        fixture.form->show(SW_SHOWNORMAL);
        pumpPending(*fixture.form);
        expectSchemeAnswers(*fixture.form, c.scheme);
        expectDrawnReadable(*fixture.form, c.scheme);
    }
}

// High contrast switched on and off, and dark colours chosen, while the
// window runs: each change replaces every brush once, the old ones deleted;
// a notice that changes nothing makes none, and neither does a paint.
TEST(Colours, ASchemeChangedWhileRunningReplacesEachBrushOnce) {
    SchemeFixture fixture(kLightScheme);
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    pumpPending(form);
    const auto brushes = [&] {
        std::vector<HGDIOBJ> made{
            reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(form.hwnd(), GCLP_HBRBACKGROUND))};
        for (const reference::Control* control : colouredControls()) {
            made.push_back(askColours(form, form.child(control->name, control->index)).brush);
        }
        return made;
    };
    const struct {
        const char* what;
        const ColourScheme& scheme;
        UINT message;
        WPARAM setting;
    } changes[] = {
        {"high contrast on", kHighContrastScheme, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
        {"high contrast off", kLightScheme, WM_SYSCOLORCHANGE, 0},
        {"dark colours", kDarkScheme, WM_SYSCOLORCHANGE, 0},
        {"high contrast on again", kHighContrastScheme, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<HGDIOBJ> before = brushes();
        gScheme = change.scheme;
        SendMessageW(form.hwnd(), change.message, change.setting, 0);
        pumpPending(form);
        const std::vector<HGDIOBJ> after = brushes();
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(GetObjectType(before[i]), 0u) << "an old brush left behind";
            EXPECT_EQ(GetObjectType(after[i]), static_cast<DWORD>(OBJ_BRUSH));
        }
        expectSchemeAnswers(form, change.scheme);
        expectDrawnReadable(form, change.scheme);

        SendMessageW(form.hwnd(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        RedrawWindow(form.hwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(brushes(), after) << "brushes made for a notice that changed nothing";
    }
    const std::vector<HGDIOBJ> last = brushes();
    fixture.form.reset();
    for (HGDIOBJ brush : last) {
        EXPECT_EQ(GetObjectType(brush), 0u) << brush << " outlived the window";
    }
}

// ---- load, clicks, ticks --------------------------------------------------------

TEST(Load, RunsBeforeShowSelectingTheFirstOptionAtTen) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    EXPECT_FALSE(IsWindowVisible(form.hwnd()));
    EXPECT_EQ(checkedOption(form), 0);
    EXPECT_EQ(sliderPosition(form), 10);

    form.show(SW_SHOWNORMAL);
    pumpPending(form);
    EXPECT_TRUE(IsWindowVisible(form.hwnd()));
    EXPECT_FALSE(IsWindowVisible(form.child("Text1", 1)));
    EXPECT_EQ(GetFocus(), form.child("Text1", 0));
    DWORD start = 1;
    DWORD end = 1;
    SendMessageW(form.child("Text1", 0), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_TRUE(fixture.errors.empty());
}

// Each click shows its share; every move of the reference table, a single
// step each way included, is undone by the next tick.
TEST(Clicks, EachOptionPutsItsShareOnTheSliderAndTicksKeepIt) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    for (int index : {2, 0, 3, 1, 1}) {
        SendMessageW(optionButton(form, index), BM_CLICK, 0, 0);
        EXPECT_EQ(sliderPosition(form), reference::kShares[index]) << index;
        EXPECT_EQ(checkedOption(form), index);
        for (const reference::SliderMove& move : reference::kSliderMoves) {
            SCOPED_TRACE("option " + std::to_string(index) + ", " + std::string(move.what));
            // The user moves the slider; nothing reacts until the next tick.
            const int moved = reference::target(move, reference::kShares[index]);
            SendMessageW(form.child("Slider1", 0), TBM_SETPOS, TRUE, moved);
            ASSERT_EQ(sliderPosition(form), moved);
            EXPECT_TRUE(pumpUntil(
                form, [&] { return sliderPosition(form) == reference::kShares[index]; }, kTick))
                << "no tick put the slider back";
        }
    }
    EXPECT_TRUE(fixture.errors.empty());
}

TEST(Clicks, ControlOperationsRefuseWhatTheyCannotShow) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    struct Case {
        std::function<void()> call;
        std::int32_t number;
    };
    const Case cases[] = {
        {[&] { form.SetShareDisplay(101); }, 380},
        {[&] { form.SetShareDisplay(-1); }, 380},
        {[&] { form.SelectOption(4); }, 9},
        {[&] { form.SelectOption(-1); }, 9},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error " << c.number;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), c.number);
        }
        EXPECT_EQ(sliderPosition(form), 10);
        EXPECT_EQ(checkedOption(form), 0);
    }
    form.SetShareDisplay(100);
    EXPECT_EQ(sliderPosition(form), 100);
}

// ---- the keyboard -----------------------------------------------------------

TEST(Keyboard, TabVisitsTextSliderSelectedOptionAndStartsAgainShiftTabGoesBack) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    pumpPending(form);
    SendMessageW(optionButton(form, 2), BM_CLICK, 0, 0);
    SetFocus(form.child("Text1", 0));

    const std::pair<const char*, int> expected[] = {
        {"Slider1", 0}, {"Option1", 2}, {"Text1", 0}, {"Slider1", 0}, {"Option1", 2}};
    for (const auto& [name, index] : expected) {
        pressKey(form, VK_TAB);
        EXPECT_EQ(GetFocus(), form.child(name, index)) << "expected " << name << " " << index;
    }
    // Shift+Tab, the other way round: the shift key held in this thread's
    // keyboard state, where the window reads it.
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    const std::pair<const char*, int> backward[] = {{"Slider1", 0}, {"Text1", 0}, {"Option1", 2}};
    for (const auto& [name, index] : backward) {
        pressKey(form, VK_TAB);
        EXPECT_EQ(GetFocus(), form.child(name, index)) << "expected " << name << " " << index;
    }
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(sliderPosition(form), 5);
    EXPECT_TRUE(fixture.errors.empty());
}

TEST(Keyboard, ArrowKeysMoveTheSelectionAndReachTheLogicAsClicks) {
    const int shares[] = {10, 40, 5, 45};
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    pumpPending(form);
    SetFocus(optionButton(form, 0));

    struct Step {
        WPARAM key;
        int selected;
    };
    // The group wraps around at both ends.
    const Step steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_RIGHT, 3}, {VK_DOWN, 0},
                          {VK_UP, 3},   {VK_UP, 2},   {VK_LEFT, 1}};
    for (const Step& step : steps) {
        pressKey(form, step.key);
        EXPECT_EQ(GetFocus(), optionButton(form, step.selected));
        EXPECT_EQ(checkedOption(form), step.selected);
        EXPECT_EQ(sliderPosition(form), shares[step.selected]);
    }
    EXPECT_TRUE(fixture.errors.empty());
}

// Away from the group the arrow keys are the control's own: the slider's
// thumb moves, the text box's caret moves, and the selection stays.
TEST(Keyboard, ArrowKeysOnTheSliderAndTheTextBoxAreTheirOwn) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    pumpPending(form);
    SendMessageW(optionButton(form, 1), BM_CLICK, 0, 0);
    // No tick to put the thumb back while the test looks.
    KillTimer(form.hwnd(), MainForm::kTimer1Id);

    HWND slider = form.child("Slider1", 0);
    SetFocus(slider);
    pressKey(form, VK_RIGHT);
    EXPECT_EQ(GetFocus(), slider);
    EXPECT_EQ(sliderPosition(form), 41);

    HWND text = form.child("Text1", 0);
    SetFocus(text);
    SendMessageW(text, EM_SETSEL, 0, 0);
    pressKey(form, VK_DOWN);
    EXPECT_EQ(GetFocus(), text);
    DWORD caret = 0;
    SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    EXPECT_GT(caret, 0u) << "the caret did not move down a line";
    EXPECT_EQ(checkedOption(form), 1);
    EXPECT_TRUE(fixture.errors.empty());
}

TEST(Keyboard, EscapeInTheTextBoxDoesNotCloseTheWindow) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    pumpPending(form);
    ASSERT_EQ(GetFocus(), form.child("Text1", 0));
    pressKey(form, VK_TAB);  // the dialog manager has now asked the box for its keys
    SetFocus(form.child("Text1", 0));
    pressKey(form, VK_ESCAPE);
    pumpPending(form);
    EXPECT_NE(form.hwnd(), nullptr);
    EXPECT_TRUE(IsWindow(form.hwnd()));
}

// ---- GDI objects --------------------------------------------------------------

// Every answer the window gives to WM_CTLCOLORSTATIC while it paints.
std::map<HWND, std::set<HBRUSH>>* gAnswers = nullptr;
std::size_t gAnswerCount = 0;

LRESULT CALLBACK recordAnswer(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_CTLCOLORSTATIC && gAnswers != nullptr) {
        (*gAnswers)[reinterpret_cast<HWND>(call->lParam)].insert(
            reinterpret_cast<HBRUSH>(call->lResult));
        ++gAnswerCount;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

SIZE_T privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters.PrivateUsage;
}

TEST(GdiObjects, MadeOnceAnsweredAlikeOnEveryPaintAndGoneWithTheWindow) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    pumpPending(form);

    std::map<HWND, std::set<HBRUSH>> answers;
    gAnswers = &answers;
    gAnswerCount = 0;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, recordAnswer, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    auto repaint = [&](int times) {
        for (int i = 0; i < times; ++i) {
            RedrawWindow(form.hwnd(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
    };
    repaint(50);  // let every lazily made object of the system exist first
    const SIZE_T before = privateBytes();
    repaint(1000);
    const SIZE_T after = privateBytes();
    UnhookWindowsHookEx(hook);
    gAnswers = nullptr;

    EXPECT_GE(gAnswerCount, 1000u * 6u);  // frame, four options and label each paint
    std::vector<HGDIOBJ> made;
    for (const ChildCase& c : kChildren) {
        if (!reference::find(c.name, c.index)->hasBackground ||
            !IsWindowVisible(form.child(c.name, c.index))) {
            continue;
        }
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        const auto& brushes = answers[form.child(c.name, c.index)];
        ASSERT_EQ(brushes.size(), 1u) << "a new brush per paint";
        made.push_back(*brushes.begin());
    }
    EXPECT_LT(after, before + 256 * 1024) << "memory grew by " << (after - before) << " bytes";

    made.push_back(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(form.hwnd(), GCLP_HBRBACKGROUND)));
    made.push_back(
        reinterpret_cast<HGDIOBJ>(SendMessageW(form.child("Label1", 0), WM_GETFONT, 0, 0)));
    for (HGDIOBJ object : made) {
        EXPECT_NE(GetObjectType(object), 0u);
    }
    fixture.form.reset();
    for (HGDIOBJ object : made) {
        EXPECT_EQ(GetObjectType(object), 0u) << object << " outlived the window";
    }
}

TEST(GdiObjects, ClosingTheWindowFreesThemAndEndsTheLoopWithoutAQuitMessage) {
    Fixture fixture;
    MainForm& form = *fixture.form;
    form.show(SW_SHOWNORMAL);
    pumpPending(form);
    const auto brush = askColours(form, optionButton(form, 2)).brush;
    const auto font =
        reinterpret_cast<HGDIOBJ>(SendMessageW(optionButton(form, 2), WM_GETFONT, 0, 0));
    HWND hwnd = form.hwnd();

    // The user's close: the system menu's close command. The loop runs as
    // the program's own does, until the window is gone.
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG message{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (form.hwnd() != nullptr && std::chrono::steady_clock::now() < deadline &&
           GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!form.preTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The window leaves no quit message behind for whatever loop runs next.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(form.hwnd(), nullptr);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(font), 0u);
}

}  // namespace
