// Random runs of user actions on the question editor, each step compared with a small model of
// the bank and the grid written from the rules of the editor: a pending record is stored by a
// move if a value of it was changed and dropped if none was; "Записать" starts a new record
// before its checks; Esc drops a pending record; Ctrl+Delete removes the current one; another
// window taking the focus closes the bank and drops what is pending.
#include "editorfixture.h"

#include <QRandomGenerator>
#include <QScopeGuard>

#include <array>
#include <optional>

using namespace EditorFixture;
using namespace WindowTest;

namespace {

// The fields a user can set, in the grid's column order; the number is the bank's.
constexpr std::array kEditable{Field::Vopros, Field::OtvetA, Field::OtvetB, Field::OtvetC,
                               Field::OtvetD, Field::OtvetE, Field::Otvet};

// Texts keep 200 characters, the right answer two.
QString cut(Field field, const QString &text)
{
    return text.left(field == Field::Otvet ? 2 : 200);
}

struct Row
{
    int nomer = 0; // 0: not stored yet
    std::array<QString, kFieldCount> values;

    QString value(Field field) const
    {
        if (field == Field::Nomer)
            return nomer == 0 ? QString() : QString::number(nomer);
        return values[size_t(field)];
    }
};

struct Model
{
    QList<Row> stored; // in ascending number, as the grid shows them
    int highest = 0;   // the highest number ever given
    int current = -1;  // the grid's current row, -1 for none
    bool newRow = false;
    int rowBeforeNew = -1;
    bool pending = false;
    bool modified = false;
    Row draft; // the pending record's values
    std::array<QString, 5> boxes{QString(), QString(), QStringLiteral("\n"), QStringLiteral("\n"),
                                 QString()};
    int marked = 0; // the marked radio button, 0 for none

    int rowCount() const { return int(stored.size()) + (newRow ? 1 : 0); }
    bool isNewRow(int row) const { return newRow && row == int(stored.size()); }

    Row shown(int row) const { return row == current && pending ? draft : stored.at(row); }

    QString indicator(int row) const
    {
        if (row != current)
            return QString();
        if (isNewRow(row))
            return QStringLiteral("*");
        return pending ? QStringLiteral("✎") : QStringLiteral("▶");
    }

    void cancel()
    {
        if (!pending)
            return;
        pending = modified = false;
        if (newRow) {
            newRow = false;
            current = rowBeforeNew;
        }
    }

    void post()
    {
        if (!pending)
            return;
        if (newRow) {
            draft.nomer = ++highest;
            stored.append(draft);
            newRow = false;
        } else {
            stored[current] = draft;
        }
        pending = modified = false;
    }

    void settle() { modified ? post() : cancel(); }

    void moveTo(int row)
    {
        if (row == current || row < 0 || row >= rowCount() || isNewRow(row))
            return;
        settle();
        current = row;
    }

    void append()
    {
        settle();
        rowBeforeNew = current;
        newRow = true;
        current = int(stored.size());
        pending = true;
        modified = false;
        draft = Row();
    }

    void setValue(Field field, const QString &text)
    {
        const QString value = cut(field, text);
        const Row now = shown(current);
        if (now.values[size_t(field)] == value)
            return;
        if (!pending) {
            draft = now;
            pending = true;
        }
        draft.values[size_t(field)] = value;
        modified = true;
    }

    void removeCurrent()
    {
        if (current < 0)
            return;
        const bool wasNew = isNewRow(current);
        cancel(); // a new row goes with it; a changed one is removed as it was stored
        if (wasNew)
            return;
        stored.removeAt(current);
        current = std::min(current, int(stored.size()) - 1);
    }

    // The bank closes and opens again: what was pending is gone, the first record is current.
    void reopen()
    {
        cancel();
        current = stored.isEmpty() ? -1 : 0;
    }

    // "Записать": the new record first, then the checks, then the values and the post.
    QStringList write()
    {
        append();
        if (marked == 0)
            return {kMarkAnswer};
        for (const QString &box : boxes) {
            if (box.isEmpty())
                return {kNotAllFilled};
        }
        constexpr std::array fromBoxes{Field::Vopros, Field::OtvetA, Field::OtvetB, Field::OtvetC,
                                       Field::OtvetD};
        for (size_t i = 0; i < fromBoxes.size(); ++i)
            setValue(fromBoxes[i], boxes[i]);
        setValue(Field::Otvet, QString(QChar(u'A' + marked - 1)));
        post();
        boxes.fill(QString());
        marked = 0;
        return {};
    }
};

QStringList textsOf(const MessageBoxes &boxes)
{
    QStringList texts;
    for (const auto &box : boxes.shown)
        texts << box.text;
    return texts;
}

// What a user may type: empty, blanks, Cyrillic, a formula, more lines, and now and then a
// text longer than the field.
QString randomText(QRandomGenerator &random, bool lines)
{
    static const QStringList kTexts{QString(),
                                    QStringLiteral(" "),
                                    QStringLiteral("A"),
                                    QStringLiteral("B"),
                                    QStringLiteral("ABC"),
                                    QStringLiteral("Сумма ячеек?"),
                                    QStringLiteral("=СУММ(A1:A3)"),
                                    QStringLiteral("ёЁ")};
    if (random.bounded(25) == 0)
        return QStringLiteral("Длинный ") + QString(200, u'щ');
    if (lines && random.bounded(6) == 0)
        return random.bounded(2) ? QStringLiteral("\n") : QStringLiteral("строка 1\nстрока 2");
    return kTexts[random.bounded(int(kTexts.size()))];
}

} // namespace

class TestEditorModel : public QObject
{
    Q_OBJECT
private slots:
    void randomRunsFollowTheModel_data() { addSeedRows(2024); }

