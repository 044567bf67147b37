// Whether two image files show the same picture: same size, and at every pixel the same alpha
// and, where the pixel is not fully transparent, the same colour. Their bytes may differ (the
// PNG writer's compression follows the machine's zlib).
//   icon_same_pixels <expected> <actual>: exit status 0 if the same, 1 if not, 2 on error

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_same_pixels <expected> <actual>\n");
        return 2;
    }
    const QImage expected =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    const QImage actual =
        QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_ARGB32);
    if (expected.isNull() || actual.isNull()) {
        std::fprintf(stderr, "icon_same_pixels: cannot read %s\n",
                     expected.isNull() ? argv[1] : argv[2]);
        return 2;
    }
    if (expected.size() != actual.size()) {
        std::fprintf(stderr, "%s: %dx%d, but %s: %dx%d\n", argv[1], expected.width(),
                     expected.height(), argv[2], actual.width(), actual.height());
        return 1;
    }
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = actual.pixel(x, y);
            const bool same = qAlpha(want) == qAlpha(got) && (qAlpha(want) == 0 || want == got);
            if (!same && ++differing <= 3) {
                std::fprintf(stderr, "%s: pixel %d,%d is #%08x, expected #%08x\n", argv[2], x, y,
                             got, want);
            }
        }
    }
    if (differing != 0) {
        std::fprintf(stderr, "%s: %d pixels differ\n", argv[2], differing);
        return 1;
    }
    return 0;
}
