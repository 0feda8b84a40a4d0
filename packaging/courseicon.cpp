// Draws the course's desktop icon: a worksheet with a bar chart on a green tile, in the colours
// of the title picture. Usage: courseicon <folder> <size>...; writes
// <folder>/<size>x<size>/excel-course.png for each size, drawn afresh at that size rather than
// scaled down, so that the grid stays sharp on the small ones.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

const QColor kGreen(33, 115, 70);
const QColor kDarkGreen(16, 72, 42);
const QColor kAmber(255, 192, 0);
const QColor kGridLine(170, 196, 178);

// Drawn on a 256 x 256 canvas and scaled by the painter.
QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    const QRectF tile(12, 12, 232, 232);
    QLinearGradient band(tile.topLeft(), tile.bottomLeft());
    band.setColorAt(0, kGreen.lighter(115));
    band.setColorAt(1, kDarkGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(tile, 40, 40);

    // The sheet: a header row and column, then the grid.
    const QRectF sheet(44, 48, 168, 164);
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 10, 10);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(sheet, 10, 10);
    p.setClipPath(clip);
    p.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 28), QColor(222, 236, 226));
    p.fillRect(QRectF(sheet.left(), sheet.top(), 28, sheet.height()), QColor(222, 236, 226));
    // One device pixel at least, or the lines vanish on the 48-pixel icon.
    QPen line(kGridLine, qMax(3.0, 256.0 / size));
    p.setPen(line);
    for (qreal x = sheet.left() + 28; x < sheet.right(); x += 46)
        p.drawLine(QPointF(x, sheet.top()), QPointF(x, sheet.bottom()));
    for (qreal y = sheet.top() + 28; y < sheet.bottom(); y += 34)
        p.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
    p.restore();

    // A chart rising over the lower cells.
    constexpr std::array heights{44, 72, 104};
    const std::array colours{kAmber, QColor(68, 114, 196), kGreen};
    p.setPen(Qt::NoPen);
    for (int k = 0; k < int(heights.size()); ++k) {
        const QRectF bar(96 + k * 36, 196 - heights[k], 26, heights[k]);
        p.setBrush(colours[k]);
        p.drawRoundedRect(bar, 4, 4);
    }
    p.setPen(QPen(kDarkGreen, qMax(5.0, 256.0 / size), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(86, 198), QPointF(200, 198));

    // The yellow rule under the title band of the title picture.
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawRoundedRect(QRectF(44, 222, 168, 8), 4, 4);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // No screen in the build.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: courseicon <folder> <size>...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int k = 2; k < argc; ++k) {
        const int size = std::atoi(argv[k]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "courseicon: %s is no icon size\n", argv[k]);
            return 2;
        }
        const QString sub = QStringLiteral("%1x%1").arg(size);
        if (!folder.mkpath(sub) ||
            !icon(size).save(folder.filePath(sub + QStringLiteral("/excel-course.png")), "PNG")) {
            std::fprintf(stderr, "courseicon: cannot write the %dx%d icon into %s\n", size, size,
                         argv[1]);
            return 1;
        }
    }
    return 0;
}
