#include "EventBoundary.h"

#include <cstdio>
#include <cstdlib>

#include "layout.h"

std::string EventBoundary::reportText(const RuntimeError& error) {
    return "Run-time error '" + std::to_string(error.number()) + "':\n\n" + error.description();
}

std::string EventBoundary::reportLine(const RuntimeError& error) {
    return std::string(layout::programName()) + ": Run-time error '" +
           std::to_string(error.number()) + "': " + error.description();
}

void EventBoundary::fail(const RuntimeError& error) noexcept {
    failed_ = true;
    try {
        // No tick may run while the report is up, nor after it.
        if (stopEvents_) {
            stopEvents_();
        }
        const std::string line = reportLine(error) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        if (showReport_) {
            showReport_(error);
        }
    } catch (...) {
        // The report itself failed: end the program without it rather than
        // leave a window that no event reaches.
        std::_Exit(kUnhandledErrorExitStatus);
    }
}
