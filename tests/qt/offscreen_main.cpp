#include <gtest/gtest.h>

#include <QApplication>

// The window suites run on Qt's offscreen platform unless told otherwise, so
// that they need no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("memory-types"));
    return RUN_ALL_TESTS();
}
