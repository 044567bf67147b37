#pragma once

// What the Qt baselines share: the program's window flags, and the end of its start-up, a
// 100 ms coarse timer (whose tick here does nothing), the window shown, the event loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>

inline constexpr Qt::WindowFlags kBaselineWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;

inline int showAndRun(QWidget& window) {
    QTimer timer(&window);
    timer.setInterval(100);
    timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, &window, [] {});
    timer.start();
    window.show();
    return QApplication::exec();
}
