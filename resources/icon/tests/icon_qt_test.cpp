// Qt's own image readers must see the drawing in the icon and in the PNGs: same size, same
// colours, transparent where the drawing is.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <string>

#include "IconFiles.h"
#include "PixelArt.h"
#include "memory-types-pixels.h"

namespace {

// Every pixel of the image against the drawing enlarged by scale; the first few mismatches are
// reported.
void expectDrawing(const QImage& image, int scale) {
    ASSERT_EQ(image.width(), icon::kSize * scale);
    ASSERT_EQ(image.height(), icon::kSize * scale);
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb seen = image.pixel(x, y);
            const icon::Pixel& drawn = icon_test::drawing().at(x / scale, y / scale);
            const icon::Rgb colour = icon_test::colourAt(x / scale, y / scale);
            const bool same = drawn.opaque
                                  ? qAlpha(seen) == 255 && qRed(seen) == colour.red &&
                                        qGreen(seen) == colour.green && qBlue(seen) == colour.blue
                                  : qAlpha(seen) == 0;
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is #" << std::hex << seen;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(IconReadByQt, IcoFromFileAndFromResourceIsOne32By32ImageOfTheDrawing) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("ico"))
        << "Qt's ico image plugin is missing";
    for (const QString& path : {QString(ICON_FILE), QString(":/icon/memory-types.ico")}) {
        SCOPED_TRACE(path.toStdString());
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray("ico"));
        EXPECT_EQ(reader.imageCount(), 1);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_TRUE(image.hasAlphaChannel());
        expectDrawing(image, 1);
    }
}

TEST(IconReadByQt, PngsAreTheDrawingEnlargedPixelForPixel) {
    for (const int scale : {1, 2, 4, 8}) {
        const QString path = QString(ICON_PNG_DIR) + "/memory-types-" +
                             QString::number(icon::kSize * scale) + ".png";
        SCOPED_TRACE(path.toStdString());
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_TRUE(image.hasAlphaChannel());
        expectDrawing(image, scale);
    }
}

// The window on Linux takes these pixels instead of reading the .ico: they must be what
// Qt reads from it, to the bit, transparent pixels included.
TEST(IconReadByQt, CompiledInPixelsAreTheIcoAsQtReadsIt) {
    const QImage ico = QImage(QString(ICON_FILE)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(ico.width(), icon::kPixelsSide);
    ASSERT_EQ(ico.height(), icon::kPixelsSide);
    int mismatches = 0;
    for (int y = 0; y < ico.height(); ++y) {
        for (int x = 0; x < ico.width(); ++x) {
            const QRgb compiledIn = icon::kPixels[y * icon::kPixelsSide + x];
            if (ico.pixel(x, y) != compiledIn && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": #" << std::hex << compiledIn
                              << ", the .ico #" << ico.pixel(x, y);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
