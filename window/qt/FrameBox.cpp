/*
 * Paints a group box by hand, in layers: an etched border, then a strip in the window colour over
 * part of its top edge, then the title on that strip.
 */
#include "FrameBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "layout.h"

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    static_assert(layout::kFrameCaption.edgePixels == 2, "the edge is a dark and a light line");
    // drawRect covers one pixel more than the size given: in a box 100 wide, dark spans columns 0
    // to 98 and light 1 to 99.
    const QRect border = rect().adjusted(0, layout::frameEdgeTop(metrics.height()), -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(border.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(border.adjusted(1, 1, 0, 0));
    const int padding = layout::twipsToPixels(layout::kFrameCaption.paddingTwips);
    const QRect titleArea(layout::twipsToPixels(layout::kFrameCaption.leftTwips), 0,
                          metrics.horizontalAdvance(title()) + 2 * padding, metrics.height());
    painter.fillRect(titleArea, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleArea, Qt::AlignCenter, title());
}
