/*
 * Shows the error in a modal box and, once that closes, asks the event loop to end with the error
 * status.
 */
#include "UnhandledErrorReport.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "EventBoundary.h"
#include "RuntimeError.h"
#include "layout.h"

void showUnhandledErrorReport(QWidget* owner, const RuntimeError& error) {
    const std::string_view title = layout::programName();
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                    QString::fromStdString(EventBoundary::reportText(error)), QMessageBox::Ok,
                    owner);
    box.setObjectName(QStringLiteral("UnhandledErrorReport"));
    // The button stays the standard Ok one; just its caption changes.
    const std::string_view button = layout::kReportButtonText;
    box.button(QMessageBox::Ok)
        ->setText(QString::fromUtf8(button.data(), static_cast<qsizetype>(button.size())));
    box.exec();
    // This ends a loop that is already running; for an error before exec(), Program::run returns
    // the same status itself.
    QCoreApplication::exit(EventBoundary::kUnhandledErrorExitStatus);
}
