#pragma once

#include <windows.h>

class RuntimeError;

// The standard report of an unhandled error on Windows: a modal message box
// titled with the program's name, then the end of the process with a
// non-zero status.
[[noreturn]] void showUnhandledErrorReport(HWND owner, const RuntimeError& error);
