#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EventBoundary.h"
#include "MainForm.h"
#include "RuntimeError.h"
#include "Translation.h"
#include "UnhandledErrorReport.h"

namespace {

// The suite runs under the C locale (see CMakeLists.txt): the words must be
// Bulgarian whatever the user's locale is.
class QtWords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadQtBulgarianTranslation()); }
};

// The entries' words, without their mnemonic marks and shortcuts.
std::vector<std::string> entries(QMenu& menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts.push_back(action->text()
                                .remove(QLatin1Char('&'))
                                .section(QLatin1Char('\t'), 0, 0)
                                .toStdString());
        }
    }
    return texts;
}

TEST_F(QtWords, TextBoxContextMenuIsBulgarian) {
    MainForm form;
    auto* box = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1_0"));
    ASSERT_NE(box, nullptr);
    const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    // Read-only: copying and selecting everything, nothing that edits.
    EXPECT_EQ(entries(*menu), (std::vector<std::string>{"Копиране", "Избиране на всичко"}));
}

TEST_F(QtWords, ReportButtonIsBulgarian) {
    QWidget owner;
    EventBoundary boundary(
        {}, [&](const RuntimeError& error) { showUnhandledErrorReport(&owner, error); });
    std::vector<std::string> buttons;
    std::function<void()> closeWhenShown = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(20, closeWhenShown);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            buttons.push_back(button->text().remove(QLatin1Char('&')).toStdString());
        }
        box->accept();
    };
    QTimer::singleShot(20, closeWhenShown);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(0); });  // a box that never shows
    QTimer::singleShot(0,
                       [&] { boundary.run([] { throw runtime_errors::subscriptOutOfRange(); }); });
    testing::internal::CaptureStderr();
    QApplication::exec();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(buttons, std::vector<std::string>{"Добре"});
}

}  // namespace
