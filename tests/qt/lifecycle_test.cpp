#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "MainForm.h"

namespace {

// The real window, counting what reaches the slider through the logic.
class CountingForm : public MainForm {
public:
    void SetShareDisplay(std::int32_t value) override {
        ++displayed;
        MainForm::SetShareDisplay(value);
    }
    int displayed = 0;
};

void processEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST(Lifecycle, NoTickReachesTheLogicAfterTheWindowIsClosed) {
    CountingForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Two ticks take 200 ms; the limit is for a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.displayed >= 2; }, 30000))
        << "the timer ticks while the window is open";

    form.close();
    const int atClose = form.displayed;
    // A tick that must not come has nothing to wait for: three ticks' time.
    processEventsFor(350);
    EXPECT_EQ(form.displayed, atClose);
    EXPECT_FALSE(form.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
}

}  // namespace
