// A million ticks against the real window, through the timer's own code: each
// one is the timer event that the event loop would deliver to Timer1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <cstdio>
#include <fstream>
#include <string>

#include "MainForm.h"

namespace {

constexpr int kShares[4] = {10, 40, 5, 45};

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

class LongRun : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        // On Xvfb with a window manager, which a loaded machine can keep
        // waiting well past Qt's default of five seconds.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));
        timer = form.findChild<QTimer*>(QStringLiteral("Timer1"));
        slider = form.findChild<QSlider*>(QStringLiteral("Slider1_0"));
        ASSERT_NE(timer, nullptr);
        ASSERT_NE(slider, nullptr);
        // Only our ticks from here on: the clock's own would blur the count.
        timer->stop();
        timer->start(24 * 60 * 60 * 1000);
    }

    QRadioButton* option(int index) const {
        return form.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(index));
    }

    // Every 250 ticks the user picks the next option and pushes the slider to
    // its end, so that ticks move it back and the window repaints.
    void tick(long count) {
        for (long i = 0; i < count; ++i, ++ticks) {
            if (ticks % 250 == 0) {
                selected = static_cast<int>((ticks / 250) % 4);
                QTest::mouseClick(option(selected), Qt::LeftButton);
                QTest::keyClick(slider, Qt::Key_End);
            }
            QTimerEvent event(timer->timerId());
            QCoreApplication::sendEvent(timer, &event);
            if (ticks % 250 == 249) {
                QCoreApplication::processEvents();
            }
        }
    }

    MainForm form;
    QTimer* timer = nullptr;
    QSlider* slider = nullptr;
    long ticks = 0;
    int selected = 0;
};

TEST_F(LongRun, AMillionTicksLeaveResidentMemoryWhereItWas) {
    tick(1000);
    const long afterThousand = residentKilobytes();
    ASSERT_GT(afterThousand, 0);
    EXPECT_EQ(slider->value(), kShares[selected]);

    tick(1000000 - 1000);
    const long afterMillion = residentKilobytes();
    std::printf("resident memory: %ld kB after 1,000 ticks, %ld kB after %ld\n", afterThousand,
                afterMillion, ticks);
    EXPECT_EQ(ticks, 1000000);
    EXPECT_EQ(slider->value(), kShares[selected]);
    EXPECT_TRUE(option(selected)->isChecked());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed blocks back in its quarantine, so resident
    // memory grows by design; its leak check at exit watches this run instead.
    std::printf("resident memory not compared: AddressSanitizer's quarantine holds freed blocks\n");
#else
    // A leak of one byte a tick would be about 1 MB here; allocator noise is
    // a few pages.
    EXPECT_LE(afterMillion - afterThousand, 256) << "kB grown over a million ticks";
#endif
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
