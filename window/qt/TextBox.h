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
    // text set before then is laid out at the size that a new widget has,
    // and again at the box's own); its scroll range, which lays out the
    // end of the text, once the window has painted its first frame. Now if
    // the box has been shown.
    void setTextAtStartWhenShown(const QString& text);
    // The same once the window has painted its first frame: for a box that
    // the frame does not show.
    void setTextAtStartAfterFirstFrame(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void waitForFirstFrame();
    void afterFirstFrame();

    QString waiting_;     // the text, for the first show
    QString afterFrame_;  // the text, for after the first frame
    bool shown_ = false;
    bool rangeWaiting_ = false;
    bool waitingForFrame_ = false;
};
