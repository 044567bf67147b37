// The floor that Qt sets: a window of the program's size with a 100 ms timer
// whose tick does nothing and no text: it never brings up fontconfig,
// FreeType or HarfBuzz. Started the same way as the program.
#include <QApplication>
#include <QWidget>

#include "baseline_qt.h"

int main(int, char**) {
    static char name[] = "bench-bare-qt";
    static char* arguments[] = {name, nullptr};
    int count = 1;
    QApplication application(count, arguments);
    QApplication::setApplicationName(QStringLiteral("bench-bare-qt"));

    QWidget window(nullptr, kBaselineWindowFlags);
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.setFixedSize(461, 345);

    return showAndRun(window);
}
