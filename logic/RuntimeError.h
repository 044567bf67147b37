#pragma once

#include <cstdint>
#include <exception>
#include <string>

// An error that no procedure handles: it leaves the event that raised it and
// reaches the window's event boundary, which reports it and ends the program.
//
// The description is one of the fixed texts below, kept as it is, not
// copied: raising "Out of memory" allocates nothing, and no string-carrying
// exception class of the library's is linked (docs/notes.md).
class RuntimeError : public std::exception {
public:
    // `description` lives as long as the program: a string literal.
    RuntimeError(std::int32_t number, const char* description) noexcept
        : number_(number), description_(description) {}

    std::int32_t number() const noexcept { return number_; }
    std::string description() const { return description_; }
    const char* what() const noexcept override { return description_; }

private:
    std::int32_t number_;
    const char* description_;
};

namespace runtime_errors {
inline constexpr std::int32_t kOutOfMemory = 7;
inline constexpr std::int32_t kSubscriptOutOfRange = 9;
inline constexpr std::int32_t kInternalError = 51;
inline constexpr std::int32_t kInvalidPropertyValue = 380;

inline RuntimeError subscriptOutOfRange() {
    return RuntimeError(kSubscriptOutOfRange, "Subscript out of range");
}
inline RuntimeError outOfMemory() {
    return RuntimeError(kOutOfMemory, "Out of memory");
}
inline RuntimeError internalError() {
    return RuntimeError(kInternalError, "Internal error");
}
inline RuntimeError invalidPropertyValue() {
    return RuntimeError(kInvalidPropertyValue, "Invalid property value");
}
}  // namespace runtime_errors
