// Draws the course shell's two pictures: the title page (567 x 425) and the background of the
// main window (1024 x 683), a collage of a worksheet grid, charts and formulas under the course
// title. Usage: coursepictures <folder>; writes title.jpg and background.jpg there.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>

namespace {

const QString kCourseTitle = QStringLiteral("Электронный табличный процессор MS Excel");
const QColor kGreen(33, 115, 70);
const QColor kDarkGreen(16, 72, 42);
const QColor kPaper(250, 250, 244);
const QColor kGridLine(200, 208, 200);

QFont font(int pixelSize, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A worksheet fragment: column letters, row numbers and the cell grid.
void drawSheet(QPainter &p, const QRect &area, int columnWidth, int rowHeight, int alpha)
{
    p.save();
    p.setClipRect(area);
    QColor header(232, 236, 232, alpha);
    QColor line = kGridLine;
    line.setAlpha(alpha);
    p.fillRect(QRect(area.topLeft(), QSize(area.width(), rowHeight)), header);
    p.fillRect(QRect(area.topLeft(), QSize(30, area.height())), header);
    p.setPen(line);
    for (int x = area.left() + 30; x <= area.right(); x += columnWidth)
        p.drawLine(x, area.top(), x, area.bottom());
    for (int y = area.top() + rowHeight; y <= area.bottom(); y += rowHeight)
        p.drawLine(area.left(), y, area.right(), y);
    QColor text(90, 100, 90, alpha);
    p.setPen(text);
    p.setFont(font(rowHeight * 3 / 5));
    for (int c = 0; area.left() + 30 + c * columnWidth < area.right(); ++c) {
        const QRect cell(area.left() + 30 + c * columnWidth, area.top(), columnWidth, rowHeight);
        p.drawText(cell, Qt::AlignCenter, QString(QChar('A' + c % 26)));
    }
    for (int r = 1; area.top() + r * rowHeight < area.bottom(); ++r) {
        const QRect cell(area.left(), area.top() + r * rowHeight, 30, rowHeight);
        p.drawText(cell, Qt::AlignCenter, QString::number(r));
    }
    p.restore();
}

void drawBarChart(QPainter &p, const QRect &area)
{
    constexpr std::array values{42, 65, 38, 80, 57, 92, 71};
    p.save();
    p.fillRect(area, QColor(255, 255, 255, 225));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    const QRect plot = area.adjusted(28, 30, -14, -22);
    p.setFont(font(13, true));
    p.setPen(kDarkGreen);
    p.drawText(area.adjusted(0, 6, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Продажи по месяцам"));
    p.setPen(QColor(210, 210, 210));
    for (int k = 0; k <= 4; ++k) {
        const int y = plot.bottom() - plot.height() * k / 4;
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    const int slot = plot.width() / int(values.size());
    for (int k = 0; k < int(values.size()); ++k) {
        const int h = plot.height() * values[k] / 100;
        QRect bar(plot.left() + k * slot + slot / 5, plot.bottom() - h, slot * 3 / 5, h);
        QLinearGradient fill(bar.topLeft(), bar.topRight());
        fill.setColorAt(0, QColor(70, 160, 100));
        fill.setColorAt(1, kGreen);
        p.fillRect(bar, fill);
    }
    p.setPen(QColor(60, 60, 60));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.restore();
}

void drawPieChart(QPainter &p, const QRect &area)
{
    constexpr std::array shares{35, 25, 20, 12, 8};
    const std::array colours{QColor(33, 115, 70), QColor(68, 114, 196), QColor(237, 125, 49),
                             QColor(255, 192, 0), QColor(165, 165, 165)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    int start = 90 * 16;
    for (int k = 0; k < int(shares.size()); ++k) {
        const int span = -shares[k] * 360 * 16 / 100;
        p.setBrush(colours[k]);
        p.drawPie(area, start, span);
        start += span;
    }
    p.restore();
}

void drawLineChart(QPainter &p, const QRect &area)
{
    constexpr std::array first{20, 35, 30, 55, 48, 70, 66, 85};
    constexpr std::array second{10, 18, 32, 28, 40, 38, 52, 60};
    p.save();
    p.fillRect(area, QColor(255, 255, 255, 225));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    const QRect plot = area.adjusted(16, 16, -16, -16);
    p.setRenderHint(QPainter::Antialiasing);
    auto line = [&](const auto &values, const QColor &colour) {
        QPainterPath path;
        for (int k = 0; k < int(values.size()); ++k) {
            const QPointF point(plot.left() + plot.width() * k / (int(values.size()) - 1.0),
                                plot.bottom() - plot.height() * values[k] / 100.0);
            k == 0 ? path.moveTo(point) : path.lineTo(point);
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(point, 3.5, 3.5);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2.5));
        p.drawPath(path);
    };
    line(first, QColor(68, 114, 196));
    line(second, QColor(237, 125, 49));
    p.restore();
}

void drawFormula(QPainter &p, const QPoint &at, const QString &text, int pixelSize, int alpha)
{
    p.save();
    p.setFont(font(pixelSize, false, true));
    const QFontMetrics metrics = p.fontMetrics();
    // The advance, not the ink: italics lean out of their bounding box.
    const QRect box =
        QRect(0, -metrics.ascent(), metrics.horizontalAdvance(text) + 4, metrics.height())
            .adjusted(-10, -4, 10, 4);
    p.translate(at - box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(33, 115, 70, alpha), 1.5));
    p.setBrush(QColor(255, 255, 255, alpha * 3 / 4));
    p.drawRoundedRect(box, 6, 6);
    p.setPen(QColor(20, 40, 30, alpha));
    p.drawText(0, 0, text);
    p.restore();
}

QImage titlePicture()
{
    QImage image(567, 425, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), kPaper);
    drawSheet(p, QRect(0, 150, 567, 275), 64, 20, 120);

    QLinearGradient band(0, 0, 0, 120);
    band.setColorAt(0, kGreen);
    band.setColorAt(1, kDarkGreen);
    p.fillRect(QRect(0, 0, 567, 120), band);
    p.fillRect(QRect(0, 120, 567, 4), QColor(255, 192, 0));

    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(220, 240, 225));
    p.setFont(font(15, false, true));
    p.drawText(QRect(0, 14, 567, 24), Qt::AlignCenter, QStringLiteral("Электронный учебный курс"));
    p.setPen(Qt::white);
    p.setFont(font(26, true));
    p.drawText(QRect(10, 40, 547, 34), Qt::AlignCenter,
               QStringLiteral("Электронный табличный процессор"));
    p.setFont(font(34, true));
    p.drawText(QRect(10, 74, 547, 40), Qt::AlignCenter, QStringLiteral("MS Excel"));

    drawBarChart(p, QRect(34, 160, 250, 170));
    drawPieChart(p, QRect(330, 168, 150, 150));
    drawFormula(p, QPoint(316, 330), QStringLiteral("=СУММ(B2:B10)"), 16, 255);

    p.fillRect(QRect(0, 372, 567, 53), Qt::white);
    p.setPen(kDarkGreen);
    p.setFont(font(13, true));
    p.drawText(QRect(0, 374, 567, 24), Qt::AlignCenter,
               QStringLiteral("Теория · Видеоматериал · Лабораторные работы · Тестирование"));
    p.setPen(QColor(90, 90, 90));
    p.setFont(font(12, false, true));
    p.drawText(QRect(0, 398, 567, 22), Qt::AlignCenter,
               QStringLiteral("Щёлкните по картинке, чтобы открыть курс"));
    return image;
}

QImage backgroundPicture()
{
    QImage image(1024, 683, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient paper(0, 0, 1024, 683);
    paper.setColorAt(0, QColor(244, 248, 244));
    paper.setColorAt(1, QColor(226, 236, 228));
    p.fillRect(image.rect(), paper);
    drawSheet(p, image.rect(), 80, 22, 160);

    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient band(0, 0, 0, 96);
    band.setColorAt(0, QColor(33, 115, 70, 235));
    band.setColorAt(1, QColor(16, 72, 42, 235));
    p.fillRect(QRect(0, 0, 1024, 96), band);
    p.setPen(Qt::white);
    p.setFont(font(36, true));
    p.drawText(QRect(0, 0, 1015, 96), Qt::AlignCenter, kCourseTitle);

    drawBarChart(p, QRect(60, 150, 380, 240));
    drawPieChart(p, QRect(520, 140, 200, 200));
    drawLineChart(p, QRect(640, 380, 330, 200));
    drawPieChart(p, QRect(800, 150, 130, 130));

    drawFormula(p, QPoint(90, 430), QStringLiteral("=СУММ(B2:B10)"), 22, 255);
    drawFormula(p, QPoint(230, 500), QStringLiteral("=СРЗНАЧ(C2:C10)"), 22, 235);
    drawFormula(p, QPoint(60, 575), QStringLiteral("=ЕСЛИ(D2>0;\"прибыль\";\"убыток\")"), 20, 215);
    drawFormula(p, QPoint(440, 420), QStringLiteral("=B2*C2"), 24, 245);
    drawFormula(p, QPoint(480, 628), QStringLiteral("=МАКС($E$2:$E$20)"), 20, 225);
    drawFormula(p, QPoint(760, 310), QStringLiteral("=ПМТ(12%/12;36;-100000)"), 16, 215);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs fonts but no screen: the tool runs in the build, where there may be none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: coursepictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "coursepictures: cannot make %s\n", argv[1]);
        return 1;
    }
    // JPEG: it decodes in half the time PNG takes, and the title picture is decoded before the
    // title window can show.
    if (!titlePicture().save(folder.filePath(QStringLiteral("title.jpg")), "JPEG", 92) ||
        !backgroundPicture().save(folder.filePath(QStringLiteral("background.jpg")), "JPEG", 92)) {
        std::fprintf(stderr, "coursepictures: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
