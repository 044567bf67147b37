// The least a Qt window with this program's text costs, started as the
// program starts: fontconfig's configuration loaded before QApplication and
// the window's face without font merging (StartupFonts.h), then the
// program's window size, colour, caption and font, and every text it shows,
// at the place of its control, drawn by one widget with QPainter::drawText.
// No controls, no icon. The program's start-up is measured against this.
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "StartupFonts.h"
#include "baseline_qt.h"
#include "layout.h"

namespace {

// Shows one widget that paints the visible texts of the layout itself, with no child widgets. main
// gives it the title, size and font before showAndRun starts the event loop, and the painter in
// paintEvent takes up that font. Each paint walks the control table afresh, converting twips to
// pixels and UTF-8 to QString on the way.
QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QRect pixelRect(const layout::TwipsRect& twips) {
    const layout::PixelRect rect = layout::rectInPixels(twips);
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

class Texts : public QWidget {
public:
    Texts() : QWidget(nullptr, kBaselineWindowFlags) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const layout::Rgb back = layout::colorToRgb(layout::kMainForm.backColor);
        painter.fillRect(rect(), QColor(back.red, back.green, back.blue));
        // Controls in Frame1 are placed relative to it, so its corner is added to theirs: with the
        // frame at (10, 20), a control at (5, 5) is drawn at (15, 25).
        const QPoint frame = pixelRect(layout::control("Frame1").rect).topLeft();
        for (const layout::ControlProperties& entry : layout::kControls) {
            if (!entry.visible || entry.text.empty()) {
                continue;
            }
            QRect place = pixelRect(entry.rect);
            if (entry.container == layout::Container::Frame1) {
                place.translate(frame);
            }
            QString text = toQString(entry.text);
            // Leaves one line break per line and no carriage return for drawText to handle.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            int flags = Qt::AlignLeft | Qt::AlignTop;
            if (entry.kind == layout::ControlKind::TextBox) {
                flags |= Qt::TextWordWrap;
            } else if (entry.centred) {
                // Replaces the flags instead of adding to them, since left and centred alignment
                // exclude each other. Without the wrap flag, text breaks only at its own newlines.
                flags = Qt::AlignHCenter | Qt::AlignTop;
            }
            painter.drawText(place, flags, text);
        }
    }
};

QFont windowFont() {
    const layout::WindowFont& font = layout::kMainForm.font;
    QFont result(toQString(font.face), font.pointSize);
    result.setWeight(static_cast<QFont::Weight>(font.weight));
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return startup_fonts::withoutMergingIfComplete(result, startup_fonts::windowTexts());
}

}  // namespace

int main(int, char**) {
    startup_fonts::loadFontconfig();
    static char name[] = "bench-text-floor-qt";
    static char* arguments[] = {name, nullptr};
    int count = 1;
    QApplication application(count, arguments);
    QApplication::setApplicationName(QStringLiteral("bench-text-floor-qt"));

    Texts window;
    window.setWindowTitle(QString::fromStdString(layout::windowCaption()));
    window.setFixedSize(layout::twipsToPixels(layout::kMainForm.clientWidthTwips),
                        layout::twipsToPixels(layout::kMainForm.clientHeightTwips));
    window.setFont(windowFont());

    return showAndRun(window);
}
