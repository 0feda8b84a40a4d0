// Random runs of user actions on the task window, each step compared with a small model of the
// task written from its table of states: cell edits, "Далее", the currency and percent buttons.
#include "tasktexts.h"
#include "taskwindow.h"
#include "windowtest.h"
#include "worksheetgrid.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>

using namespace TaskTexts;
using namespace WindowTest;

namespace {

// Must match the size of the window's grid: the comparison after an action reads this many columns
// and rows from it.
constexpr int kColumns = 14;
constexpr int kRows = 18;
// Starts with empty cells, so the first comparison also requires a new window to have an empty
// sheet.
struct Model
{
    std::array<QString, kColumns * kRows> cells;
    QString instruction; // as the window showed it at the start
    bool currencyEnabled = true;
    bool ended = false;

    // Cells lie column by column: cell(1, 0) is element 18 and cell(13, 17) is 251, the last.
    // Indices are not checked here.
    QString &cell(int column, int row) { return cells[size_t(column * kRows + row)]; }
    // Looks at the first ten rows only. A single blank counts as filled, because the text is not
    // trimmed.
    bool allFilled(int column)
    {
        for (int row = 0; row < 10; ++row) {
            if (cell(column, row).isEmpty())
                return false;
        }
        return true;
    }
    // Not the opposite of allFilled: a column with one to nine filled rows is neither, and that is
    // when currency gives kIncomplete.
    bool allEmpty(int column)
    {
        for (int row = 0; row < 10; ++row) {
            if (!cell(column, row).isEmpty())
                return false;
        }
        return true;
    }
    // Each press returns the message it shows, or an empty text.
    QString next()
    {
        // At the final instruction a press ends the run without looking at the cells again.
        if (instruction == kFinal) {
            ended = true;
            return QString();
        }
        if (!allFilled(0))
            return kIncomplete;
        instruction = instruction2();
        return QString();
    }
    QString currency()
    {
        // A disabled button and an empty second column both do nothing and show no message.
        if (!currencyEnabled || allEmpty(1))
            return QString();
        if (!allFilled(1))
            return kIncomplete;
        for (int row = 0; row < 10; ++row)
            cell(1, row) += kSuffix;
        // The suffix is added once, since the button stays disabled for the rest of the run. The
        // final instruction follows even if "Далее" was never pressed, so the first column may
        // still be incomplete.
        currencyEnabled = false;
        instruction = kFinal;
        return QString();
    }
    void percent()
    {
        // Covers the whole sheet, not just the task's columns, and each press adds one more
        // suffix.
        for (QString &text : cells) {
            if (!text.isEmpty())
                text += kSuffix;
        }
    }
};

} // namespace

class TestTaskModel : public QObject
{
    Q_OBJECT
private slots:
    void randomRunsFollowTheModel_data() { addSeedRows(1812); }
    void randomRunsFollowTheModel()
    {
        QFETCH(quint32, seed);
        // The same seed repeats the same run, so the seed and step in a failure message are enough
        // to replay it. An added or moved draw changes what follows.
        QRandomGenerator random(seed);
        const QStringList texts{QString(), QStringLiteral(" "), QStringLiteral("Экономика"),
                                QStringLiteral("1000"), QStringLiteral("abc")};
        // Counts across windows: a seed gets 3000 actions in total, however often the task is
        // finished.
        int steps = 0;
        while (steps < 3000) {
            // One window a run; a run ends when "Далее" closes it.
            auto form = std::make_unique<TaskWindow>();
            QVERIFY(showWindow(form.get()));
            auto grid = control<WorksheetGrid>(form.get(), QStringLiteral("StringGrid1"));
            auto next = control<QPushButton>(form.get(), QStringLiteral("Button1"));
            auto currency = control<QToolButton>(form.get(), QStringLiteral("SpeedButton5"));
            auto percent = control<QToolButton>(form.get(), QStringLiteral("SpeedButton6"));
            Model model;
            model.instruction = textOf(form.get(), QStringLiteral("Memo1"));

            for (; steps < 3000 && !model.ended; ++steps) {
                const QByteArray where =
                    QStringLiteral("seed %1, step %2").arg(seed).arg(steps).toUtf8();
                // Of 20 values, 0 to 13 edit a cell, 14 and 15 press currency, 16 to 18 percent
                // and 19 "Далее".
                const int action = int(random.bounded(20));
                QString expected;
                MessageBoxes boxes;
                if (action < 14) {
                    // Mostly the cells of the task, now and then any other.
                    const int column =
                        action < 12 ? int(random.bounded(2)) : int(random.bounded(kColumns));
                    // Eleven rows, one more than the task checks, so edits just below the ten are
                    // common too.
                    const int row =
                        action < 12 ? int(random.bounded(11)) : int(random.bounded(kRows));
                    const QString text = texts[int(random.bounded(texts.size()))];
                    // QAbstractItemModel::index takes the row first, while the model's cell takes
                    // the column first.
                    grid->model()->setData(grid->model()->index(row, column), text);
                    model.cell(column, row) = text;
                } else if (action < 16) {
                    boxes =
                        answerMessageBoxes([&] { QTest::mouseClick(currency, Qt::LeftButton); });
                    expected = model.currency();
                } else if (action < 19) {
                    boxes = answerMessageBoxes([&] { QTest::mouseClick(percent, Qt::LeftButton); });
                    model.percent();
                } else {
                    boxes = answerMessageBoxes([&] { next->click(); });
                    expected = model.next();
                }

                QVERIFY2(boxes.count() == (expected.isEmpty() ? 0 : 1), where.constData());
                QVERIFY2(boxes.first().text == expected, where.constData());
                // The closing press hides the window, so the comparisons below are skipped. The
                // break also skips the increment, and the next window's first action reuses this
                // step number.
                if (model.ended) {
                    QVERIFY2(!form->isVisible(), where.constData());
                    break;
                }
                QVERIFY2(textOf(form.get(), QStringLiteral("Memo1")) == model.instruction,
                         where.constData());
                QVERIFY2(currency->isEnabled() == model.currencyEnabled, where.constData());
                // Comparing all 252 cells also catches a change in a cell the action should have
                // left alone.
                for (int column = 0; column < kColumns; ++column) {
                    for (int row = 0; row < kRows; ++row) {
                        QVERIFY2(grid->model()->index(row, column).data().toString() ==
                                     model.cell(column, row),
                                 where.constData());
                    }
                }
            }
        }
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestTaskModel)
#include "tst_taskmodel.moc"
