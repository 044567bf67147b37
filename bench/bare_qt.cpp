// The floor that Qt sets: a window of the program's size with a 100 ms timer
// whose tick does nothing and no text: it never brings up fontconfig,
// FreeType or HarfBuzz. Started the same way as the program.
#include <QApplication>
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

    QTimer timer(&window);
    timer.setInterval(100);
    timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, &window, [] {});
    timer.start();

    window.show();
    return application.exec();
}
