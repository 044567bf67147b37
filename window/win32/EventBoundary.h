#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "RuntimeError.h"

// The one place where an error that left an event procedure is caught, so
// that no exception ever unwinds through a window procedure. The first error
// stops further events and is reported; by default the report is the
// standard message box, after which the process ends.
class EventBoundary {
public:
    static constexpr UINT kUnhandledErrorExitStatus = 1;

    using Report = std::function<void(const RuntimeError&)>;

    EventBoundary(std::function<void()> stopEvents, Report report)
        : stopEvents_(std::move(stopEvents)), report_(std::move(report)) {}

    // Runs one event procedure. Anything other than RuntimeError is a defect
    // of ours: noexcept turns it into termination rather than letting it
    // cross into the system's code.
    template <typename Procedure>
    void run(Procedure&& procedure) noexcept {
        if (failed_) {
            return;  // the program is ending; nothing more reaches the logic
        }
        try {
            std::forward<Procedure>(procedure)();
        } catch (const RuntimeError& error) {
            failed_ = true;
            stopEvents_();  // no tick may arrive while the report is up
            report_(error);
        }
    }

    bool failed() const { return failed_; }

    // "Run-time error '9':", a blank line, then the description.
    static std::wstring reportText(const RuntimeError& error);

private:
    std::function<void()> stopEvents_;
    Report report_;
    bool failed_ = false;
};

// The standard report of an unhandled error: a modal message box titled with
// the program's name, then the end of the process with a non-zero status.
[[noreturn]] void showUnhandledErrorAndExit(HWND owner, const RuntimeError& error);
