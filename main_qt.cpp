#include <QApplication>
#include <string>

#include "MainForm.h"
#include "layout.h"

int main(int, char**) {
    // The program takes no command line: Qt sees only the program's name, so
    // none of its own options (-style, -stylesheet, ...) can change anything.
    static std::string name(layout::programName());
    static char* arguments[] = {name.data(), nullptr};
    int count = 1;
    QApplication application(count, arguments);
    QApplication::setApplicationName(QString::fromStdString(name));

    // Builds the window hidden, starts Timer1 and runs Form_Load.
    MainForm form;
    if (form.loadFailed()) {
        return EventBoundary::kUnhandledErrorExitStatus;
    }
    form.show();
    // Closing the window, the only way out, ends the loop: no window is left.
    return application.exec();
}
