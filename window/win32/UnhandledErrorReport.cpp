/*
 * Converts title and report to UTF-16, then blocks in the message box until it is dismissed.
 */
#include "UnhandledErrorReport.h"

#include "EventBoundary.h"
#include "RuntimeError.h"
#include "WideText.h"
#include "layout.h"

void showUnhandledErrorReport(HWND owner, const RuntimeError& error) {
    const std::wstring title = toWide(layout::programName());
    const std::wstring text = toWide(EventBoundary::reportText(error));
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    // Ends without unwinding: no destructors of the callers' locals run.
    ExitProcess(EventBoundary::kUnhandledErrorExitStatus);
}
