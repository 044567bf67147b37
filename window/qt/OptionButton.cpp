/*
 * Lets the base class paint the button, then adds a frame on top for keyboard focus under Fusion.
 */
#include "OptionButton.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>

void OptionButton::paintEvent(QPaintEvent* event) {
    QRadioButton::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QStyle::State focused = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    // Both bits must be set: focus without the keyboard bit draws no frame.
    if ((option.state & focused) != focused ||
        style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The outline extends one pixel past its size, so 40 by 16 becomes 39 by 15.
    painter.drawRect(style()
                         ->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, this)
                         .adjusted(0, 0, -1, -1));
}
