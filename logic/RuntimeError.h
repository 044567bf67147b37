#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// An error that no procedure handles: it leaves the event that raised it and
// reaches the window's event boundary, which reports it and ends the program.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(std::int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}

    std::int32_t number() const noexcept { return number_; }
    std::string description() const { return what(); }

private:
    std::int32_t number_;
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
