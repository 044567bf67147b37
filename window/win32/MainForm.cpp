#include "MainForm.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "ControlChecks.h"
#include "Dpi.h"
#include "FixedTextError.h"
#include "UnhandledErrorReport.h"
#include "WideText.h"

namespace {

constexpr int kFirstChildId = 1000;  // clear of IDOK and IDCANCEL, which the dialog manager sends
constexpr WORD kIconResourceId = 1;
constexpr DWORD kWindowExStyle = 0;

// A title bar with the system menu and its close box; a sizing frame and the
// minimise and maximise boxes only where the layout has them.
constexpr DWORD windowStyle() {
    const layout::WindowProperties& form = layout::kMainForm;
    DWORD style = WS_CAPTION | WS_SYSMENU;
    style |= form.resizable ? DWORD{WS_THICKFRAME} : 0;
    style |= form.minButton ? DWORD{WS_MINIMIZEBOX} : 0;
    style |= form.maxButton ? DWORD{WS_MAXIMIZEBOX} : 0;
    return style;
}
constexpr DWORD kWindowStyle = windowStyle();

// The control's rectangle in the window's client area at `dpi`.
RECT clientRect(const layout::ControlProperties& entry, int dpi) {
    const layout::PixelRect r = layout::windowPixelRect(entry, dpi);
    return RECT{r.left, r.top, r.left + r.width, r.top + r.height};
}

// Where an arrow key points in a group of option buttons: down and right to
// the next, up and left to the previous; empty for any other key.
std::optional<bool> arrowForward(WPARAM key) {
    switch (key) {
        case VK_DOWN:
        case VK_RIGHT:
            return true;
        case VK_UP:
        case VK_LEFT:
            return false;
        default:
            return std::nullopt;
    }
}

struct ChildClass {
    const wchar_t* name;
    DWORD style;
    DWORD exStyle;
};

ChildClass childClass(const layout::ControlProperties& entry) {
    switch (entry.kind) {
        case layout::ControlKind::Frame:
            return {L"BUTTON", BS_GROUPBOX, 0};
        case layout::ControlKind::OptionButton:
            return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
        case layout::ControlKind::TextBox: {
            DWORD style = ES_LEFT | ES_AUTOVSCROLL;  // no ES_AUTOHSCROLL: long lines wrap
            style |= entry.multiLine ? ES_MULTILINE : 0;
            style |= entry.verticalScrollBar ? WS_VSCROLL : 0;
            style |= entry.readOnly ? ES_READONLY : 0;
            return {L"EDIT", style, WS_EX_CLIENTEDGE};
        }
        case layout::ControlKind::Slider:
            return {TRACKBAR_CLASSW,
                    TBS_HORZ | TBS_BOTTOM |
                        static_cast<DWORD>(entry.tickInterval > 0 ? TBS_AUTOTICKS : TBS_NOTICKS),
                    0};
        case layout::ControlKind::Label:
            return {L"STATIC",
                    static_cast<DWORD>(entry.centred ? SS_CENTER : SS_LEFT) | SS_NOPREFIX, 0};
        case layout::ControlKind::Timer:
            break;
    }
    return {nullptr, 0, 0};
}

Font createWindowFont(int dpi) {
    const layout::WindowFont& font = layout::kMainForm.font;
    const int height = -MulDiv(font.pointSize, dpi, 72);
    const std::wstring face = toWide(font.face);
    // Times New Roman is a proportional serif face; saying so lets a system
    // without it pick a serif of the same build instead of its default sans.
    return Font(CreateFontW(height, 0, 0, 0, font.weight, font.italic, font.underline,
                            font.strikeOut, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN,
                            face.c_str()));
}

COLORREF colorRef(layout::Rgb rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// The outer rectangle that gives the client area of the layout at `dpi`,
// centred in the work area of the primary screen where the layout asks for
// it, else where the system puts a new window.
RECT placedWindowRect(int dpi) {
    const SIZE client{layout::twipsToPixels(layout::kMainForm.clientWidthTwips, dpi),
                      layout::twipsToPixels(layout::kMainForm.clientHeightTwips, dpi)};
    const RECT outer = dpi::outerRect(client, kWindowStyle, kWindowExStyle, dpi);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    if (!layout::kMainForm.centredOnScreen) {
        return RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + width, CW_USEDEFAULT + height};
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

}  // namespace

MainForm::MainForm(HINSTANCE instance, EventBoundary::ShowReport report,
                   ColourSchemeReader readColours)
    : instance_(instance),
      logic_(*this),
      boundary_(
          [this] {
              if (hwnd_ != nullptr) {
                  KillTimer(hwnd_, kTimer1Id);
              }
          },
          report ? std::move(report) : EventBoundary::ShowReport([this](const RuntimeError& error) {
              showUnhandledErrorReport(hwnd_, error);
          })),
      readColours_(std::move(readColours)),
      scheme_(readColours_()) {
    const INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&common);
    registerClass();

    // Placed at the system's resolution, then again at its own once it has one.
    RECT placed = placedWindowRect(dpi::ofWindow(nullptr));
    const std::wstring caption = toWide(layout::windowCaption());
    // Hidden: WS_VISIBLE is not in the style. WM_CREATE makes the controls.
    CreateWindowExW(kWindowExStyle, kClassName, caption.c_str(), kWindowStyle, placed.left,
                    placed.top, placed.right - placed.left, placed.bottom - placed.top, nullptr,
                    nullptr, instance_, this);
    if (hwnd_ == nullptr) {
        UnregisterClassW(kClassName, instance_);  // no destructor runs for this object
        throw FixedTextError("the main window could not be created");
    }
    placed = placedWindowRect(dpi_);
    SetWindowPos(hwnd_, nullptr, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);

    constexpr auto kTimer1Interval = static_cast<UINT>(layout::control("Timer1").intervalMs);
    SetTimer(hwnd_, kTimer1Id, kTimer1Interval, nullptr);
    // Ticks arrive only through the message loop, which has not run yet, so
    // none reaches the logic before Form_Load has returned.
    boundary_.run([this] { logic_.Form_Load(); });

    SendMessageW(child("Text1", 0), EM_SETSEL, 0, 0);  // the caret before the first character
}

MainForm::~MainForm() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
    if (classRegistered_) {
        // The class owns its background brush from registration on, and
        // deletes it here.
        UnregisterClassW(kClassName, instance_);
    }
}

