#pragma once

#include <exception>

// The window could not be made at all (no class, no window); what() says
// which, for the report that start-up shows. A fixed text, kept as it is.
class StartFailure : public std::exception {
public:
    explicit StartFailure(const char* what) noexcept : what_(what) {}
    const char* what() const noexcept override { return what_; }

private:
    const char* what_;
};
