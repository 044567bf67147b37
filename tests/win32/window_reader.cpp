// For the end-to-end suites: prints, as JSON, every window of the program
// that runs on this display, with each child's class, place, visibility,
// text (its length and a hash) and state, for the tests to hold against the
// layout, and the system colours that the controls without a colour of
// their own are drawn in. Reads the windows as any other program could;
// shares no state.

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "MainForm.h"

namespace {

std::wstring textOf(HWND hwnd) {
    // WM_GETTEXT rather than GetWindowText, which does not read the text of
    // another process's controls.
    const auto length = static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::uint64_t fnv1a(const std::wstring& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : text) {
        hash = (hash ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
    }
    return hash;
}

std::string json(const std::wstring& text) {
    std::string out = "\"";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string rgb(int index) {
    const COLORREF colour = GetSysColor(index);
    char text[32];
    std::snprintf(text, sizeof(text), "[%u, %u, %u]", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return text;
}

bool first = true;

BOOL CALLBACK printChild(HWND child, LPARAM parent) {
    if (GetParent(child) != reinterpret_cast<HWND>(parent)) {
        return TRUE;  // a child's own children, such as a trackbar's tooltip
    }
    wchar_t className[64]{};
    GetClassNameW(child, className, 64);
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&rect), 2);
    const std::wstring text = textOf(child);
    const auto style = static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE));
    std::printf(
        "%s\n   {\"class\": %s, \"rect\": [%ld, %ld, %ld, %ld], \"visible\": %s, "
        "\"style\": %lu, \"length\": %zu, \"hash\": \"%016llx\", \"check\": %ld, "
        "\"position\": %ld}",
        first ? "" : ",", json(className).c_str(), rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, IsWindowVisible(child) ? "true" : "false", style, text.size(),
        static_cast<unsigned long long>(fnv1a(text)),
        static_cast<long>(SendMessageW(child, BM_GETCHECK, 0, 0)),
        static_cast<long>(SendMessageW(child, TBM_GETPOS, 0, 0)));
    first = false;
    return TRUE;
}

BOOL CALLBACK printWindow(HWND hwnd, LPARAM count) {
    wchar_t className[64]{};
    GetClassNameW(hwnd, className, 64);
    if (std::wstring(className) != MainForm::kClassName) {
        return TRUE;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    std::printf(
        "%s {\"hwnd\": %lu, \"process\": %lu, \"visible\": %s, \"caption\": %s, "
        "\"origin\": [%ld, %ld], \"client\": [%ld, %ld], \"style\": %lu, "
        "\"exstyle\": %lu, \"children\": [",
        *reinterpret_cast<int*>(count) == 0 ? "" : ",",
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd)),
        static_cast<unsigned long>(process), IsWindowVisible(hwnd) ? "true" : "false",
        json(textOf(hwnd)).c_str(), origin.x, origin.y, client.right, client.bottom,
        static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
        static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    first = true;
    EnumChildWindows(hwnd, printChild, reinterpret_cast<LPARAM>(hwnd));
    std::printf("]}\n");
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

}  // namespace

int main() {
    int count = 0;
    std::printf("{\"colours\": {\"window\": %s, \"face\": %s},\n \"windows\": [",
                rgb(COLOR_WINDOW).c_str(), rgb(COLOR_3DFACE).c_str());
    EnumWindows(printWindow, reinterpret_cast<LPARAM>(&count));
    std::printf("]}\n");
    return 0;
}
