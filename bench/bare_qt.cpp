// The floor that Qt sets: a window of the program's size with a 100 ms timer
// whose tick does nothing. Started the same way as the program, so the
// difference between the two is what the program itself costs.
//
// Built a second time with BENCH_ONE_LINE_OF_TEXT, it also shows one line in
// the program's font: the floor for any window with text in it, which has to
// bring up fontconfig, FreeType and HarfBuzz that the bare window never needs.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int, char**) {
    static char name[] = "bench-bare-qt";
    static char* arguments[] = {name, nullptr};
    int count = 1;
    QApplication application(count, arguments);
    QApplication::setApplicationName(QStringLiteral("bench-bare-qt"));

    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.setFixedSize(461, 345);
#ifdef BENCH_ONE_LINE_OF_TEXT
    window.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    QLabel line(QStringLiteral("Видове памет"), &window);
    line.setGeometry(8, 8, 445, 24);
#endif

    QTimer timer(&window);
    timer.setInterval(100);
    timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, &window, [] {});
    timer.start();

    window.show();
    return application.exec();
}
