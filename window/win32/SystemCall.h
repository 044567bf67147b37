#pragma once

#include <windows.h>

// A function of a system DLL looked up at run time, for calls that newer
// systems have and older ones lack, or that live in a DLL the executable
// does not import. Null when the DLL or the function is missing.
template <typename Function>
Function systemFunction(HMODULE module, const char* name) {
    if (module == nullptr) {
        return nullptr;
    }
    // Through the generic function type, which GCC accepts as a cast to any other.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
