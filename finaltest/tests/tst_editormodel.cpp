// Random runs of user actions on the question editor, each step compared with a small model of
// the bank and the grid written from the rules of the editor: a pending record is stored by a
// move if a value of it was changed and dropped if none was; a record without every field a
// question needs, or with a right answer other than A to D, is refused and stays pending;
// "Записать" starts a new record before its checks; Esc drops a pending record; Ctrl+Delete
// removes the current one; another window taking the focus closes the bank and drops what is
// pending. A second editor changes records of the same bank meanwhile: storing a record writes
// only the fields changed here, so nothing the other stored is lost.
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
    qint64 nomer = 0; // 0: not stored yet
    std::array<QString, kFieldCount> values;

    QString value(Field field) const
    {
        if (field == Field::Nomer)
            return nomer == 0 ? QString() : QString::number(nomer);
        return values[size_t(field)];
    }
};

// Why the editor refuses to store a record, or nothing: every field a question needs filled,
// the right answer one Latin capital of A to D.
QString refusalOf(const Row &row)
{
    for (Field field : {Field::Vopros, Field::OtvetA, Field::OtvetB, Field::OtvetC, Field::OtvetD,
                        Field::Otvet}) {
        if (row.value(field).trimmed().isEmpty())
            return kNotAllFilled;
    }
    if (!QStringList{"A", "B", "C", "D"}.contains(row.value(Field::Otvet)))
        return kAnswerLetterOnly;
    return QString();
}

struct Model
{
    QList<Row> file;    // what the bank file holds, in ascending number
    QList<Row> shown;   // the grid's rows as it last read them, in the same order
    qint64 highest = 0; // the highest number ever given
    int current = -1;   // the grid's current row, -1 for none
    Row fetched;        // the current record as the bank read it when it moved there
    bool newRow = false;
    int rowBeforeNew = -1;
    bool pending = false;
    bool modified = false;
    Row draft; // the pending record's values
    std::array<bool, kFieldCount> changed{};
    std::array<QString, 5> boxes{QString(), QString(), QStringLiteral("\n"), QStringLiteral("\n"),
                                 QString()};
    int marked = 0; // the marked radio button, 0 for none

    int rowCount() const { return int(shown.size()) + (newRow ? 1 : 0); }
    bool isNewRow(int row) const { return newRow && row == int(shown.size()); }

    Row cellsOf(int row) const { return row == current && pending ? draft : shown.at(row); }

    QString indicator(int row) const
    {
        if (row != current)
            return QString();
        if (isNewRow(row))
            return QStringLiteral("*");
        return pending ? QStringLiteral("✎") : QStringLiteral("▶");
    }

    int fileIndex(qint64 nomer) const
    {
        for (int i = 0; i < file.size(); ++i) {
            if (file[i].nomer == nomer)
                return i;
        }
        return -1;
    }