void MainForm::registerClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &MainForm::windowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResourceId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Brush background(CreateSolidBrush(
        colorRef(readable_colours::windowBackground(scheme_.system, scheme_.highContrast))));
    windowClass.hbrBackground = background.get();
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) {
        throw FixedTextError("the main window's class could not be registered");
    }
    background.release();  // the class's from here on
    classRegistered_ = true;
}

void MainForm::show(int showCommand) {
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
}

bool MainForm::preTranslateMessage(MSG& message) {
    if (hwnd_ == nullptr || (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd))) {
        return false;
    }
    // A multi-line edit box under the dialog manager answers Escape by
    // closing its parent. Escape is no close command in this window.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
        moveFocusOnTab(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    // The arrow keys on an option button go where the layout's rule says,
    // as in the other back-ends, not where the dialog manager's own walk of
    // the group would; on the text box and the slider they stay theirs.
    if (message.message == WM_KEYDOWN) {
        if (const auto forward = arrowForward(message.wParam)) {
            const std::size_t from = positionOf(message.hwnd);
            if (from != kControlCount) {
                if (const auto target = tab_cycle::nextOption(from, *forward)) {
                    selectOptionByKey(*target);
                    return true;
                }
            }
        }
    }
    return IsDialogMessageW(hwnd_, &message) != FALSE;
}

HWND MainForm::child(std::string_view name, int index) const {
    const auto position = layout::find(name, index);
    return position ? children_[*position] : nullptr;
}

