#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

struct IAccPropServices;

// Names and values for assistive technology on controls that have no caption
// to offer (the edit box, the trackbar), through the system's annotation
// service: oleacc, and every screen reader reading through it or through UI
// Automation's bridge to it, answers with what is set here before asking the
// control. ole32 is loaded at run time, as the executable imports none but
// the base system DLLs; where the service is missing or refuses, the
// controls keep the system's own answers and nothing else changes.
class Annotations {
public:
    Annotations();
    ~Annotations();

    Annotations(const Annotations&) = delete;
    Annotations& operator=(const Annotations&) = delete;

    // UTF-8 texts. Each set text stays until clear().
    void setName(HWND control, std::string_view name);
    void setValue(HWND control, std::string_view value);

    // Before the controls are destroyed: the service keeps what it was
    // given for a window until told otherwise.
    void clear();

private:
    void set(HWND control, const GUID& property, std::string_view text);

    HMODULE ole32_ = nullptr;
    bool comStarted_ = false;
    IAccPropServices* service_ = nullptr;
    std::vector<HWND> annotated_;
};
