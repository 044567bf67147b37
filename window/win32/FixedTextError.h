#pragma once

#include <exception>

// An error whose what() is a fixed text, kept as it is and never copied:
// a window that could not be made at all (no class, no window), for the
// report that start-up shows, and the standard library's own throws in the
// shipped executable (LibraryErrors.cpp). It brings none of the library's
// string-carrying exception classes with it.
class FixedTextError : public std::exception {
public:
    // `what` lives as long as the program: a string literal.
    explicit FixedTextError(const char* what) noexcept : what_(what) {}
    const char* what() const noexcept override { return what_; }

private:
    const char* what_;
};
