#include "UnhandledErrorReport.h"

#include <QCoreApplication>
#include <QMessageBox>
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
    box.exec();
    QCoreApplication::exit(EventBoundary::kUnhandledErrorExitStatus);
}
