#include <windows.h>

#include <exception>
#include <string>

#include "MainForm.h"
#include "WideText.h"

namespace {

// The window could not be made at all (no class, no window): say so rather
// than end without a word.
int reportStartFailure(const std::exception& failure) {
    const std::wstring text = toWide(failure.what());
    const std::wstring title = toWide(MEMORY_TYPES_PROGRAM_NAME);
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return static_cast<int>(EventBoundary::kUnhandledErrorExitStatus);
}

int run(HINSTANCE instance, int showCommand) {
    // Builds the window hidden, starts Timer1 and runs Form_Load; an error
    // in load is reported and ends the process before anything is shown.
    MainForm form(instance);
    form.show(showCommand);

    // Closing the window, the only way out, posts the quit message.
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!form.preTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    try {
        return run(instance, showCommand);
    } catch (const std::exception& failure) {
        return reportStartFailure(failure);
    }
}
