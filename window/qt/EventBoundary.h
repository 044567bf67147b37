#pragma once

#include <functional>
#include <string>

class QWidget;
class RuntimeError;

// The one place where an error that left an event procedure is caught. It
// shows the standard report, stops further events and ends the program.
class EventBoundary {
public:
    static constexpr int kUnhandledErrorExitStatus = 1;

    explicit EventBoundary(QWidget* owner, std::function<void()> stopEvents)
        : owner_(owner), stopEvents_(std::move(stopEvents)) {}

    // Runs one event procedure. Returns false once an error has ended the program.
    bool run(const std::function<void()>& procedure);

    bool failed() const { return failed_; }

    // "Run-time error '9':", a blank line, then the description.
    static std::string reportText(const RuntimeError& error);

private:
    void report(const RuntimeError& error);

    QWidget* owner_;
    std::function<void()> stopEvents_;
    bool failed_ = false;
};
