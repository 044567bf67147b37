#include "TextBox.h"

#include <QEvent>
#include <QMetaObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

void TextBox::setTextAtStart(const QString& text) {
    // A paragraph's layout lets go of its shaped glyphs once it has broken
    // its lines, and shapes them again to place the caret and again to draw
    // them; kept, each paragraph is shaped once. The paragraphs exist only
    // once the text is in, and are laid out before setPlainText returns.
    const QMetaObject::Connection keeping =
        connect(document(), &QTextDocument::contentsChange, this, [this] {
            for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
                block.layout()->setCacheEnabled(true);
            }
        });
    setPlainText(text);
    disconnect(keeping);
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

void TextBox::setTextAtStartAfterFirstFrame(const QString& text) {
    afterFrame_ = text;
    waitForFirstFrame();
}

void TextBox::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        if (!waiting_.isNull()) {
            // The box's scroll range counts the lines of its last page, which
            // lays out the end of the text; the first frame shows its start.
            // A box that centres on scrolling counts lines without laying any
            // out: so until the first frame is out, and then its own range.
            if (!centerOnScroll()) {
                setCenterOnScroll(true);
                rangeWaiting_ = true;
                waitForFirstFrame();
            }
            setTextAtStart(waiting_);
            waiting_ = QString();
        }
    }
    QPlainTextEdit::showEvent(event);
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
    if (rangeWaiting_) {
        rangeWaiting_ = false;
        setCenterOnScroll(false);
    }
    if (!afterFrame_.isNull()) {
        setTextAtStart(afterFrame_);
        afterFrame_ = QString();
    }
}
