/*
 * Keeps at most one text back until the first show event, then sets texts directly.
 */
#include "TextBox.h"

#include <QTextCursor>

void TextBox::setTextAtStart(const QString& text) {
    setPlainText(text);
    moveCursor(QTextCursor::Start);
}

void TextBox::setTextAtStartWhenShown(const QString& text) {
    if (shown_) {
        setTextAtStart(text);
    } else {
        // A later call before the show replaces this text.
        waiting_ = text;
    }
}

void TextBox::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        // Null means nothing waits; an empty, non-null text is still set.
        if (!waiting_.isNull()) {
            setTextAtStart(waiting_);
            waiting_ = QString();
        }
    }
    QPlainTextEdit::showEvent(event);
}
