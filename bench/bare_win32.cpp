// The floor that Win32 sets: a window of the program's client size with a
// 100 ms timer whose tick does nothing, built and linked as the program is.
#include <windows.h>

namespace {

// Registers a window class, creates one window whose size the user cannot drag, arms its timer and
// then pumps messages until WM_QUIT. Dispatched messages come back into windowProcedure on the
// same thread. The timer belongs to the window, so it is set after creation and killed on
// WM_DESTROY, where PostQuitMessage also ends the loop and supplies the exit code.
constexpr UINT_PTR kTimerId = 1;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            return 0;
        case WM_DESTROY:
            KillTimer(window, kTimerId);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"BenchBareWindow";
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }

    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 461, 345};
    // Grows the client rectangle outwards by the caption and borders, which makes left and top
    // negative. The outer size is therefore right minus left and bottom minus top.
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"bare Win32 window", kStyle,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    SetTimer(window, kTimerId, 100, nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on an error, so the comparison ends the loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
