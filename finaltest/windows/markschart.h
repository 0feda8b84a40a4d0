#pragma once

#include <QMap>
#include <QWidget>

// How many first checks got each mark, as bars from 2 to 5 with their counts above them: painted
// by Qt itself, small enough to sit beside the questions' grid.
class MarksChart : public QWidget
{
    Q_OBJECT
public:
    explicit MarksChart(QWidget *parent = nullptr);

    void setMarks(const QMap<int, int> &marks);
    const QMap<int, int> &marks() const { return m_marks; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMap<int, int> m_marks;
};
