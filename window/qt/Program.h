#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "MainForm.h"

// The program's start-up, every step in the order it needs: fontconfig set
// up before Qt, a run-time folder of its own where the session gives none,
// no session bus started on the program's behalf, the
// application given only the program's name for a command line and its
// display opened or the program ended with one line saying why, Qt's own
// Bulgarian words, then the window, built hidden and loaded, and a line on
// standard error when no installed font can show its letters.
// main makes one and runs it; the start-up's tests make one too, so that
// they check what the program does and not a copy of it.
class Program {
public:
    // The status when there is no display to show the window on.
    static constexpr int kNoDisplayExitStatus = 1;

    Program();
    ~Program();

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the window and runs the event loop until it closes; the status
    // to exit with. An error of Form_Load has already ended the program.
    int run();

    MainForm& form() { return *form_; }

    // Whether fontconfig was set up before Qt, and Qt's Bulgarian words
    // found and installed.
    bool fontconfigLoaded() const { return fontconfigLoaded_; }
    bool translated() const { return translated_; }
    // Whether no session bus was named, so the program named one that
    // reaches none rather than have D-Bus start a bus for it.
    bool sessionBusLeftOff() const { return sessionBusLeftOff_; }

private:
    // The program takes no command line: Qt sees only the program's name, so
    // none of its own options (-style, -stylesheet, ...) can change anything.
    struct CommandLine {
        CommandLine();
        std::string name;
        char* arguments[2];
        int count = 1;
    };

    // Qt's messages while QApplication opens the display, held back: when it
    // cannot, Qt ends the process with advice to reinstall the program, so
    // the program says in one line of its own what is missing and ends with
    // kNoDisplayExitStatus instead; when it can, they are passed on.
    class DisplayOpening {
    public:
        DisplayOpening();
        ~DisplayOpening();
        DisplayOpening(const DisplayOpening&) = delete;
        DisplayOpening& operator=(const DisplayOpening&) = delete;
        // The display is open: the held messages go on as Qt would have sent them.
        void opened();
    };

    // With no XDG_RUNTIME_DIR (a cron job, a plain ssh -X), Qt would make
    // /tmp/runtime-<user>, say so on standard error and leave it behind: the
    // program names a private folder of its own in the temporary folder
    // instead, removed when it ends.
    class RuntimeFolder {
    public:
        RuntimeFolder();
        ~RuntimeFolder();
        RuntimeFolder(const RuntimeFolder&) = delete;
        RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    };

    bool fontconfigLoaded_;
    RuntimeFolder runtimeFolder_;
    bool sessionBusLeftOff_;
    CommandLine commandLine_;
    DisplayOpening displayOpening_;
    QApplication application_;
    bool translated_ = false;
    std::unique_ptr<MainForm> form_;
};
