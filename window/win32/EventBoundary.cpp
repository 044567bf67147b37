/*
 * Words a runtime error for the user and shows it in a message box that the process does not
 * outlive.
 */
#include "EventBoundary.h"

#include "WideText.h"

#ifndef MEMORY_TYPES_PROGRAM_NAME
#error "MEMORY_TYPES_PROGRAM_NAME is set by the build"
#endif

std::wstring EventBoundary::reportText(const RuntimeError& error) {
    return L"Run-time error '" + std::to_wstring(error.number()) + L"':\n\n" +
           toWide(error.description());
}

void showUnhandledErrorAndExit(HWND owner, const RuntimeError& error) {
    const std::wstring title = toWide(MEMORY_TYPES_PROGRAM_NAME);
    MessageBoxW(owner, EventBoundary::reportText(error).c_str(), title.c_str(),
                MB_OK | MB_ICONERROR);
    // Reached when the box is closed or could not be shown. Nothing returns to the caller, so
    // objects on the stack are not destroyed.
    ExitProcess(EventBoundary::kUnhandledErrorExitStatus);
}
