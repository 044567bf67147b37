// Runs a fixed number of Timer1 ticks through the real window, for callgrind
// to count their instructions (see run.py). The ticks are timer events sent
// to the window's own Timer1, so they take the path a real tick takes: the
// timer's signal, the event boundary, Timer1_Timer, the slider.
//
//   bench_tick_qt <ticks> [unchanged|moved]
//
// "moved" puts the slider elsewhere before each tick, as a user dragging it
// would, so that the tick has to put it back.
#include <QApplication>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MainForm.h"

namespace {

// Kept out of line, so that callgrind can leave the user's move out of the count.
[[gnu::noinline]] void moveSlider(QSlider* slider) {
    slider->setValue(slider->value() == 50 ? 60 : 50);
}

}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 1000;
    const bool moved = argc > 2 && std::strcmp(argv[2], "moved") == 0;

    static char name[] = "memory-types";
    static char* arguments[] = {name, nullptr};
    int count = 1;
    QApplication application(count, arguments);
    MainForm form;
    form.show();
    QCoreApplication::processEvents();

    auto* timer1 = form.findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* slider1 = form.findChild<QSlider*>(QStringLiteral("Slider1_0"));
    if (timer1 == nullptr || slider1 == nullptr || form.loadFailed()) {
        std::fprintf(stderr, "bench_tick_qt: no Timer1 or Slider1_0 in the window\n");
        return 2;
    }
    for (int i = 0; i < ticks; ++i) {
        if (moved) {
            moveSlider(slider1);
        }
        QTimerEvent tick(timer1->timerId());
        QCoreApplication::sendEvent(timer1, &tick);
        // Whatever the tick asked to repaint is painted here, outside the count.
        QCoreApplication::processEvents();
    }
    std::printf("ticks %d slider %d\n", ticks, slider1->value());
    return 0;
}
