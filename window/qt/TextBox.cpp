#include "TextBox.h"

#include <QEvent>
#include <QMetaObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void TextBox::setTextAtStart(const QString& text) {
    setPlainText(text);
    moveCursor(QTextCursor::Start);
}

void TextBox::setTextAtStartWhenShown(const QString& text) {
    if (shown_) {
        setTextAtStart(text);
    } else {
        waiting_ = text;
    }
}

void TextBox::setTextAtStartAfterFirstFrame(const QString& text) {
    rest_ = text;
    restWholeText_ = true;
    waitForFirstFrame();
}

void TextBox::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        if (!waiting_.isNull()) {
            setFirstPage(waiting_);
            waiting_ = QString();
        }
    }
    QPlainTextEdit::showEvent(event);
}

// Every change of the text has the box find its scroll range, which lays out
// its last paragraphs: set whole, the text would have its end laid out for
// the first frame, which shows only its start. Set a paragraph at a time,
// each before the empty last line, until the box is full, each change lays
// out only the paragraph that the frame shows; the rest waits for the frame.
void TextBox::setFirstPage(const QString& text) {
    qsizetype end = text.indexOf(u'\n');
    if (end < 0) {
        setTextAtStart(text);
        return;
    }
    setTextAtStart(text.left(end + 1));
    const int bottom = viewport()->height();
    QTextCursor atEnd(document());
    while (end + 1 < text.size() &&
           blockBoundingGeometry(document()->lastBlock()).translated(contentOffset()).top() <
               bottom) {
        const qsizetype next = text.indexOf(u'\n', end + 1);
        if (next < 0) {
            break;
        }
        atEnd.movePosition(QTextCursor::End);
        atEnd.insertText(text.mid(end + 1, next - end));
        end = next;
    }
    if (end + 1 < text.size()) {
        rest_ = text.mid(end + 1);
        waitForFirstFrame();
    }
}

void TextBox::waitForFirstFrame() {
    if (!waitingForFrame_) {
        waitingForFrame_ = true;
        window()->installEventFilter(this);
    }
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
    // The window paints itself first in a frame; what is posted now comes
    // once the whole frame has been painted and flushed.
    if (watched == window() && event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &TextBox::afterFirstFrame, Qt::QueuedConnection);
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

void TextBox::afterFirstFrame() {
    waitingForFrame_ = false;
    if (restWholeText_) {
        restWholeText_ = false;
        setTextAtStart(rest_);
    } else if (!rest_.isNull()) {
        // At the end, through a cursor of its own: the caret and the view stay
        // where they are.
        QTextCursor atEnd(document());
        atEnd.movePosition(QTextCursor::End);
        atEnd.insertText(rest_);
    }
    rest_ = QString();
}
