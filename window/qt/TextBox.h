#pragma once

#include <QPlainTextEdit>
#include <QString>

// A multi-line text box whose text can wait for the box's first show, to be
// laid out once, at the box's own width: a text set before then is laid out
// at the size that a new widget has, and again at the box's own.
class TextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // `text` now, with the caret before its first character.
    void setTextAtStart(const QString& text);
    // The same once the box is first shown; now if it has been.
    void setTextAtStartWhenShown(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString waiting_;
    bool shown_ = false;
};
