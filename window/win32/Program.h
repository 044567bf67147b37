#pragma once

#include <windows.h>

// The program's start-up, every step in the order it needs: the process made
// aware of the screen's resolution before its first window, then the window,
// built hidden and loaded, shown, and the message loop run until it closes.
// wWinMain makes one and runs it.
class Program {
public:
    Program(HINSTANCE instance, int showCommand);

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs the window until it closes; the status to exit with. An error of
    // Form_Load has already been reported and ended the program; a window
    // that could not be made at all is reported here.
    int run();

private:
    int runWindow();

    HINSTANCE instance_;
    int showCommand_;
};