    void locate(int row)
    {
        current = row;
        fetched = row >= 0 ? file.at(fileIndex(shown.at(row).nomer)) : Row();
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

    // Stores the pending record; the reason when the editor refuses it.
    QString post()
    {
        if (!pending)
            return QString();
        const QString refusal = refusalOf(draft);
        if (!refusal.isEmpty())
            return refusal;
        if (newRow) {
            draft.nomer = ++highest;
            file.append(draft);
            shown.append(draft);
            newRow = false;
        } else {
            // Only the fields changed here are written; the record is read back.
            Row &inFile = file[fileIndex(draft.nomer)];
            for (size_t f = 1; f < changed.size(); ++f) {
                if (changed[f])
                    inFile.values[f] = draft.values[f];
            }
            shown[current] = inFile;
        }
        fetched = shown[current];
        pending = modified = false;
        return QString();
    }

    QString settle()
    {
        if (modified)
            return post();
        cancel();
        return QString();
    }

    QString moveTo(int row)
    {
        if (row == current || row < 0 || row >= rowCount() || isNewRow(row))
            return QString();
        const QString refusal = settle();
        if (refusal.isEmpty())
            locate(row);
        return refusal;
    }

    QString append()
    {
        const QString refusal = settle();
        if (!refusal.isEmpty())
            return refusal;
        rowBeforeNew = current;
        newRow = true;
        current = int(shown.size());
        pending = true;
        modified = false;
        draft = Row();
        return QString();
    }

    QString setValue(Field field, const QString &text)
    {
        QString value = cut(field, text);
        if (field == Field::Otvet) {
            const std::optional<QString> letter = answerLetter(text);
            if (!letter)
                return kAnswerLetterOnly;
            value = *letter;
        }
        const Row base = pending ? draft : fetched;
        if (base.values[size_t(field)] == value)
            return QString();
        if (!pending) {
            draft = fetched;
            pending = true;
            changed.fill(false);
        }
        draft.values[size_t(field)] = value;
        changed[size_t(field)] = true;
        modified = true;
        return QString();
    }

    void removeCurrent()
    {
        if (current < 0)
            return;
        const bool wasNew = isNewRow(current);
        cancel(); // a new row goes with it; a changed one is removed as it was stored
        if (wasNew)
            return;
        file.removeAt(fileIndex(shown[current].nomer));
        shown.removeAt(current);
        locate(std::min(current, int(shown.size()) - 1));
    }

    // The bank closes and opens again: what was pending is gone, the grid reads the file anew
    // and the first record is current.
    void reopen()
    {
        cancel();
        newRow = false;
        shown = file;
        locate(shown.isEmpty() ? -1 : 0);
    }

    // "Записать": the new record first, then the checks, then the values and the post.
    QStringList write()
    {
        const QString refusal = append();
        if (!refusal.isEmpty())
            return {refusal};
        if (marked == 0)
            return {kMarkAnswer};
        for (const QString &box : boxes) {
            if (box.trimmed().isEmpty())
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
                                    QStringLiteral("c"),
                                    QStringLiteral("В"), // Cyrillic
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
            model.file << row;
        }
        model.shown = model.file;
        model.highest = model.file.last().nomer;
        model.locate(0);

        // Another editor on the same bank, as a second teacher's.
        QuestionBank other;
        other.setLocation(e.folder);

        int step = 0;
        QString action;
        const auto replay = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("failed at step %d, %s; TEST_SEED=%u replays the run", step,
                         qPrintable(action), seed);
        });
        const auto expect = [](const QString &refusal) {
            return refusal.isEmpty() ? QStringList() : QStringList{refusal};
        };
        const auto clickRow = [&e](int row) {
            return e.answered([&e, row] {
                const QModelIndex index = e.model()->index(row, int(Field::Vopros));
                e.grid()->scrollTo(index);
                QTest::mouseClick(e.grid()->viewport(), Qt::LeftButton, {},
                                  e.grid()->visualRect(index).center());
            });
        };

