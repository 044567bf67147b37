#include "FrameBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "layout.h"

namespace {

// A pen one pixel wide traces the border of `outline`'s pixels, or, on a
// screen of several pixels to the point, a line centred on its edge. Where a
// point is a pixel, the same pixels filled as four runs cost a fraction.
void drawOutline(QPainter& painter, const QRect& outline, const QColor& colour, bool onePixel) {
    if (!onePixel) {
        painter.setPen(colour);
        painter.drawRect(outline.adjusted(0, 0, -1, -1));
        return;
    }
    painter.fillRect(outline.left(), outline.top(), outline.width(), 1, colour);
    painter.fillRect(outline.left(), outline.bottom(), outline.width(), 1, colour);
    painter.fillRect(outline.left(), outline.top() + 1, 1, outline.height() - 2, colour);
    painter.fillRect(outline.right(), outline.top() + 1, 1, outline.height() - 2, colour);
}

}  // namespace

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    static_assert(layout::kFrameCaption.edgePixels == 2, "the edge is a dark and a light line");
    const QRect border = rect().adjusted(0, layout::frameEdgeTop(metrics.height()), -1, -1);
    const bool onePixel = devicePixelRatio() == 1.0;
    drawOutline(painter, border, palette().color(QPalette::Dark), onePixel);
    drawOutline(painter, border.translated(1, 1), palette().color(QPalette::Light), onePixel);
    const int padding = layout::twipsToPixels(layout::kFrameCaption.paddingTwips);
    const QRect titleArea(layout::twipsToPixels(layout::kFrameCaption.leftTwips), 0,
                          metrics.horizontalAdvance(title()) + 2 * padding, metrics.height());
    painter.fillRect(titleArea, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleArea, Qt::AlignCenter, title());
}
