/*
 * Hands the instance and show state to Program; returns run's result.
 */
#include <windows.h>

#include "Program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    Program program(instance, showCommand);
    return program.run();
}
