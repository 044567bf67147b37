#include "EventBoundary.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>

#include "RuntimeError.h"

bool EventBoundary::run(const std::function<void()>& procedure) {
    if (failed_) {
        return false;  // the program is ending; nothing more reaches the logic
    }
    try {
        procedure();
        return true;
    } catch (const RuntimeError& error) {
        report(error);
        return false;
    }
}

std::string EventBoundary::reportText(const RuntimeError& error) {
    return "Run-time error '" + std::to_string(error.number()) + "':\n\n" + error.description();
}

void EventBoundary::report(const RuntimeError& error) {
    failed_ = true;
    // No tick may run inside the message box's own event loop.
    if (stopEvents_) {
        stopEvents_();
    }
    const std::string text = reportText(error);
    std::fprintf(stderr, "%s: Run-time error '%d': %s\n",
                 QCoreApplication::applicationName().toLocal8Bit().constData(),
                 static_cast<int>(error.number()), error.description().c_str());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    QString::fromStdString(text), QMessageBox::Ok, owner_);
    box.setObjectName(QStringLiteral("UnhandledErrorReport"));
    box.exec();
    // Inside the event loop this makes exec() return the status; during load,
    // before the loop runs, start-up checks failed() instead.
    QCoreApplication::exit(kUnhandledErrorExitStatus);
}
