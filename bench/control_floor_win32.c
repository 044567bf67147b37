/* The floor that a Win32 window with these controls sets: the same ten
 * controls (the timer among them) at the same pixels, with the same classes,
 * styles, font, texts and colours, the common controls loaded for the
 * trackbar, the text box focused with its caret at the start, a 100 ms timer
 * whose tick does nothing, and the dialog manager in the message loop. No
 * logic, no icon, no accessibility. Plain C, from control_floor_layout.h. */
#include <windows.h>

#include <commctrl.h> /* after windows.h, whose types it uses */

#include "control_floor_layout.h"

enum { FIRST_CHILD_ID = 1000, TIMER_ID = 1, MAX_CONTROLS = 16 };

static HWND children[MAX_CONTROLS];
static HBRUSH brushes[MAX_CONTROLS];

static COLORREF color_of(unsigned long bgr) {
    return (COLORREF)bgr;
}

static int position_of(HWND child) {
    for (int i = 0; i < floor_control_count; ++i) {
        if (children[i] == child) {
            return i;
        }
    }
    return -1;
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_TIMER:
            return 0;
        case WM_CTLCOLORSTATIC: {
            const int at = position_of((HWND)l);
            if (at >= 0 && brushes[at] != NULL) {
                SetTextColor((HDC)w, GetSysColor(COLOR_BTNTEXT));
                SetBkColor((HDC)w, color_of(floor_controls[at].back));
                return (LRESULT)brushes[at];
            }
            if (at >= 0 && floor_controls[at].kind == FLOOR_TEXTBOX) {
                SetTextColor((HDC)w, GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor((HDC)w, GetSysColor(COLOR_WINDOW));
                return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
            }
            return DefWindowProcW(window, message, w, l);
        }
        case WM_DESTROY:
            KillTimer(window, TIMER_ID);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, w, l);
    }
}

static const wchar_t* class_of(const struct floor_control* c, DWORD* style, DWORD* ex_style) {
    *ex_style = 0;
    switch (c->kind) {
        case FLOOR_FRAME:
            *style = BS_GROUPBOX;
            return L"BUTTON";
        case FLOOR_OPTION:
            *style = BS_AUTORADIOBUTTON;
            return L"BUTTON";
        case FLOOR_TEXTBOX:
            *style = ES_LEFT | ES_AUTOVSCROLL | (c->multi_line ? ES_MULTILINE : 0) |
                     (c->vertical_scroll_bar ? WS_VSCROLL : 0) | (c->read_only ? ES_READONLY : 0);
            *ex_style = WS_EX_CLIENTEDGE;
            return L"EDIT";
        case FLOOR_SLIDER:
            *style = TBS_HORZ | TBS_BOTTOM | (c->tick_interval > 0 ? TBS_AUTOTICKS : TBS_NOTICKS);
            return TRACKBAR_CLASSW;
        case FLOOR_LABEL:
            *style = (c->centred ? SS_CENTER : SS_LEFT) | SS_NOPREFIX;
            return L"STATIC";
        case FLOOR_TIMER:
            break;
    }
    return NULL;
}

/* UTF-8 to UTF-16 on the heap, as the program converts its texts. */
static wchar_t* wide(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    wchar_t* text = HeapAlloc(GetProcessHeap(), 0, (SIZE_T)length * sizeof(wchar_t));
    if (text != NULL) {
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, length);
    }
    return text;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command, int show) {
    (void)previous, (void)command;
    const INITCOMMONCONTROLSEX common = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&common);

    WNDCLASSEXW window_class = {0};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512)); /* IDC_ARROW */
    window_class.hbrBackground = CreateSolidBrush(color_of(floor_window.back));
    window_class.lpszClassName = L"BenchControlFloor";
    if (RegisterClassExW(&window_class) == 0) {
        return 1;
    }

    const DWORD style = WS_CAPTION | WS_SYSMENU;
    RECT frame = {0, 0, floor_window.client_width, floor_window.client_height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    wchar_t* title = wide(floor_window.title);
    HWND window = CreateWindowExW(0, window_class.lpszClassName, title, style,
                                  work.left + (work.right - work.left - width) / 2,
                                  work.top + (work.bottom - work.top - height) / 2, width, height,
                                  NULL, NULL, instance, NULL);
    if (window == NULL) {
        return 1;
    }

    wchar_t* face = wide(floor_window.face);
    HFONT font =
        CreateFontW(-MulDiv(floor_window.point_size, 96, 72), 0, 0, 0, floor_window.weight,
                    (DWORD)floor_window.italic, (DWORD)floor_window.underline,
                    (DWORD)floor_window.strike_out, (DWORD)floor_window.charset, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, face);
    HWND focus = NULL;
    int timer_interval = 0;
    for (int i = 0; i < floor_control_count && i < MAX_CONTROLS; ++i) {
        const struct floor_control* c = &floor_controls[i];
        if (c->kind == FLOOR_TIMER) {
            timer_interval = c->interval_ms;
            continue;
        }
        DWORD child_style = 0;
        DWORD ex_style = 0;
        const wchar_t* name = class_of(c, &child_style, &ex_style);
        child_style |= WS_CHILD | (c->visible ? WS_VISIBLE : 0);
        HWND child =
            CreateWindowExW(ex_style, name, L"", child_style, c->left, c->top, c->width, c->height,
                            window, (HMENU)(INT_PTR)(FIRST_CHILD_ID + i), instance, NULL);
        if (child == NULL) {
            return 1;
        }
        SendMessageW(child, WM_SETFONT, (WPARAM)font, FALSE);
        if (c->text != NULL) {
            wchar_t* text = wide(c->text);
            SetWindowTextW(child, text);
            HeapFree(GetProcessHeap(), 0, text);
        }
        if (c->kind == FLOOR_SLIDER) {
            SendMessageW(child, TBM_SETRANGE, FALSE, MAKELPARAM(c->minimum, c->maximum));
        }
        if (c->has_back) {
            brushes[i] = CreateSolidBrush(color_of(c->back));
        }
        if (c->first_focus) {
            focus = child;
        }
        children[i] = child;
    }
    SetTimer(window, TIMER_ID, (UINT)timer_interval, NULL);
    if (focus != NULL) {
        SendMessageW(focus, EM_SETSEL, 0, 0); /* the caret before the first character */
        SetFocus(focus);
    }
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return (int)message.wParam;
}
