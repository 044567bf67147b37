#include "Program.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "Dpi.h"
#include "EventBoundary.h"
#include "MainForm.h"
#include "WideText.h"
#include "layout.h"

// What std::terminate calls. The library's own handler prints the escaped
// exception's type, demangled, to a console that a GUI process does not have,
// and links the demangler (docs/notes.md). Every event passes the event
// boundary, so nothing gets here.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

namespace {

// The window could not be made at all (no class, no window): say so rather
// than end without a word.
int reportStartFailure(const std::exception& failure) {
    const std::wstring text = toWide(failure.what());
    const std::wstring title = toWide(layout::programName());
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return static_cast<int>(EventBoundary::kUnhandledErrorExitStatus);
}

}  // namespace

Program::Program(HINSTANCE instance, int showCommand)
    : instance_(instance), showCommand_(showCommand) {
    dpi::becomeAware();  // before the first window
}

int Program::run() {
    try {
        return runWindow();
    } catch (const std::exception& failure) {
        return reportStartFailure(failure);
    }
}

int Program::runWindow() {
    // Builds the window hidden, starts Timer1 and runs Form_Load; an error
    // in load is reported and ends the process before anything is shown.
    MainForm form(instance_);
    form.show(showCommand_);

    // Closing the window, the only way out, destroys it; with no window left
    // the loop ends. A quit message from elsewhere ends it too.
    MSG message{};
    while (form.hwnd() != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!form.preTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return 0;
}
