#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Annotations.h"
#include "EventBoundary.h"
#include "GdiObject.h"
#include "MainFormControls.h"
#include "MainFormLogic.h"
#include "ShownShare.h"
#include "SystemColours.h"
#include "TabCycle.h"
#include "layout.h"

// The program's only window, on the plain Win32 API. Construction builds the
// window hidden with every control of the stored layout, starts Timer1 and
// runs Form_Load; show() then puts it on the screen. Load, option clicks and
// ticks reach the logic through one event boundary.
//
// The option buttons are children of the main window itself, placed at the
// frame's position plus their own, so that WM_COMMAND and WM_CTLCOLORSTATIC
// come straight here. Tab, Shift+Tab and the arrow keys in the option group
// go where the layout's keyboard rules (TabCycle.h) say, as in the other
// back-ends.
class MainForm : public MainFormControls {
public:
    static constexpr wchar_t kClassName[] = L"MemoryTypesMainForm";
    static constexpr UINT_PTR kTimer1Id = 1;

    // `report` replaces the standard report of an unhandled error, and
    // `readColours` the system's colours and high contrast (tests).
    explicit MainForm(HINSTANCE instance, EventBoundary::ShowReport report = {},
                      ColourSchemeReader readColours = readSystemColourScheme);
    ~MainForm() override;

    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    void show(int showCommand);

    // Takes Tab and Shift+Tab, and the arrow keys on an option button; true
    // when the message has been handled and must not be dispatched again.
    bool preTranslateMessage(MSG& message);

    // Null once the window has been destroyed: the message loop then ends.
    HWND hwnd() const { return hwnd_; }

    // The resolution the controls are laid out at.
    int dpi() const { return dpi_; }

    // The child made from the layout's control `name` item `index`.
    HWND child(std::string_view name, int index = layout::kNoIndex) const;

    void SelectOption(std::int16_t index) override;
    void SetShareDisplay(std::int32_t value) override;

private:
    static constexpr std::size_t kControlCount = layout::kControls.size();

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Every control's own procedure runs behind this one, which notes a
    // client asking the control for an accessible object.
    static LRESULT CALLBACK controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void registerClass();
    bool onCreate();
    bool createControl(std::size_t position);
    void followTabOrder();
    void onCommand(int notification, HWND from);
    void optionClicked(std::size_t position);
    void selectOptionByKey(std::size_t position);
    void check(std::size_t position);
    void onTimer(UINT_PTR id);
    void onScroll(HWND from);
    void onDpiChanged(int dpi, const RECT& suggested);
    // What a screen reader reads as the slider's value.
    void annotateShare(const std::string& text);
    // Whether the option button at `position` in the layout is checked.
    bool isChecked(std::size_t position) const;
    tab_cycle::CheckedOptions checkedOptions() const;
    LRESULT onCtlColorStatic(HDC dc, HWND from);
    void onSysColorChange(WPARAM wParam, LPARAM lParam);
    void onColoursChanged();
    void onActivate(bool active);
    void onNextDlgCtl(WPARAM wParam, LPARAM lParam);
    void moveFocusOnTab(bool forward);
    void onDestroy();
    void onNcDestroy();

    std::size_t positionOf(HWND child) const;  // kControlCount when not ours

    HINSTANCE instance_;
    MainFormLogic logic_;
    EventBoundary boundary_;
    Annotations annotations_;
    ShownShare shownShare_;

    HWND hwnd_ = nullptr;
    bool classRegistered_ = false;
    HWND focusToRestore_ = nullptr;
    int dpi_ = 96;  // the resolution the window is laid out at
    Font font_;
    std::array<HWND, kControlCount> children_{};
    ColourSchemeReader readColours_;
    ColourScheme scheme_;  // the colours the window is drawn in now
    std::array<readable_colours::DrawnColours, kControlCount>
        colours_{};                                      // for the controls with a colour
    std::array<Brush, kControlCount> brushes_{};         // in those colours
    std::array<WNDPROC, kControlCount> controlProcs_{};  // each control's own procedure
};
