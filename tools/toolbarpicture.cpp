// toolbarpicture: draws the picture of the spreadsheet program's menu bar, toolbars and formula
// bar that the practical task shows above its worksheet, and writes it as a PNG.
//
//   toolbarpicture OUTPUT.png [OUTPUT.argb]
//
// The second file, if asked for, holds the same pixels unpacked: premultiplied ARGB32 rows of
// kPictureWidth pixels, top to bottom, each pixel a 32-bit word in the byte order of the machine
// that runs the tool. The task program carries that file and shows it without decoding a PNG;
// it is built and run on the machine that draws it, so the byte order is its own.
//
// The task window lays hot spots over some of the pictured buttons; their places come from
// drill/toolbarbuttons.h, so the picture and the window always agree. Same sources, same bytes.
#include "toolbarbuttons.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QSaveFile>

#include <cstdio>

namespace {

using namespace ToolbarButtons;

// The colours of the classic Windows look, the one the task imitates. The face of the bars is
// left transparent, so that it takes the window's own button face, whatever the system's colours.
const QColor kFace(212, 208, 200);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);
const QColor kText(0, 0, 0);
const QColor kWindow(255, 255, 255);

constexpr int kMenuHeight = 19;
constexpr int kBandTop = 22;
constexpr int kBandBottom = 51;
constexpr int kIcon = 16;
// A pictured button's 16-pixel icon sits in the middle of its 22-pixel square.
constexpr int kIconInset = (kSize - kIcon) / 2;

