#pragma once

#include <QRadioButton>

// An option button that shows the keyboard's focus in its text's colour.
// Fusion marks it with a faint tint of the highlight colour, which on the
// coloured rows hardly shows; this frame is drawn over it, where and when
// Fusion draws its own.
class OptionButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