    void randomRunsFollowTheModel()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        Editor e(BankFixture::range(1, 4));

        // The model starts from what the file holds.
        Model model;
        for (const QuestionRecord &record : e.stored()) {
            Row row;
            row.nomer = record.nomer;
            for (Field field : kEditable)
                row.values[size_t(field)] = record.value(field);
            model.stored << row;
        }
        model.highest = model.stored.last().nomer;
        model.current = 0;

        int step = 0;
        QString action;
        const auto replay = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("failed at step %d, %s; TEST_SEED=%u replays the run", step,
                         qPrintable(action), seed);
        });

        for (step = 0; step < 2500; ++step) {
            QStringList expectedBoxes;
            MessageBoxes boxes;
            int choice = int(random.bounded(100));
            // A bank that has grown large is cut back, so that every row stays fetched.
            if (model.stored.size() > 150)
                choice = 90;

            if (choice < 22) {
                const int n = 1 + int(random.bounded(5));
                const QString text = randomText(random, true);
                action = QStringLiteral("Memo%1 := \"%2\"").arg(n).arg(text);
                e.fill(n, text);
                model.boxes[size_t(n - 1)] = text;
            } else if (choice < 32) {
                const int j = 1 + int(random.bounded(4));
                action = QStringLiteral("Radiobutton%1").arg(j);
                QTest::mouseClick(e.radio(j), Qt::LeftButton);
                model.marked = j;
            } else if (choice < 48) {
                action = QStringLiteral("Записать");
                boxes = e.write();
                expectedBoxes = model.write();
            } else if (choice < 57) {
                if (model.rowCount() == 0)
                    continue;
                const int row = int(random.bounded(model.rowCount()));
                action = QStringLiteral("click row %1").arg(row);
                const QModelIndex index = e.model()->index(row, int(Field::Vopros));
                e.grid()->scrollTo(index);
                QTest::mouseClick(e.grid()->viewport(), Qt::LeftButton, {},
                                  e.grid()->visualRect(index).center());
                model.moveTo(row);
            } else if (choice < 72) {
                if (model.rowCount() == 0)
                    continue;
                const int row = int(random.bounded(model.rowCount()));
                const Field field = kEditable[random.bounded(int(kEditable.size()))];
                const QString text = randomText(random, false);
                action = QStringLiteral("row %1, %2 := \"%3\"")
                             .arg(row)
                             .arg(QLatin1String(fieldInfo(field).name), text);
                e.editCell(row, field, text);
                model.moveTo(row);
                model.setValue(field, text);
            } else if (choice < 77) {
                action = QStringLiteral("Up");
                QTest::keyClick(e.grid(), Qt::Key_Up);
                if (model.current > 0)
                    model.moveTo(model.current - 1);
            } else if (choice < 83) {
                action = QStringLiteral("Down");
                QTest::keyClick(e.grid(), Qt::Key_Down);
                const int row = model.current;
                if (row >= 0 && row < model.rowCount() - 1)
                    model.moveTo(row + 1);
                else if (!(model.isNewRow(row) && !model.modified))
                    model.append();
            } else if (choice < 86) {
                action = QStringLiteral("Insert");
                QTest::keyClick(e.grid(), Qt::Key_Insert);
                model.append();
            } else if (choice < 90) {
                action = QStringLiteral("Esc");
                QTest::keyClick(e.grid(), Qt::Key_Escape);
                model.cancel();
            } else if (choice < 96) {
                const bool confirmed = random.bounded(4) != 0;
                action = confirmed ? QStringLiteral("Ctrl+Delete, OK")
                                   : QStringLiteral("Ctrl+Delete, Cancel");
                boxes = e.answered(
                    [&e] { QTest::keyClick(e.grid(), Qt::Key_Delete, Qt::ControlModifier); },
                    confirmed ? QMessageBox::Ok : QMessageBox::Cancel);
                if (model.current >= 0)
                    expectedBoxes << QStringLiteral("Удалить запись?");
                if (confirmed)
                    model.removeCurrent();
            } else {
                action = QStringLiteral("another window takes the focus and gives it back");
                QWidget other;
                showWindow(&other);
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
                e.form->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(e.form));
                model.reopen();
            }
            if (QTest::currentTestFailed())
                return;

            QCOMPARE(textsOf(boxes), expectedBoxes);
            for (int n = 1; n <= 5; ++n)
                QCOMPARE(e.memo(n)->toPlainText(), model.boxes[size_t(n - 1)]);
            for (int j = 1; j <= 4; ++j)
                QCOMPARE(e.radio(j)->isChecked(), model.marked == j);

            const QList<QuestionRecord> stored = e.stored();
            QCOMPARE(stored.size(), model.stored.size());
            for (int r = 0; r < stored.size(); ++r) {
                QCOMPARE(stored[r].nomer, model.stored[r].nomer);
                for (Field field : kEditable)
                    QCOMPARE(stored[r].value(field), model.stored[r].value(field));
            }

            QCOMPARE(e.model()->rowCount(), model.rowCount());
            QCOMPARE(e.gridRow(), model.current);
            for (int r = 0; r < model.rowCount(); ++r) {
                const Row row = model.shown(r);
                QCOMPARE(e.cell(r, Field::Nomer), row.value(Field::Nomer));
                for (Field field : kEditable)
                    QCOMPARE(e.cell(r, field), row.value(field));
                QCOMPARE(e.indicator(r), model.indicator(r));
            }
            const QuestionBank &bank = e.form->bank();
            QCOMPARE(bank.isPending(), model.pending);
            if (model.current >= 0)
                QCOMPARE(bank.current().nomer, model.shown(model.current).nomer);
        }
    }
};

QTEST_MAIN(TestEditorModel)
#include "tst_editormodel.moc"