QFont uiFont(int pixelSize, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

class Picture
{
public:
    explicit Picture(QImage *image) : m_painter(image) {}

    void draw();

private:
    void menuBar();
    void standardToolbar();
    void formattingToolbar();
    void formulaBar();

    void band(int left, int right);
    void separator(int x);
    void dropArrow(int x, int y);
    void dropButton(int left);
    void sunkenBox(const QRect &box);
    void comboBox(const QRect &box, const QString &text);
    void clear(const QRect &area);
    void raisedButton(const QRect &box);
    void letterButton(int left, const QString &letter, const QFont &font, bool underline);
    void lines(int left, const int (*spans)[2], int count);

    void iconNew(int x, int y);
    void iconOpen(int x, int y);
    void iconSave(int x, int y);
    void iconPermission(int x, int y);
    void iconPrint(int x, int y);
    void iconPreview(int x, int y);
    void iconPaste(int x, int y);
    void iconUndo(int x, int y);
    void iconAutoSum(int x, int y);
    void iconHelp(int x, int y);
    void iconMerge(int x, int y);
    void iconCurrency(int x, int y);
    void iconPercent(int x, int y);
    void iconDecreaseIndent(int x, int y);
    void iconBorders(int x, int y);
    void iconFill(int x, int y);
    void iconFontColour(int x, int y);

    void page(const QRect &sheet);
    void hline(int x1, int x2, int y, const QColor &colour);
    void vline(int x, int y1, int y2, const QColor &colour);

    QPainter m_painter;
};

void Picture::hline(int x1, int x2, int y, const QColor &colour)
{
    m_painter.fillRect(QRect(QPoint(x1, y), QPoint(x2, y)), colour);
}

void Picture::vline(int x, int y1, int y2, const QColor &colour)
{
    m_painter.fillRect(QRect(QPoint(x, y1), QPoint(x, y2)), colour);
}

void Picture::draw()
{
    menuBar();
    standardToolbar();
    formattingToolbar();
    formulaBar();
}

void Picture::menuBar()
{
    // The program's icon: a green sheet with a white cross.
    const QRect icon(3, 2, 16, 16);
    m_painter.fillRect(icon, QColor(0, 128, 64));
    m_painter.fillRect(icon.adjusted(2, 2, -2, -2), QColor(32, 160, 96));
    m_painter.setPen(QPen(kLight, 2));
    m_painter.drawLine(7, 6, 14, 13);
    m_painter.drawLine(14, 6, 7, 13);

    const char *const menus[] = {"Файл",   "Правка", "Вид",  "Вставка", "Формат",
                                 "Сервис", "Данные", "Окно", "Справка"};
    m_painter.setFont(uiFont(12));
    m_painter.setPen(kText);
    int x = 24;
    for (const char *menu : menus) {
        const QString caption = QString::fromUtf8(menu);
        const int width = m_painter.fontMetrics().horizontalAdvance(caption) + 14;
        m_painter.drawText(QRect(x, 0, width, kMenuHeight), Qt::AlignCenter, caption);
        // The access letter of each menu is its first one.
        const int letter = m_painter.fontMetrics().horizontalAdvance(caption.left(1));
        hline(x + 7, x + 7 + letter - 1, 15, kText);
        x += width;
    }

    // The help box, then the document window's minimise, restore and close boxes.
    const QRect ask(706, 2, 124, 16);
    m_painter.fillRect(ask, kWindow);
    m_painter.setPen(kShadow);
    m_painter.drawRect(ask.adjusted(0, 0, -1, -1));
    m_painter.setFont(uiFont(11));
    m_painter.setPen(kShadow);
    m_painter.drawText(ask.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("Введите вопрос"));
    dropArrow(834, 8);

    for (int k = 0; k < 3; ++k) {
        const QRect box(848 + 16 * k + (k == 2 ? 2 : 0), 3, 16, 14);
        raisedButton(box);
        m_painter.setPen(kText);
        const QPoint o = box.topLeft() + QPoint(4, 3);
        if (k == 0) {
            m_painter.fillRect(o.x(), o.y() + 6, 6, 2, kText);
        } else if (k == 1) {
            m_painter.drawRect(o.x() + 2, o.y(), 5, 4);
            m_painter.fillRect(o.x() + 2, o.y(), 6, 1, kText);
            // The front window hides the back one.
            clear(QRect(o.x(), o.y() + 3, 6, 5));
            m_painter.drawRect(o.x(), o.y() + 3, 5, 4);
            m_painter.fillRect(o.x(), o.y() + 3, 6, 1, kText);
        } else {
            m_painter.setPen(QPen(kText, 1.5));
            m_painter.drawLine(o, o + QPoint(6, 6));
            m_painter.drawLine(o + QPoint(6, 0), o + QPoint(0, 6));
        }
    }

    // The etched line under the menu bar.
    hline(0, kPictureWidth - 1, 20, kShadow);
    hline(0, kPictureWidth - 1, 21, kLight);
}

void Picture::band(int left, int right)
{
    hline(left, right, kBandTop, kLight);
    vline(left, kBandTop, kBandBottom, kLight);
    hline(left, right, kBandBottom, kShadow);
    vline(right, kBandTop, kBandBottom, kShadow);
    // The gripper by which a toolbar is dragged.
    vline(left + 3, kTop, kTop + kSize - 1, kLight);
    vline(left + 4, kTop, kTop + kSize - 1, kShadow);
    vline(left + 6, kTop, kTop + kSize - 1, kLight);
    vline(left + 7, kTop, kTop + kSize - 1, kShadow);
}

void Picture::separator(int x)
{
    vline(x, kTop + 1, kTop + kSize - 2, kShadow);
    vline(x + 1, kTop + 1, kTop + kSize - 2, kLight);
}

void Picture::dropArrow(int x, int y)
{
    m_painter.fillRect(x, y, 5, 1, kText);
    m_painter.fillRect(x + 1, y + 1, 3, 1, kText);
    m_painter.fillRect(x + 2, y + 2, 1, 1, kText);
}

// The narrow arrow part of a split button, right of its 22-pixel face.
void Picture::dropButton(int left)
{
    dropArrow(left + 2, kTop + 10);
}

void Picture::sunkenBox(const QRect &box)
{
    m_painter.fillRect(box, kWindow);
    hline(box.left(), box.right(), box.top(), kShadow);
    vline(box.left(), box.top(), box.bottom(), kShadow);
    hline(box.left(), box.right(), box.bottom(), kLight);
    vline(box.right(), box.top(), box.bottom(), kLight);
}

void Picture::clear(const QRect &area)
{
    m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
    m_painter.fillRect(area, Qt::transparent);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A small push button of the bars, with the window's face showing through.
void Picture::raisedButton(const QRect &box)
{
    clear(box);
    hline(box.left(), box.right(), box.top(), kLight);
    vline(box.left(), box.top(), box.bottom(), kLight);
    hline(box.left(), box.right(), box.bottom(), kDarkShadow);
    vline(box.right(), box.top(), box.bottom(), kDarkShadow);
    hline(box.left() + 1, box.right() - 1, box.bottom() - 1, kShadow);
    vline(box.right() - 1, box.top() + 1, box.bottom() - 1, kShadow);
}

void Picture::comboBox(const QRect &box, const QString &text)
{
    sunkenBox(box);
    m_painter.setFont(uiFont(11));
    m_painter.setPen(kText);
    m_painter.drawText(box.adjusted(3, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    const QRect arrow(box.right() - 12, box.top() + 1, 12, box.height() - 2);
    raisedButton(arrow);
    dropArrow(arrow.left() + 3, arrow.center().y() - 1);
}

void Picture::page(const QRect &sheet)
{
    m_painter.fillRect(sheet, kWindow);
    m_painter.setPen(kText);
    m_painter.drawRect(sheet.adjusted(0, 0, -1, -1));
}

void Picture::iconNew(int x, int y)
{
    const QPolygon outline({QPoint(x + 3, y + 1), QPoint(x + 10, y + 1), QPoint(x + 13, y + 4),
                            QPoint(x + 13, y + 15), QPoint(x + 3, y + 15)});
    m_painter.setPen(kText);
    m_painter.setBrush(kWindow);
    m_painter.drawPolygon(outline);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawLine(x + 10, y + 1, x + 10, y + 4);
    m_painter.drawLine(x + 10, y + 4, x + 13, y + 4);
}

void Picture::iconOpen(int x, int y)
{
    m_painter.setPen(kText);
    m_painter.setBrush(QColor(255, 255, 128));
    m_painter.drawPolygon(
        QPolygon({QPoint(x + 1, y + 4), QPoint(x + 5, y + 4), QPoint(x + 6, y + 5),
                  QPoint(x + 12, y + 5), QPoint(x + 12, y + 13), QPoint(x + 1, y + 13)}));
    m_painter.setBrush(QColor(192, 160, 0));
    m_painter.drawPolygon(QPolygon({QPoint(x + 3, y + 8), QPoint(x + 15, y + 8),
                                    QPoint(x + 12, y + 13), QPoint(x + 1, y + 13)}));
    m_painter.setBrush(Qt::NoBrush);
}

void Picture::iconSave(int x, int y)
{
    const QRect disk(x + 1, y + 1, 14, 14);
    m_painter.fillRect(disk, QColor(0, 0, 128));
    m_painter.fillRect(x + 4, y + 2, 8, 6, kWindow);
    m_painter.fillRect(x + 4, y + 10, 8, 5, kShadow);
    m_painter.fillRect(x + 9, y + 11, 2, 3, QColor(0, 0, 128));
}

void Picture::iconPermission(int x, int y)
{
    page(QRect(x + 2, y + 1, 10, 13));
    for (int k = 0; k < 4; ++k)
        hline(x + 4, x + 9, y + 4 + 2 * k, kShadow);
    // A red "no entry" sign over the corner of the page.
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setPen(QPen(QColor(204, 0, 0), 2));
    m_painter.setBrush(kWindow);
    m_painter.drawEllipse(QPointF(x + 11.5, y + 11.5), 3.5, 3.5);
    m_painter.drawLine(QPointF(x + 9.5, y + 9.5), QPointF(x + 13.5, y + 13.5));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void Picture::iconPrint(int x, int y)
{
    page(QRect(x + 4, y + 1, 8, 6));
    m_painter.setPen(kText);
    m_painter.setBrush(kFace);
    m_painter.drawRect(x + 1, y + 7, 13, 6);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.fillRect(x + 3, y + 9, 2, 1, QColor(0, 160, 0));
    page(QRect(x + 4, y + 11, 8, 4));
}

void Picture::iconPreview(int x, int y)
{
    page(QRect(x + 2, y + 1, 10, 14));
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setPen(QPen(kText, 1.2));
    m_painter.setBrush(QColor(200, 230, 255));
    m_painter.drawEllipse(QPointF(x + 8.5, y + 7.5), 3.5, 3.5);
    m_painter.setPen(QPen(kText, 2));
    m_painter.drawLine(QPointF(x + 11, y + 10), QPointF(x + 14.5, y + 13.5));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void Picture::iconPaste(int x, int y)
{
    m_painter.setPen(kText);
    m_painter.setBrush(QColor(160, 96, 32));
    m_painter.drawRect(x + 1, y + 2, 10, 12);
    m_painter.setBrush(kFace);
    m_painter.drawRect(x + 4, y + 1, 4, 2);
    m_painter.setBrush(Qt::NoBrush);
    page(QRect(x + 7, y + 6, 8, 10));
    for (int k = 0; k < 3; ++k)
        hline(x + 9, x + 13, y + 9 + 2 * k, QColor(0, 0, 128));
}

void Picture::iconUndo(int x, int y)
{
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath curve;
    curve.moveTo(x + 5, y + 5.5);
    curve.cubicTo(x + 12, y + 5.5, x + 14, y + 9, x + 12, y + 13);
    m_painter.setPen(QPen(QColor(0, 0, 160), 2));
    m_painter.drawPath(curve);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(QColor(0, 0, 160));
    m_painter.drawPolygon(
        QPolygonF({QPointF(x + 1, y + 5.5), QPointF(x + 6, y + 1), QPointF(x + 6, y + 10)}));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void Picture::iconAutoSum(int x, int y)
{
    const QPolygon sigma({QPoint(x + 12, y + 2), QPoint(x + 3, y + 2), QPoint(x + 8, y + 8),
                          QPoint(x + 3, y + 14), QPoint(x + 12, y + 14)});
    m_painter.setPen(QPen(kText, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    m_painter.drawPolyline(sigma);
    m_painter.setPen(kText);
}

void Picture::iconHelp(int x, int y)
{
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setPen(QPen(QColor(0, 0, 128), 1));
    m_painter.setBrush(QColor(64, 128, 255));
    m_painter.drawEllipse(QPointF(x + 8, y + 8), 7, 7);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setFont(uiFont(12, true));
    m_painter.setPen(kLight);
    m_painter.drawText(QRect(x, y, kIcon, kIcon), Qt::AlignCenter, QStringLiteral("?"));
}

void Picture::letterButton(int left, const QString &letter, const QFont &font, bool underline)
{
    m_painter.setFont(font);
    m_painter.setPen(kText);
    const QRect face(left, kTop, kSize, kSize - 3);
    m_painter.drawText(face, Qt::AlignCenter, letter);
    if (underline)
        hline(left + 6, left + 15, kTop + 17, kText);
}

// Text lines of an alignment icon, each given as its first and last column inside the icon.
void Picture::lines(int left, const int (*spans)[2], int count)
{
    const int x = left + kIconInset;
    const int y = kTop + kIconInset;
    for (int k = 0; k < count; ++k)
        hline(x + spans[k][0], x + spans[k][1], y + 2 + 2 * k, kText);
}

void Picture::iconMerge(int x, int y)
{
    m_painter.setPen(kText);
    m_painter.setBrush(kWindow);
    m_painter.drawRect(x, y + 2, 15, 11);
    m_painter.setBrush(Qt::NoBrush);
    vline(x + 5, y + 3, y + 5, kShadow);
    vline(x + 10, y + 3, y + 5, kShadow);
    vline(x + 5, y + 10, y + 12, kShadow);
    vline(x + 10, y + 10, y + 12, kShadow);
    const QColor arrow(0, 0, 160);
    hline(x + 2, x + 13, y + 7, arrow);
    vline(x + 3, y + 6, y + 8, arrow);
    vline(x + 12, y + 6, y + 8, arrow);
    vline(x + 4, y + 5, y + 9, arrow);
    vline(x + 11, y + 5, y + 9, arrow);
}

void Picture::iconCurrency(int x, int y)
{
    // A banknote with a pile of coins before it.
    m_painter.setPen(QColor(0, 96, 0));
    m_painter.setBrush(QColor(128, 200, 128));
    m_painter.drawRect(x + 1, y + 2, 13, 7);
    m_painter.setBrush(QColor(0, 128, 0));
    m_painter.drawEllipse(x + 6, y + 4, 3, 3);
    m_painter.setPen(QColor(128, 96, 0));
    m_painter.setBrush(QColor(255, 204, 0));
    for (int k = 0; k < 3; ++k)
        m_painter.drawRect(x + 4, y + 13 - 2 * k, 8, 2);
    m_painter.setBrush(Qt::NoBrush);
}

void Picture::iconPercent(int x, int y)
{
    m_painter.setFont(uiFont(14, true));
    m_painter.setPen(kText);
    m_painter.drawText(QRect(x, y, kIcon, kIcon), Qt::AlignCenter, QStringLiteral("%"));
}

void Picture::iconDecreaseIndent(int x, int y)
{
    for (int k = 0; k < 6; ++k) {
        const bool indented = k > 0 && k < 5;
        hline(x + (indented ? 7 : 1), x + 14, y + 2 + 2 * k, kText);
    }
    const QColor arrow(0, 0, 160);
    vline(x + 4, y + 5, y + 11, arrow);
    vline(x + 3, y + 6, y + 10, arrow);
    vline(x + 2, y + 7, y + 9, arrow);
    vline(x + 1, y + 8, y + 8, arrow);
}

void Picture::iconBorders(int x, int y)
{
    for (int k = 0; k < 3; ++k) {
        for (int dot = 1; dot < 14; dot += 2) {
            m_painter.fillRect(x + 1 + dot, y + 1 + 6 * k, 1, 1, kShadow);
            m_painter.fillRect(x + 1 + 6 * k, y + 1 + dot, 1, 1, kShadow);
        }
    }
    hline(x + 1, x + 13, y + 13, kText);
    hline(x + 1, x + 13, y + 14, kText);
}

void Picture::iconFill(int x, int y)
{
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setPen(kText);
    m_painter.setBrush(kWindow);
    m_painter.drawPolygon(QPolygonF({QPointF(x + 2.5, y + 6.5), QPointF(x + 7.5, y + 1.5),
                                     QPointF(x + 12.5, y + 6.5), QPointF(x + 7.5, y + 11.5)}));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.fillRect(x + 12, y + 7, 2, 4, QColor(0, 0, 128));
    m_painter.fillRect(x, y + 12, 16, 4, QColor(255, 255, 0));
}

void Picture::iconFontColour(int x, int y)
{
    m_painter.setFont(uiFont(12, true));
    m_painter.setPen(kText);
    m_painter.drawText(QRect(x, y - 1, kIcon, 12), Qt::AlignCenter, QStringLiteral("A"));
    m_painter.fillRect(x, y + 12, 16, 4, QColor(255, 0, 0));
}

void Picture::standardToolbar()
{
    band(0, 313);
    using Icon = void (Picture::*)(int, int);
    struct Button
    {
        int left;
        Icon icon;
        bool split;
    };
    const Button buttons[] = {
        {12, &Picture::iconNew, false},          {35, &Picture::iconOpen, false},
        {58, &Picture::iconSave, false},         {81, &Picture::iconPermission, false},
        {113, &Picture::iconPrint, false},       {136, &Picture::iconPreview, false},
        {168, &Picture::iconPaste, false},       {200, &Picture::iconUndo, true},
        {kAutoSum, &Picture::iconAutoSum, true}, {289, &Picture::iconHelp, false},
    };
    for (const Button &button : buttons) {
        (this->*button.icon)(button.left + kIconInset, kTop + kIconInset);
        if (button.split)
            dropButton(button.left + kSize);
    }
    for (int x : {108, 163, 195, 242, 284})
        separator(x);
}

void Picture::formattingToolbar()
{
    band(317, 871);
    comboBox(QRect(327, 29, 139, 20), QStringLiteral("Arial Cyr"));
    comboBox(QRect(472, 29, 41, 20), QStringLiteral("10"));
    separator(516);

    letterButton(kBold, QStringLiteral("Ж"), uiFont(14, true), false);
    letterButton(kItalic, QStringLiteral("К"), uiFont(14, true, true), false);
    letterButton(kUnderline, QStringLiteral("Ч"), uiFont(14, true), true);
    separator(591);

    const int left[][2] = {{0, 13}, {0, 9}, {0, 13}, {0, 9}, {0, 13}, {0, 9}};
    const int centre[][2] = {{0, 14}, {3, 11}, {0, 14}, {3, 11}, {0, 14}, {3, 11}};
    const int right[][2] = {{1, 14}, {5, 14}, {1, 14}, {5, 14}, {1, 14}, {5, 14}};
    lines(596, left, 6);
    lines(618, centre, 6);
    lines(640, right, 6);
    iconMerge(662 + kIconInset, kTop + kIconInset);
    separator(688);

    iconCurrency(kCurrency + kIconInset, kTop + kIconInset);
    iconPercent(kPercent + kIconInset, kTop + kIconInset);
    iconDecreaseIndent(737 + kIconInset, kTop + kIconInset);
    separator(762);

    iconBorders(766 + kIconInset, kTop + kIconInset);
    dropButton(766 + kSize);
    iconFill(799 + kIconInset, kTop + kIconInset);
    dropButton(799 + kSize);
    iconFontColour(832 + kIconInset, kTop + kIconInset);
    dropButton(832 + kSize);
}

void Picture::formulaBar()
{
    const QRect nameBox(2, 53, 108, 15);
    comboBox(nameBox, QStringLiteral("A1"));
    vline(114, 53, 67, kShadow);
    vline(115, 53, 67, kLight);
    m_painter.setFont(uiFont(13, false, true));
    m_painter.setPen(kDarkShadow);
    m_painter.drawText(QRect(140, 52, 24, 16), Qt::AlignCenter, QStringLiteral("fx"));
    sunkenBox(QRect(168, 53, 729, 15));
}

} // namespace

int main(int argc, char *argv[])
{
    // The picture is drawn off screen; no display is needed or used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: toolbarpicture OUTPUT.png [OUTPUT.argb]\n");
        return 2;
    }
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        Picture picture(&image);
        picture.draw();
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "toolbarpicture: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3) {
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QSaveFile raw(QString::fromLocal8Bit(argv[2]));
        // The rows of a 32-bit image are never padded.
        const auto bytes = reinterpret_cast<const char *>(pixels.constBits());
        if (!raw.open(QIODevice::WriteOnly) ||
            raw.write(bytes, pixels.sizeInBytes()) != pixels.sizeInBytes() || !raw.commit()) {
            std::fprintf(stderr, "toolbarpicture: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
