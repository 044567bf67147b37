// Loaded with LD_PRELOAD into a Qt program (ours or the bare window), which
// knows nothing of it. It notes the monotonic times of the steps of start-up
// (the window's title set: the application is up and the window being built;
// the window shown; its first frame painted; the first 100 ms tick handled), then
// counts paint events per widget over a number of ticks, writes its figures
// to $MEMORY_TYPES_PROBE_OUT and steps out of the way. With
// MEMORY_TYPES_PROBE_EXIT_AT_FRAME set, the process ends at its first frame.
// Written for the benchmarks only; nothing that ships links it.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int envInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : fallback;
}

// "Frame1/QRadioButton:Option1_2": the receiver under its nearest named
// ancestor, so that an unnamed viewport still says whose it is.
std::string describe(const QObject* object) {
    std::string name = object->metaObject()->className();
    if (!object->objectName().isEmpty()) {
        name.append(":").append(object->objectName().toStdString());
        return name;
    }
    for (const QObject* up = object->parent(); up != nullptr; up = up->parent()) {
        if (!up->objectName().isEmpty()) {
            return up->objectName().toStdString().append("/").append(name);
        }
    }
    return name;
}

class Probe : public QObject {
public:
    Probe()
        : out_(std::getenv("MEMORY_TYPES_PROBE_OUT")),
          settleTicks_(envInt("MEMORY_TYPES_PROBE_SETTLE_TICKS", 5)),
          countedTicks_(envInt("MEMORY_TYPES_PROBE_COUNTED_TICKS", 30)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            const auto stamp = [](std::int64_t& at) {
                if (at == 0) {
                    at = monotonicNs();
                }
            };
            switch (event->type()) {
                case QEvent::WindowTitleChange:
                    stamp(titleNs_);
                    break;
                case QEvent::Show:
                    stamp(shownNs_);
                    break;
                default:
                    break;
            }
        }
        // The first expose of a window paints its widgets and flushes them to
        // the screen before it returns: handled here, its end is the moment
        // the user sees the finished window. A window with text draws it in
        // this step and loads its fonts here at the latest.
        if (event->type() == QEvent::Expose && paintedNs_ == 0 && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            watched->event(event);
            paintedNs_ = monotonicNs();
            timespec used{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
            paintedCpuNs_ = static_cast<std::int64_t>(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
            if (std::getenv("MEMORY_TYPES_PROBE_EXIT_AT_FRAME") != nullptr) {
                // A count under callgrind ends here: exec to the first frame, nothing after.
                std::_Exit(0);
            }
            return true;
        }
        if (event->type() == QEvent::Timer && timer_.isNull()) {
            auto* timer = qobject_cast<QTimer*>(watched);
            if (timer != nullptr && timer->interval() == 100) {
                timer_ = timer;
                // Connected after the program's own handler, so it runs once
                // that handler has returned.
                connect(timer, &QTimer::timeout, this, [this] { onTick(); });
            }
        }
        if (counting_) {
            ++events_[std::to_string(static_cast<int>(event->type())) + " " + describe(watched)];
            if (event->type() == QEvent::Paint) {
                ++paints_[describe(watched)];
            }
        }
        return false;
    }

private:
    void onTick() {
        ++ticks_;
        if (ticks_ == 1) {
            firstTickNs_ = monotonicNs();
        }
        if (ticks_ == 1 + settleTicks_) {
            counting_ = true;
        } else if (ticks_ == 1 + settleTicks_ + countedTicks_) {
            counting_ = false;
            report();
            disconnect(timer_, nullptr, this, nullptr);
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }

    void report() const {
        if (out_ == nullptr) {
            return;
        }
        std::FILE* file = std::fopen(out_, "w");
        if (file == nullptr) {
            return;
        }
        std::fprintf(file, "first_tick_ns %lld\n", static_cast<long long>(firstTickNs_));
        std::fprintf(file, "title_ns %lld\n", static_cast<long long>(titleNs_));
        std::fprintf(file, "shown_ns %lld\n", static_cast<long long>(shownNs_));
        std::fprintf(file, "painted_ns %lld\n", static_cast<long long>(paintedNs_));
        std::fprintf(file, "painted_cpu_ns %lld\n", static_cast<long long>(paintedCpuNs_));
        std::fprintf(file, "counted_ticks %d\n", countedTicks_);
        for (const auto& [widget, count] : paints_) {
            std::fprintf(file, "paints %s %d\n", widget.c_str(), count);
        }
        for (const auto& [what, count] : events_) {
            std::fprintf(file, "events %s %d\n", what.c_str(), count);
        }
        std::fprintf(file, "end\n");
        std::fclose(file);
    }

    const char* out_;
    const int settleTicks_;
    const int countedTicks_;
    QPointer<QTimer> timer_;
    int ticks_ = 0;
    std::int64_t firstTickNs_ = 0;
    std::int64_t titleNs_ = 0;
    std::int64_t shownNs_ = 0;
    std::int64_t paintedNs_ = 0;
    std::int64_t paintedCpuNs_ = 0;  // the whole process's CPU time by then
    bool counting_ = false;
    std::map<std::string, int> paints_;
    std::map<std::string, int> events_;  // "<QEvent::Type> <receiver>"
};

void install() {
    QCoreApplication::instance()->installEventFilter(new Probe);
}

// Runs as the library is loaded, before main(); the filter goes in as soon
// as the application object exists.
__attribute__((constructor)) void registerProbe() {
    qAddPreRoutine(install);
}

}  // namespace
