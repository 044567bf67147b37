#include "Program.h"

#include "StartupFonts.h"
#include "Translation.h"
#include "layout.h"

Program::CommandLine::CommandLine()
    : name(layout::programName()), arguments{name.data(), nullptr} {}

Program::Program()
    : fontconfigLoaded_(startup_fonts::loadFontconfig()),
      application_(commandLine_.count, commandLine_.arguments) {
    QApplication::setApplicationName(QString::fromStdString(commandLine_.name));
    // Before the window: the report of an error in Form_Load has Qt's button.
    translated_ = loadQtBulgarianTranslation();
    // Builds the window hidden, starts Timer1 and runs Form_Load.
    form_ = std::make_unique<MainForm>();
}

// The window goes before the application object.
Program::~Program() {
    form_.reset();
}

int Program::run() {
    if (form_->loadFailed()) {
        return EventBoundary::kUnhandledErrorExitStatus;
    }
    form_->show();
    // Closing the window, the only way out, ends the loop: no window is left.
    return QApplication::exec();
}
