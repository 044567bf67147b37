#pragma once

#include <windows.h>

#include <memory>
#include <string>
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
//
// The service is started only once a client first asks the window for an
// accessible object (connect(), on WM_GETOBJECT): most starts have no screen
// reader, and COM with the service is a good part of the start-up. Until
// then every text is kept here, and connect() hands the service all of them
// before the client has its answer.
class Annotations {
public:
    Annotations() = default;
    ~Annotations();

    Annotations(const Annotations&) = delete;
    Annotations& operator=(const Annotations&) = delete;

    // UTF-8 texts. Each set text stays until clear(); an empty description
    // takes the control's away.
    void setName(HWND control, std::string_view name);
    void setValue(HWND control, std::string_view value);
    void setDescription(HWND control, std::string_view description);

    // A client asks: starts the service, the first time only, and gives it
    // every text set so far.
    void connect();

    // Before the controls are destroyed: the service keeps what it was
    // given for a window until told otherwise.
    void clear();

private:
    // What the service needs, each given back by its own destructor in the
    // reverse order of the members: the service, then COM, then ole32.
    struct Library {
        HMODULE module = nullptr;
        ~Library();
    };
    struct Apartment {
        void(WINAPI* uninitialize)() = nullptr;  // set once COM has started
        ~Apartment();
    };
    struct Release {
        void operator()(IAccPropServices* service) const;
    };
    struct Text {
        HWND control;
        const GUID* property;
        std::wstring text;
    };

    void set(HWND control, const GUID& property, std::string_view text);
    void give(const Text& text);
    // Takes back from the service all it was given.
    void withdraw();

    bool connected_ = false;   // connect() has run, whatever it found
    std::vector<Text> texts_;  // what each control says now
    Library ole32_;
    Apartment com_;
    std::unique_ptr<IAccPropServices, Release> service_;
    std::vector<HWND> annotated_;
};
