#include <windows.h>

#include "MainForm.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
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
