#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EventBoundary.h"
#include "MainForm.h"
#include "Program.h"
#include "RuntimeError.h"
#include "UnhandledErrorReport.h"
#include "layout.h"

namespace {

// The program's own start-up, as main runs it, once for the suite. The suite
// runs under the C locale (see CMakeLists.txt): the words must be Bulgarian
// whatever the user's locale is.
Program* program = nullptr;

class QtWords : public ::testing::Test {};

TEST(StartUp, FontsTheApplicationItsWordsAndTheWindowLoaded) {
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->fontconfigLoaded());
    EXPECT_TRUE(program->translated());
    EXPECT_EQ(QApplication::applicationName().toStdString(), layout::programName());
    // Program is constructed without a command line, so the application's name is expected to be
    // the sole argument.
    EXPECT_EQ(QApplication::arguments(), QStringList{QApplication::applicationName()});
    // Built and loaded, not yet shown.
    MainForm& form = program->form();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.loadFailed());
    auto* first = form.findChild<QRadioButton*>(QStringLiteral("Option1_0"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isChecked());
}

// The entries' words, without their mnemonic marks and shortcuts.
std::vector<std::string> entries(QMenu& menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            // text() returns a copy, so the action keeps its own marks. An entry "&Copy\tCtrl+C"
            // becomes "Copy": the ampersand is removed, then section keeps what precedes the first
            // tab.
            texts.push_back(action->text()
                                .remove(QLatin1Char('&'))
                                .section(QLatin1Char('\t'), 0, 0)
                                .toStdString());
        }
    }
    return texts;
}

TEST_F(QtWords, TextBoxContextMenuIsBulgarian) {
    auto* box = program->form().findChild<QPlainTextEdit*>(QStringLiteral("Text1_0"));
    ASSERT_NE(box, nullptr);
    // The caller owns the menu that createStandardContextMenu returns.
    const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    // Read-only: copying and selecting everything, nothing that edits.
    EXPECT_EQ(entries(*menu), (std::vector<std::string>{"Копиране", "Избиране на всичко"}));
}

TEST_F(QtWords, ReportButtonIsBulgarian) {
    QWidget owner;
    EventBoundary boundary(
        {}, [&](const RuntimeError& error) { showUnhandledErrorReport(&owner, error); });
    std::vector<std::string> buttons;
    // A std::function rather than auto, because the lambda has to name itself to try again. It
    // captures by reference, so it and the list of buttons must stay alive until exec returns.
    std::function<void()> closeWhenShown = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // No modal box is up yet, so look again in 20 ms.
            QTimer::singleShot(20, closeWhenShown);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            buttons.push_back(button->text().remove(QLatin1Char('&')).toStdString());
        }
        box->accept();
    };
    QTimer::singleShot(20, closeWhenShown);
    // If no box appears, the list stays empty and the comparison below fails, where the test would
    // otherwise hang in exec.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(0); });  // a box that never shows
    QTimer::singleShot(0,
                       [&] { boundary.run([] { throw runtime_errors::subscriptOutOfRange(); }); });
    testing::internal::CaptureStderr();
    QApplication::exec();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(buttons, std::vector<std::string>{"Добре"});
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests starts nothing: what the start-up does, a leak that
    // the sanitizer reports at exit among it, belongs to a test that runs.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    Program started;
    program = &started;
    return RUN_ALL_TESTS();
}
