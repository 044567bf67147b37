#include "FixedSize.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kFillingStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Watches the widget for its native window and the native window for what
// the compositor reports; only those reports (spontaneous events on the
// QWindow) say what the compositor has configured.
class WaylandSizeKeeper : public QObject {
public:
    WaylandSizeKeeper(QWidget* window, QSize size) : QObject(window), window_(window), size_(size) {
        window_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            if (event->type() == QEvent::Show) {
                watchNativeWindow();
            } else if (event->type() == QEvent::Resize && !(configured_ & kFillingStates)) {
                if (window_->size() != size_) {
                    window_->resize(size_);
                } else {
                    releaseUpdates();
                }
            } else if (event->type() == QEvent::UpdateRequest && holdingUpdates_) {
                updateHeld_ = true;
                return true;
            }
        } else if (watched == native_ && event->type() == QEvent::WindowStateChange) {
            configured_ = native_->windowStates();
            if (configured_ & kFillingStates) {
                // The maximised frame is drawn at the size the compositor gave,
                // as it must be; restoring is asked for afterwards.
                QTimer::singleShot(0, this, [this] { restore(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchNativeWindow() {
        QWindow* native = window_->windowHandle();
        if (native == nullptr || native == native_) {
            return;
        }
        native_ = native;
        native_->installEventFilter(this);
        // The title bar's minimise goes straight to the compositor, which hides
        // the window; showing it afresh maps it again.
        connect(native_, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state == Qt::WindowMinimized) {
                QTimer::singleShot(0, this, [this] {
                    window_->hide();
                    window_->setWindowState(Qt::WindowNoState);
                    window_->show();
                });
            }
        });
    }

    void restore() {
        if (configured_ & kFillingStates) {
            // The filled frame is on the screen. A paint begun now would still
            // be at the filled size, and Qt applies a configure that arrives
            // during a paint only at its end: that frame would follow the
            // restoring configure's acknowledgement. Nothing is drawn until
            // the window is back at its size, or the compositor has not
            // answered in time.
            holdingUpdates_ = true;
            const unsigned hold = ++holds_;
            window_->setWindowState(window_->windowState() & ~kFillingStates);
            QTimer::singleShot(kRestoreAnswer, this, [this, hold] {
                if (hold == holds_) {
                    releaseUpdates();
                }
            });
        }
    }

    void releaseUpdates() {
        holdingUpdates_ = false;
        if (updateHeld_) {
            updateHeld_ = false;
            QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest),
                                        Qt::LowEventPriority);
        }
    }

    static constexpr int kRestoreAnswer = 1000;  // milliseconds

    QPointer<QWidget> window_;
    QPointer<QWindow> native_;
    QSize size_;
    Qt::WindowStates configured_ = Qt::WindowNoState;
    bool holdingUpdates_ = false;
    unsigned holds_ = 0;
    bool updateHeld_ = false;
};

}  // namespace

void holdFixedSize(QWidget* window, QSize size) {
    if (!onWayland()) {
        window->setFixedSize(size);
        return;
    }
    // No maximum: a maximised configure must be obeyed before it can be undone.
    window->setMinimumSize(size);
    window->resize(size);
    new WaylandSizeKeeper(window, size);
}
