#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "MainForm.h"

// The program's start-up, every step in the order it needs: fontconfig set
// up before Qt, the application given only the program's name for a command
// line, Qt's own Bulgarian words, then the window, built hidden and loaded.
// main makes one and runs it; the start-up's tests make one too, so that
// they check what the program does and not a copy of it.
class Program {
public:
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

private:
    // The program takes no command line: Qt sees only the program's name, so
    // none of its own options (-style, -stylesheet, ...) can change anything.
    struct CommandLine {
        CommandLine();
        std::string name;
        char* arguments[2];
        int count = 1;
    };

    bool fontconfigLoaded_;
    CommandLine commandLine_;
    QApplication application_;
    bool translated_ = false;
    std::unique_ptr<MainForm> form_;
};
