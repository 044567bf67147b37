#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

struct IAccPropServices;

// Names and values for assistive technology on controls that have no caption
// to offer (the edit box, the trackbar), and descriptions, through the system's annotation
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

    // UTF-8 texts. Each set text stays until clear(); an empty description
    // takes the control's away.
    void setName(HWND control, std::string_view name);
    void setValue(HWND control, std::string_view value);
    void setDescription(HWND control, std::string_view description);

    // Before the controls are destroyed: the service keeps what it was
    // given for a window until told otherwise.
    void clear();

private:
    // What the service needs, each given back by its own destructor in the
    // reverse order of the members: the service, then COM, then ole32.
    struct Library {
        HMODULE module;
        ~Library();
    };
    struct Apartment {
        void(WINAPI* uninitialize)() = nullptr;  // set once COM has started
        ~Apartment();
    };
    struct Release {
        void operator()(IAccPropServices* service) const;
    };

    void set(HWND control, const GUID& property, std::string_view text);

    Library ole32_;
    Apartment com_;
    std::unique_ptr<IAccPropServices, Release> service_;
    std::vector<HWND> annotated_;
};
