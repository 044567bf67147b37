#include <gtest/gtest.h>

#include <QApplication>

#include "layout.h"

// The window suites run on Qt's offscreen platform unless told otherwise, so
// that they need no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests starts no application: what its start-up reports at
    // exit belongs to a test that runs.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication application(argc, argv);
    const std::string_view name = layout::programName();
    QApplication::setApplicationName(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return RUN_ALL_TESTS();
}