LRESULT CALLBACK MainForm::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* form = static_cast<MainForm*>(created->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (form == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return form->handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK MainForm::controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
    const std::size_t position = form != nullptr ? form->positionOf(hwnd) : kControlCount;
    if (position == kControlCount) {
        return DefWindowProcW(hwnd, message, wParam, lParam);  // not reached: ours to the end
    }
    if (message == WM_GETOBJECT) {
        form->annotations_.connect();
    }
    return CallWindowProcW(form->controlProcs_[position], hwnd, message, wParam, lParam);
}

LRESULT MainForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // -1 makes CreateWindowExW fail, and the constructor report it.
            return onCreate() ? 0 : -1;
        case WM_COMMAND:
            onCommand(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_HSCROLL:
            onScroll(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DPICHANGED:
            onDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_TIMER:
            onTimer(static_cast<UINT_PTR>(wParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_SYSCOLORCHANGE:
            onSysColorChange(wParam, lParam);
            return 0;
        case WM_SETTINGCHANGE:
            // High contrast switched on or off comes as SPI_SETHIGHCONTRAST;
            // a theme may change colours under another setting.
            onColoursChanged();
            return 0;
        case WM_ACTIVATE:
            onActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_NEXTDLGCTL:
            onNextDlgCtl(wParam, lParam);
            return 0;
        case WM_DESTROY:
            onDestroy();
            return 0;
        case WM_GETOBJECT:
            annotations_.connect();
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        case WM_NCDESTROY: {
            const LRESULT result = DefWindowProcW(hwnd_, message, wParam, lParam);
            onNcDestroy();
            return result;
        }
        default:
            return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

bool MainForm::onCreate() {
    dpi_ = dpi::ofWindow(hwnd_);
    font_ = createWindowFont(dpi_);
    bool complete = static_cast<bool>(font_);
    for (std::size_t position = 0; position < kControlCount; ++position) {
        complete = createControl(position) && complete;
    }
    followTabOrder();
    // A screen reader asks the edit box and the trackbar for a name they do
    // not have; the layout gives one to every control that needs it.
    for (std::size_t position = 0; position < kControlCount; ++position) {
        const layout::ControlProperties& entry = layout::kControls[position];
        if (entry.visible && !entry.accessibleName.empty()) {
            annotations_.setName(children_[position], entry.accessibleName);
        }
    }
    return complete;
}

// Moved to a screen of another resolution (or that screen's setting
// changed): the system's suggested rectangle keeps the window where the user
// sees it, and every control is laid out again from its twips.
void MainForm::onDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    if (Font font = createWindowFont(dpi_)) {
        for (HWND created : children_) {
            if (created != nullptr) {
                SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
            }
        }
        font_ = std::move(font);
    }
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t position = 0; position < kControlCount; ++position) {
        if (children_[position] != nullptr) {
            const RECT rect = clientRect(layout::kControls[position], dpi_);
            SetWindowPos(children_[position], nullptr, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool MainForm::createControl(std::size_t position) {
    const layout::ControlProperties& entry = layout::kControls[position];
    const ChildClass kind = childClass(entry);
    if (kind.name == nullptr) {
        return true;  // the timer: SetTimer once every control exists
    }
    DWORD style = WS_CHILD | kind.style;
    style |= entry.visible ? DWORD{WS_VISIBLE} : 0;
    const RECT rect = clientRect(entry, dpi_);
    // Made empty, given its font, then its text: a text given first would be
    // laid out in the system font and then again in this one.
    HWND created = CreateWindowExW(
        kind.exStyle, kind.name, L"", style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstChildId + static_cast<int>(position))),
        instance_, nullptr);
    if (created == nullptr) {
        return false;
    }
    SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    if (!entry.text.empty()) {
        SetWindowTextW(created, toWide(entry.text).c_str());
    }
    if (entry.kind == layout::ControlKind::Slider) {
        SendMessageW(created, TBM_SETRANGE, FALSE, MAKELPARAM(entry.minimum, entry.maximum));
        if (entry.tickInterval > 0) {
            SendMessageW(created, TBM_SETTICFREQ, static_cast<WPARAM>(entry.tickInterval), 0);
        }
    }
    if (entry.backColor) {
        colours_[position] =
            readable_colours::drawnColours(entry, scheme_.system, scheme_.highContrast);
        brushes_[position].reset(CreateSolidBrush(colorRef(colours_[position].background)));
    }
    children_[position] = created;
    controlProcs_[position] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        created, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainForm::controlProc)));
    return true;
}

// A screen reader meets the window's children in z-order, top first, so the
// z-order is set to the layout's tab positions; the creation order differs.
void MainForm::followTabOrder() {
    HWND previous = HWND_TOP;
    for (std::size_t position : layout::tabOrder()) {
        if (children_[position] == nullptr) {
            continue;
        }
        SetWindowPos(children_[position], previous, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = children_[position];
    }
}

void MainForm::onCommand(int notification, HWND from) {
    const std::size_t position = positionOf(from);
    if (notification != BN_CLICKED || position == kControlCount) {
        return;
    }
    if (layout::kControls[position].kind == layout::ControlKind::OptionButton) {
        optionClicked(position);
    }
}

void MainForm::optionClicked(std::size_t position) {
    const auto index = static_cast<std::int16_t>(layout::kControls[position].index);
    boundary_.run([this, index] { logic_.Option1_Click(index); });
}

// An arrow key's selection, as a click's: the button checked, the click
// raised, and only then the focus moved, so that the option a screen reader
// is told of on the focus is already checked and described by its share.
void MainForm::selectOptionByKey(std::size_t position) {
    if (!isChecked(position)) {
        check(position);
        optionClicked(position);
    }
    SetFocus(children_[position]);
}

// The user moved the trackbar: what a screen reader reads as its value
// follows.
void MainForm::onScroll(HWND from) {
    if (from != nullptr && from == children_[layout::kSliderPosition]) {
        const int value = static_cast<int>(SendMessageW(from, TBM_GETPOS, 0, 0));
        shownShare_.sliderAt(value, [this](const std::string& text) { annotateShare(text); });
    }
}

void MainForm::annotateShare(const std::string& text) {
    annotations_.setValue(children_[layout::kSliderPosition], text);
}

void MainForm::onTimer(UINT_PTR id) {
    if (id == kTimer1Id) {
        boundary_.run([this] { logic_.Timer1_Timer(); });
    }
}

// Every brush here was made once, with its control; none is made per paint.
LRESULT MainForm::onCtlColorStatic(HDC dc, HWND from) {
    const std::size_t position = positionOf(from);
    if (position != kControlCount && brushes_[position]) {
        SetTextColor(dc, colorRef(colours_[position].text));
        SetBkColor(dc, colorRef(colours_[position].background));
        return reinterpret_cast<LRESULT>(brushes_[position].get());
    }
    if (position != kControlCount &&
        layout::kControls[position].kind == layout::ControlKind::TextBox) {
        // A read-only edit box asks as a static control; it keeps the
        // window colours all the same.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    // The slider's own default.
    return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(from));
}

// The common controls hear of a change of the system's colours only from
// their parent.
void MainForm::onSysColorChange(WPARAM wParam, LPARAM lParam) {
    for (HWND created : children_) {
        if (created != nullptr) {
            SendMessageW(created, WM_SYSCOLORCHANGE, wParam, lParam);
        }
    }
    onColoursChanged();
}

// The system's colours or its high contrast changed while the window runs.
// Only a change makes new brushes; each replaces one, which goes at once.
void MainForm::onColoursChanged() {
    const ColourScheme scheme = readColours_();
    if (scheme == scheme_) {
        return;
    }
    scheme_ = scheme;
    for (std::size_t position = 0; position < kControlCount; ++position) {
        const layout::ControlProperties& entry = layout::kControls[position];
        if (!entry.backColor || !brushes_[position]) {
            continue;
        }
        colours_[position] =
            readable_colours::drawnColours(entry, scheme_.system, scheme_.highContrast);
        if (Brush brush{CreateSolidBrush(colorRef(colours_[position].background))}) {
            brushes_[position] = std::move(brush);
        }
    }
    // The class's brush paints the window's background; the class deletes
    // whichever it holds when it is unregistered.
    if (Brush brush{CreateSolidBrush(
            colorRef(readable_colours::windowBackground(scheme_.system, scheme_.highContrast)))}) {
        const Brush replaced(reinterpret_cast<HBRUSH>(SetClassLongPtrW(
            hwnd_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush.release()))));
    }
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// A plain window does not keep its focus across deactivation as a dialog
// does; without this, activation would put the focus on the window itself.
void MainForm::onActivate(bool active) {
    if (!active) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) {
            focusToRestore_ = focus;
        }
        return;
    }
    if (focusToRestore_ == nullptr) {
        if (const auto first = tab_cycle::firstFocus()) {
            focusToRestore_ = children_[*first];
        }
    }
    SetFocus(focusToRestore_);
}

// What DefDlgProc would do: a control asks its parent for the next control
// (wParam 0) or the previous one, or names one.
void MainForm::onNextDlgCtl(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != 0) {
        SetFocus(reinterpret_cast<HWND>(wParam));
    } else {
        moveFocusOnTab(wParam == 0);
    }
}

