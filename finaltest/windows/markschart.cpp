/*
 * Draws a bar chart of how often each mark occurs. setMarks stores the counts, puts those of marks
 * 2 to 5 into words for screen readers and asks for a repaint. paintEvent works out the whole
 * layout afresh from the stored map and the current size, so nothing needs updating on a resize.
 */
#include "markschart.h"

#include <QPainter>

#include <algorithm>

namespace {

// The marks the test gives; another number in the journal gets a bar of its own after them.
constexpr int kLowest = 2;
constexpr int kHighest = 5;

} // namespace

MarksChart::MarksChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MarksChart"));
    setAccessibleName(QStringLiteral("Распределение оценок"));
}

void MarksChart::setMarks(const QMap<int, int> &marks)
{
    m_marks = marks;
    QStringList told;
    for (int mark = kLowest; mark <= kHighest; ++mark)
        told << QStringLiteral("%1: %2").arg(mark).arg(m_marks.value(mark));
    setAccessibleDescription(told.join(QStringLiteral(", ")));
    update();
}

QSize MarksChart::sizeHint() const
{
    return {220, 150};
}

QSize MarksChart::minimumSizeHint() const
{
    return {160, 110};
}

void MarksChart::paintEvent(QPaintEvent *)
{
    QList<int> shown;
    for (int mark = kLowest; mark <= kHighest; ++mark)
        shown << mark;
    // The map runs in key order, so marks 1 and 7 would follow 5 as 1, then 7.
    for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it) {
        if (!shown.contains(it.key()))
            shown << it.key();
    }
    // Starts at 1, so with no marks the height division below is still valid and the bars come out
    // flat.
    int most = 1;
    for (const int mark : shown)
        most = std::max(most, m_marks.value(mark));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QRect area = rect().adjusted(6, line + 4, -6, -(line + 6));
    const int slot = area.width() / int(shown.size());
    // At the hinted width of 220 the area is 208 wide; four marks give slots of 52, bars of 31 and
    // a gap of 10 on the left.
    const int bar = std::max(8, slot * 3 / 5);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    for (int i = 0; i < shown.size(); ++i) {
        const int count = m_marks.value(shown[i]);
        const int height = area.height() * count / most;
        const int left = area.left() + i * slot + (slot - bar) / 2;
        const QRect column(left, area.bottom() - height, bar, height);
        painter.fillRect(column,
                         shown[i] <= kLowest ? QColor(0xd0, 0x50, 0x40) : QColor(0x30, 0x70, 0xb0));
        painter.drawText(QRect(left - slot / 2, column.top() - line - 2, bar + slot, line),
                         Qt::AlignCenter, QString::number(count));
        painter.drawText(QRect(area.left() + i * slot, area.bottom() + 3, slot, line),
                         Qt::AlignCenter, QString::number(shown[i]));
    }
}