        for (step = 0; step < 2500; ++step) {
            QStringList expectedBoxes;
            MessageBoxes boxes;
            int choice = int(random.bounded(100));
            // A bank that has grown large is cut back, so that every row stays fetched.
            if (model.file.size() > 150)
                choice = 90;

            if (choice < 20) {
                const int n = 1 + int(random.bounded(5));
                const QString text = randomText(random, true);
                action = QStringLiteral("Memo%1 := \"%2\"").arg(n).arg(text);
                e.fill(n, text);
                model.boxes[size_t(n - 1)] = text;
            } else if (choice < 30) {
                const int j = 1 + int(random.bounded(4));
                action = QStringLiteral("Radiobutton%1").arg(j);
                QTest::mouseClick(e.radio(j), Qt::LeftButton);
                model.marked = j;
            } else if (choice < 45) {
                action = QStringLiteral("Записать");
                boxes = e.write();
                expectedBoxes = model.write();
            } else if (choice < 53) {
                if (model.rowCount() == 0)
                    continue;
                const int row = int(random.bounded(model.rowCount()));
                action = QStringLiteral("click row %1").arg(row);
                boxes = clickRow(row);
                expectedBoxes = expect(model.moveTo(row));
            } else if (choice < 68) {
                if (model.rowCount() == 0)
                    continue;
                const int row = int(random.bounded(model.rowCount()));
                const Field field = kEditable[random.bounded(int(kEditable.size()))];
                const QString text = randomText(random, false);
                action = QStringLiteral("row %1, %2 := \"%3\"")
                             .arg(row)
                             .arg(QLatin1String(fieldInfo(field).name), text);
                // The click moves there first; a refused move leaves the cursor where it was.
                boxes = clickRow(row);
                expectedBoxes = expect(model.moveTo(row));
                if (expectedBoxes.isEmpty() && boxes.count() == 0) {
                    boxes = e.answered([&e, row, field, text] { e.editCell(row, field, text); });
                    expectedBoxes = expect(model.setValue(field, text));
                }
            } else if (choice < 73) {
                action = QStringLiteral("Up");
                boxes = e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Up); });
                if (model.current > 0)
                    expectedBoxes = expect(model.moveTo(model.current - 1));
            } else if (choice < 79) {
                action = QStringLiteral("Down");
                boxes = e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Down); });
                const int row = model.current;
                if (row >= 0 && row < model.rowCount() - 1)
                    expectedBoxes = expect(model.moveTo(row + 1));
                else if (!(model.isNewRow(row) && !model.modified))
                    expectedBoxes = expect(model.append());
            } else if (choice < 82) {
                action = QStringLiteral("Insert");
                boxes = e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Insert); });
                expectedBoxes = expect(model.append());
            } else if (choice < 86) {
                action = QStringLiteral("Esc");
                QTest::keyClick(e.grid(), Qt::Key_Escape);
                model.cancel();
            } else if (choice < 91) {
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
            } else if (choice < 97) {
                if (model.file.isEmpty())
                    continue;
                // The other editor changes one field of a stored record and stores it at once.
                const int index = int(random.bounded(int(model.file.size())));
                const Field field = kEditable[random.bounded(5)]; // Vopros .. OtvetD
                const QString text = QStringLiteral("Другой редактор, шаг %1").arg(step);
                action = QStringLiteral("the other editor: №%1, %2 := \"%3\"")
                             .arg(model.file[index].nomer)
                             .arg(QLatin1String(fieldInfo(field).name), text);
                other.open();
                QVERIFY(other.locate(model.file[index].nomer));
                other.setValue(field, text);
                other.post();
                other.close();
                model.file[index].values[size_t(field)] = text;
            } else {
                action = QStringLiteral("another window takes the focus and gives it back");
                QWidget window;
                showWindow(&window);
                window.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&window));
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
            QCOMPARE(stored.size(), model.file.size());
            for (int r = 0; r < stored.size(); ++r) {
                QCOMPARE(stored[r].nomer, model.file[r].nomer);
                for (Field field : kEditable)
                    QCOMPARE(stored[r].value(field), model.file[r].value(field));
            }

            QCOMPARE(e.model()->rowCount(), model.rowCount());
            QCOMPARE(e.gridRow(), model.current);
            for (int r = 0; r < model.rowCount(); ++r) {
                const Row row = model.cellsOf(r);
                QCOMPARE(e.cell(r, Field::Nomer), row.value(Field::Nomer));
                for (Field field : kEditable)
                    QCOMPARE(e.cell(r, field), row.value(field));
                QCOMPARE(e.indicator(r), model.indicator(r));
            }
            const QuestionBank &bank = e.form->bank();
            QCOMPARE(bank.isPending(), model.pending);
            if (model.current >= 0)
                QCOMPARE(bank.current().nomer, model.cellsOf(model.current).nomer);
        }
    }
};

QTEST_MAIN(TestEditorModel)
#include "tst_editormodel.moc"