// Tab and Shift+Tab go round the layout's tab stops.
void MainForm::moveFocusOnTab(bool forward) {
    const std::size_t focused = positionOf(GetFocus());
    const auto target = tab_cycle::nextTabStop(
        focused == kControlCount ? std::nullopt : std::optional<std::size_t>(focused), forward,
        checkedOptions());
    if (target) {
        SetFocus(children_[*target]);
    }
}

void MainForm::onDestroy() {
    KillTimer(hwnd_, kTimer1Id);  // no tick after the close
    annotations_.clear();
}

// After the children are gone: the brushes and the font go with the window.
// The message loop sees hwnd() null and ends; the window posts no quit
// message, which would end whatever loop runs next on this thread.
void MainForm::onNcDestroy() {
    for (Brush& brush : brushes_) {
        brush.reset();
    }
    font_.reset();
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    children_.fill(nullptr);
    focusToRestore_ = nullptr;
    hwnd_ = nullptr;
}

std::size_t MainForm::positionOf(HWND from) const {
    if (from == nullptr) {
        return kControlCount;
    }
    const auto found = std::find(children_.begin(), children_.end(), from);
    return static_cast<std::size_t>(found - children_.begin());
}

bool MainForm::isChecked(std::size_t position) const {
    return SendMessageW(children_[position], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

tab_cycle::CheckedOptions MainForm::checkedOptions() const {
    return tab_cycle::checkedOptions([this](std::size_t position) { return isChecked(position); });
}

// BM_SETCHECK reports no click; the group's other buttons are cleared here,
// as a click on an automatic radio button clears them.
void MainForm::check(std::size_t selected) {
    for (std::size_t position : layout::kOptionPositions) {
        SendMessageW(children_[position], BM_SETCHECK,
                     position == selected ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void MainForm::SelectOption(std::int16_t index) {
    check(control_checks::optionPosition(index));
}

void MainForm::SetShareDisplay(std::int32_t value) {
    control_checks::checkShare(value);
    SendMessageW(children_[layout::kSliderPosition], TBM_SETPOS, TRUE, static_cast<LPARAM>(value));
    shownShare_.shown(
        value, [this](std::size_t position) { return isChecked(position); },
        [this](const std::string& text) { annotateShare(text); },
        [this](std::size_t position, const std::string& text) {
            annotations_.setDescription(children_[position], text);
        });
}
