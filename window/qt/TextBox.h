#pragma once

#include <QPlainTextEdit>
#include <QString>

// A multi-line text box whose text waits for the window, so that the
// window's first frame lays out no more of it than that frame shows.
class TextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // `text` now, with the caret before its first character.
    void setTextAtStart(const QString& text);
    // The same once the box is first shown, laid out at its own width (a
    // text set before then is laid out at the size that a new widget has, and
    // again at the box's own): the paragraphs that fill the box then, the
    // rest once the window has painted its first frame. Now if it has been.
    void setTextAtStartWhenShown(const QString& text);
    // The same once the window has painted its first frame: for a box that
    // the frame does not show.
    void setTextAtStartAfterFirstFrame(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The paragraphs of `text` that fill the box, set now; the rest is left
    // in rest_.
    void setFirstPage(const QString& text);
    void waitForFirstFrame();
    void afterFirstFrame();

    QString waiting_;  // the text, for the first show
    QString rest_;     // what comes after the first frame, at the end
    bool restWholeText_ = false;
    bool shown_ = false;
    bool waitingForFrame_ = false;
};
