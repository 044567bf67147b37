#pragma once

#include <functional>
#include <new>
#include <string>
#include <utility>

#include "RuntimeError.h"

// The one place where an error that left an event procedure is caught, for
// every back-end. The first error stops every later event, goes to standard
// error as one line and is shown by the back-end's report, which also ends
// the program where the platform lets it; after it, nothing reaches the logic
// again. Nothing thrown ever leaves run(): not into Qt's event loop, a window
// procedure or the browser's.
//
// A back-end gives it only its two toolkit parts: how to stop its events (the
// timer) and how to show the report.
class EventBoundary {
public:
    static constexpr int kUnhandledErrorExitStatus = 1;

    using StopEvents = std::function<void()>;
    using ShowReport = std::function<void(const RuntimeError&)>;

    EventBoundary(StopEvents stopEvents, ShowReport showReport)
        : stopEvents_(std::move(stopEvents)), showReport_(std::move(showReport)) {}

    // Runs one event procedure. Returns false when it failed, or when an
    // earlier error has already ended the program and it did not run.
    //
    // Only RuntimeError is the logic's own; anything else that gets here is a
    // defect or an exhausted machine, and ends the program by the same path,
    // as "Out of memory" or "Internal error", rather than crossing into the
    // toolkit's code.
    template <typename Procedure>
    bool run(Procedure&& procedure) noexcept {
        if (failed_) {
            return false;
        }
        try {
            std::forward<Procedure>(procedure)();
            return true;
        } catch (const RuntimeError& error) {
            fail(error);
        } catch (const std::bad_alloc&) {
            fail(runtime_errors::outOfMemory());
        } catch (...) {
            fail(runtime_errors::internalError());
        }
        return false;
    }

    bool failed() const noexcept { return failed_; }

    // The report's text: "Run-time error '9':", a blank line, the description.
    static std::string reportText(const RuntimeError& error);
    // The line for standard error: "memory-types: Run-time error '9': Subscript out of range".
    static std::string reportLine(const RuntimeError& error);

private:
    void fail(const RuntimeError& error) noexcept;

    StopEvents stopEvents_;
    ShowReport showReport_;
    bool failed_ = false;
};
