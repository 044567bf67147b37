// The standard library's own throws, for the shipped executable alone, so
// that it links none of the library's exception classes and the string type
// their messages bring (docs/notes.md). They throw std::bad_alloc, or a
// FixedTextError with the library's message, which the event boundary reports
// as it would the library's. A throw of the library's not defined here makes
// the link fail on two definitions, rather than bring the classes back.
#include <exception>
#include <new>
#include <string>  // declares these, so that the definitions below must match

#include "FixedTextError.h"

namespace std {

void __throw_bad_alloc() {
    throw bad_alloc();
}

void __throw_length_error(const char* what) {
    throw FixedTextError(what);
}

void __throw_logic_error(const char* what) {
    throw FixedTextError(what);
}

}  // namespace std
