// The standard library's own throws, for the shipped executable alone: a
// string asked to grow past its largest size or to start from a null
// pointer, and memory run out. The library's versions throw its exception
// classes (std::length_error, std::logic_error), whose messages are held in
// the library's older string type: linking them brought that whole string
// implementation and the family of exception classes, a third of the file.
//
// Here they throw std::bad_alloc as before, or a FixedTextError with the
// library's own message. The event boundary reports either as the
// library's would have been (out of memory; anything else an internal
// error), and start-up shows what() as before. The test programs link the
// library's versions. A library throw not defined here would bring the
// library's file of them back, and the link would then fail on the two
// definitions of these.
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
