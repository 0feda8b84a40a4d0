#include "activationspy.h"
#include "bankfile.h"
#include "editorfixture.h"
#include "programtitle.h"
#include "smallfilesystem.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace EditorFixture;
using namespace WindowTest;

namespace {

// Holds the bank's write lock from another connection until destroyed.
class WriteLock
{
public:
    explicit WriteLock(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        m_locked = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~WriteLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool locked() const { return m_locked; }

private:
    static constexpr auto kName = "lock";
    bool m_locked = false;
};

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT
private slots:
    void windowLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<bool>("bold");

        auto row = [](const char *name, QRect geometry, const QString &text, bool visible = true,
                      int pixels = 11, bool bold = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << geometry << text << visible
                                << pixels << bold;
        };
        row("Label1", {8, 8, 55, 16}, "Вопрос", true, 13, true);
        row("Memo1", {8, 24, 345, 49}, "");
        row("Label2", {24, 88, 11, 16}, "\u0410", true, 13, true); // Cyrillic А
        row("Memo2", {48, 88, 257, 25}, "");
        row("Radiobutton1", {312, 88, 17, 17}, "");
        row("Label3", {24, 128, 11, 16}, "B", true, 13, true);
        row("Memo3", {48, 128, 257, 25}, "\n");
        row("Radiobutton2", {312, 128, 17, 17}, "");
        row("Label4", {24, 168, 11, 16}, "C", true, 13, true);
        row("Memo4", {48, 168, 257, 25}, "\n");
        row("Radiobutton3", {312, 168, 17, 17}, "");
        row("Label5", {24, 208, 12, 16}, "D", true, 13, true);
        row("Memo5", {48, 208, 257, 25}, "");
        row("Radiobutton4", {312, 208, 17, 17}, "");
        row("Button1", {8, 248, 137, 33}, "Записать", true, 11, true);
        row("Button2", {216, 248, 137, 33}, "Закрыть", true, 11, true);
        row("Edit1", {304, 0, 49, 21}, "Edit1", false);
        row("DBGrid1", {368, 8, 537, 273}, "");
    }

    void windowLayout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        QFETCH(int, fontPixels);
        QFETCH(bool, bold);

        Editor e;
        QWidget *w = control(e.form, name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), e.form);
        QCOMPARE(w->geometry(), geometry);
        QCOMPARE(textOf(e.form, name), text);
        QCOMPARE(w->isVisible(), visible);
        QCOMPARE(w->font().pixelSize(), fontPixels);
        QCOMPARE(w->font().bold(), bold);
        if (auto radio = qobject_cast<QRadioButton *>(w))
            QVERIFY(!radio->isChecked());
    }

    void windowItself()
    {
        Editor e;
        QuestionEditor *form = e.form;
        QCOMPARE(form->windowTitle(), QStringLiteral("Запись нового вопроса"));
        QCOMPARE(form->size(), QSize(916, 300));
        QCOMPARE(form->minimumSize(), form->maximumSize()); // not resizable
        QCOMPARE(form->palette().color(QPalette::Window), QColor(166, 202, 240));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(form->bank().isOpen()); // opened when shown
    }

    // Tab runs Memo1, the buttons, Memo2..Memo5, the grid; a radio button is a stop only while
    // it is marked, and then it comes right before Memo1.
    void focusOrder()
    {
        Editor e;
        QCOMPARE(QApplication::focusWidget(), e.memo(1));
        QStringList order;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, QStringList(
                            {"Button1", "Button2", "Memo2", "Memo3", "Memo4", "Memo5", "DBGrid1"}));

        e.memo(1)->setFocus();
        QTest::keyClick(e.memo(1), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), e.grid()); // no radio button is a stop yet

        QTest::mouseClick(e.radio(3), Qt::LeftButton);
        e.memo(1)->setFocus();
        QTest::keyClick(e.memo(1), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), e.radio(3));
    }

    void gridShowsTheBank()
    {
        Editor e(BankFixture::range(1, 5));
        QTableView *grid = e.grid();
        QAbstractItemModel *model = e.model();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->columnCount(), kFieldCount);
        const QFontMetrics metrics(grid->font());
        for (int c = 0; c < kFieldCount; ++c) {
            const FieldInfo &f = kFields[size_t(c)];
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(f.title));
            // The width holds that many average characters, within one of them.
            const int width = grid->horizontalHeader()->sectionSize(c);
            QVERIFY2(qAbs(width - f.displayWidth * metrics.averageCharWidth()) <=
                             metrics.averageCharWidth() ||
                         width == metrics.horizontalAdvance(QString::fromUtf8(f.title)) + 8,
                     f.name);
        }
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ответ \u0410"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Ответ \u0412"));
        QVERIFY(!(model->index(0, 0).flags() & Qt::ItemIsEditable));
        QVERIFY(model->index(0, 1).flags() & Qt::ItemIsEditable);
        QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);

        for (int r = 0; r < 5; ++r) {
            QCOMPARE(e.cell(r, Field::Nomer), QString::number(r + 1));
            QCOMPARE(e.cell(r, Field::Vopros), QStringLiteral("Вопрос %1").arg(r + 1));
            QCOMPARE(e.cell(r, Field::Otvet), BankFixture::answerOf(r + 1));
        }
        QCOMPARE(e.gridRow(), 0);
        QCOMPARE(e.indicator(0), QStringLiteral("▶"));
        QCOMPARE(e.indicator(1), QString());
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(e.indicator(1), QStringLiteral("▶"));
        QCOMPARE(e.form->bank().current().nomer, 2); // the cursor is the bank's current record
    }

    // "Записать" as a table: what is typed (a null text leaves the box untouched), which button
    // is marked (0: none), and either the message or the record stored.
    void write_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("marked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("record"); // Vopros, OtvetA..OtvetD, Otvet

        const QString none;
        const QString long250 = QStringLiteral("Ячейка%1").arg(QString(244, u'ж'));
        QTest::newRow("nothing typed, nothing marked")
            << QStringList{none, none, none, none, none} << 0 << kMarkAnswer << QStringList();
        QTest::newRow("all typed, nothing marked")
            << QStringList{"В", "a", "b", "c", "d"} << 0 << kMarkAnswer << QStringList();
        QTest::newRow("marked, question empty")
            << QStringList{none, "a", "b", "c", "d"} << 1 << kNotAllFilled << QStringList();
        QTest::newRow("marked, option D empty")
            << QStringList{"В", "a", "b", "c", none} << 4 << kNotAllFilled << QStringList();
        QTest::newRow("marked, option B emptied")
            << QStringList{"В", "a", "", "c", "d"} << 2 << kNotAllFilled << QStringList();
        // Spaces and line breaks alone are no answer.
        QTest::newRow("a space alone is empty")
            << QStringList{"Вопрос?", " ", "b", "c", "d"} << 1 << kNotAllFilled << QStringList();
        QTest::newRow("a line break alone is empty")
            << QStringList{"Вопрос?", "a", "b", "c", "\n"} << 2 << kNotAllFilled << QStringList();
        QTest::newRow("spaces and breaks are empty")
            << QStringList{" \n \n", "a", "b", "c", "d"} << 2 << kNotAllFilled << QStringList();
        QTest::newRow("B and C untouched hold only a line break")
            << QStringList{"Сумма?", "=СУММ(A1:A3)", none, none, "=A1+A2"} << 3 << kNotAllFilled
            << QStringList();
        QTest::newRow("250 characters cut to 200")
            << QStringList{long250, "a", "b", "c", "d"} << 4 << QString()
            << QStringList{long250.left(200), "a", "b", "c", "d", "D"};
        QTest::newRow("lines kept whole")
            << QStringList{"строка 1\nстрока 2", " a ", "b\n", "\nc", "d"} << 1 << QString()
            << QStringList{"строка 1\nстрока 2", " a ", "b\n", "\nc", "d", "A"};
    }

    void write()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, marked);
        QFETCH(QString, message);
        QFETCH(QStringList, record);

        Editor e;
        for (int n = 1; n <= 5; ++n) {
            if (!entries[n - 1].isNull())
                e.fill(n, entries[n - 1]);
        }
        if (marked > 0)
            QTest::mouseClick(e.radio(marked), Qt::LeftButton);
        QStringList before;
        for (int n = 1; n <= 5; ++n)
            before << e.memo(n)->toPlainText();

        const MessageBoxes boxes = e.write();
        const QList<QuestionRecord> stored = e.stored();

        if (!message.isEmpty()) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.first().text, message);
            QCOMPARE(boxes.first().title, programTitle());
            QCOMPARE(numbersOf(stored), QList<int>({1, 2, 3}));
            for (int n = 1; n <= 5; ++n)
                QCOMPARE(e.memo(n)->toPlainText(), before[n - 1]);
            if (marked > 0)
                QVERIFY(e.radio(marked)->isChecked());
            // The blank record stays pending as the grid's current last row.
            QCOMPARE(e.model()->rowCount(), 4);
            QCOMPARE(e.gridRow(), 3);
            QCOMPARE(e.indicator(3), QStringLiteral("*"));
            return;
        }

        QCOMPARE(boxes.count(), 0);
        QCOMPARE(numbersOf(stored), QList<int>({1, 2, 3, 4}));
        const QuestionRecord &r = stored.last();
        const QList<Field> fields{Field::Vopros, Field::OtvetA, Field::OtvetB,
                                  Field::OtvetC, Field::OtvetD, Field::Otvet};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(r.value(fields[i]), record[i]);
        QCOMPARE(r.value(Field::OtvetE), QString());
        // The grid shows the new record, with its number, as the current row.
        QCOMPARE(e.model()->rowCount(), 4);
        QCOMPARE(e.gridRow(), 3);
        QCOMPARE(e.cell(3, Field::Nomer), QStringLiteral("4"));
        QCOMPARE(e.cell(3, Field::Vopros), record[0]);
        QCOMPARE(e.indicator(3), QStringLiteral("▶"));
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(e.memo(n)->toPlainText(), QString());
        for (int n = 1; n <= 4; ++n)
            QVERIFY(!e.radio(n)->isChecked());
    }

    // B and C start with a line break of their own: left untouched they are empty, on the first
    // attempt as on any later one, and nothing is stored.
    void untouchedBoxesAreEmpty()
    {
        Editor e;
        for (int attempt = 0; attempt < 2; ++attempt) {
            e.fill(1, QStringLiteral("Вопрос"));
            e.fill(2, QStringLiteral("a"));
            e.fill(5, QStringLiteral("d"));
            QTest::mouseClick(e.radio(1), Qt::LeftButton);
            const MessageBoxes boxes = e.write();
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.first().text, kNotAllFilled);
        }
        QCOMPARE(numbersOf(e.stored()), QList<int>({1, 2, 3}));
    }

    void failedAttemptsLeaveNoBlankRecord()
    {
        Editor e;
        QCOMPARE(e.write().first().text, kMarkAnswer);
        QCOMPARE(e.write().first().text, kMarkAnswer);
        QCOMPARE(e.model()->rowCount(), 4); // one blank row, not two
        e.enterQuestion(QStringLiteral("Третья попытка"));
        QCOMPARE(e.write().count(), 0);
        const QList<QuestionRecord> stored = e.stored();
        QCOMPARE(numbersOf(stored), QList<int>({1, 2, 3, 4}));
        QCOMPARE(stored.last().value(Field::Vopros), QStringLiteral("Третья попытка"));
        QCOMPARE(e.model()->rowCount(), 4);
    }

    // The blank row a failed attempt leaves: filled in, it is stored on its own before the new
    // question; untouched, it goes when the next attempt starts or the cursor leaves it.
    void pendingGridRow_data()
    {
        QTest::addColumn<bool>("typedInto");
        QTest::addColumn<bool>("leaveByKey");
        QTest::newRow("changed, then Записать") << true << false;
        QTest::newRow("changed, then leaving the row") << true << true;
        QTest::newRow("unchanged, then Записать") << false << false;
        QTest::newRow("unchanged, then leaving the row") << false << true;
    }

    void pendingGridRow()
    {
        QFETCH(bool, typedInto);
        QFETCH(bool, leaveByKey);

        Editor e;
        QCOMPARE(e.write().first().text, kMarkAnswer);
        QCOMPARE(e.indicator(3), QStringLiteral("*"));
        if (typedInto) {
            e.fillRow(3, QStringLiteral("Из таблицы"));
            QCOMPARE(e.cell(3, Field::Vopros), QStringLiteral("Из таблицы"));
            QCOMPARE(e.stored().size(), 3); // not stored while the cursor stays in the row
        }
        if (leaveByKey) {
            QTest::keyClick(e.grid(), Qt::Key_Up);
            QCOMPARE(e.gridRow(), 2);
        } else {
            e.enterQuestion(QStringLiteral("Новый вопрос"));
            QCOMPARE(e.write().count(), 0);
        }

        QList<int> numbers{1, 2, 3};
        QStringList questions;
        if (typedInto) {
            numbers << 4;
            questions << QStringLiteral("Из таблицы");
        }
        if (!leaveByKey) {
            numbers << numbers.last() + 1;
            questions << QStringLiteral("Новый вопрос");
        }
        const QList<QuestionRecord> stored = e.stored();
        QCOMPARE(numbersOf(stored), numbers);
        for (int i = 0; i < questions.size(); ++i)
            QCOMPARE(stored[3 + i].value(Field::Vopros), questions[i]);
        QCOMPARE(e.model()->rowCount(), numbers.size());
        for (int r = 0; r < numbers.size(); ++r)
            QCOMPARE(e.cell(r, Field::Nomer), QString::number(numbers[r]));
    }

    // A stored record changed in the grid is written when the cursor leaves its row; Esc
    // before that takes the change back.
    void gridEditOfStoredRecord_data()
    {
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Down writes") << int(Qt::Key_Down) << "Исправлено";
        QTest::newRow("Esc takes back") << int(Qt::Key_Escape) << "Вопрос 2";
    }

    void gridEditOfStoredRecord()
    {
        QFETCH(int, leaveKey);
        QFETCH(QString, expected);

        Editor e;
        e.editCell(1, Field::Vopros, QStringLiteral("Исправлено"));
        QCOMPARE(e.indicator(1), QStringLiteral("✎"));
        QCOMPARE(e.stored()[1].value(Field::Vopros), QStringLiteral("Вопрос 2"));
        QTest::keyClick(e.grid(), Qt::Key(leaveKey));
        QCOMPARE(e.stored()[1].value(Field::Vopros), expected);
        QCOMPARE(e.cell(1, Field::Vopros), expected);
        QCOMPARE(e.stored().size(), 3);
    }

    // A text longer than its field keeps, left by another program: the grid shows its start,
    // and only a value typed into its cell replaces it.
    void longTextsOfAnotherProgram()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 3)));
        const QString longText = QStringLiteral("Текст другой программы. ").repeated(4000);
        QVERIFY(BankFixture::overwrite(dir.path(), 2, Field::Vopros, longText));
        QVERIFY(BankFixture::overwrite(dir.path(), 2, Field::OtvetA, longText));
        Editor e({}, dir.path());
        QCOMPARE(e.cell(1, Field::Vopros), longText.left(300) + QChar(u'…'));
        QCOMPARE(e.cell(1, Field::OtvetB), QStringLiteral("Ответ B на вопрос 2"));

        // Its cell editor opened and closed as it was changes nothing.
        const QModelIndex index = e.model()->index(1, int(Field::Vopros));
        QTest::mouseClick(e.grid()->viewport(), Qt::LeftButton, {},
                          e.grid()->visualRect(index).center());
        QTest::keyClick(e.grid(), Qt::Key_F2);
        QVERIFY(e.grid()->indexWidget(index));
        QTest::keyClick(e.grid()->indexWidget(index), Qt::Key_Return);
        QTRY_VERIFY(!e.grid()->indexWidget(index));
        QTest::keyClick(e.grid(), Qt::Key_Down);
        QCOMPARE(e.stored()[1].value(Field::Vopros), longText);

        // Another field of the record changed in the grid leaves the long texts whole.
        e.editCell(1, Field::OtvetB, QStringLiteral("Новый ответ"));
        QTest::keyClick(e.grid(), Qt::Key_Down);
        QuestionRecord stored = e.stored()[1];
        QCOMPARE(stored.value(Field::OtvetB), QStringLiteral("Новый ответ"));
        QCOMPARE(stored.value(Field::Vopros), longText);
        QCOMPARE(stored.value(Field::OtvetA), longText);

        e.editCell(1, Field::OtvetA, QStringLiteral("Короткий ответ"));
        QTest::keyClick(e.grid(), Qt::Key_Up);
        stored = e.stored()[1];
        QCOMPARE(stored.value(Field::OtvetA), QStringLiteral("Короткий ответ"));
        QCOMPARE(stored.value(Field::Vopros), longText);
        QCOMPARE(e.cell(1, Field::OtvetA), QStringLiteral("Короткий ответ"));
    }

    // Insert and Down past the last row begin a new row, which a value typed into it stores.
    void newRowFromTheGrid_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Insert") << int(Qt::Key_Insert);
        QTest::newRow("Down past the last row") << int(Qt::Key_Down);
    }

    void newRowFromTheGrid()
    {
        QFETCH(int, key);

        Editor e;
        QTableView *grid = e.grid();
        grid->setFocus();
        if (key == Qt::Key_Down) {
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(e.model()->rowCount(), 3); // still moving over stored rows
        }
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(e.model()->rowCount(), 4);
        QCOMPARE(e.gridRow(), 3);
        QCOMPARE(e.indicator(3), QStringLiteral("*"));
        QTest::keyClick(grid, Qt::Key_Down); // an untouched new row gets no second one
        QCOMPARE(e.model()->rowCount(), 4);

        e.fillRow(3, QStringLiteral("Из таблицы"), QStringLiteral("c"));
        QTest::keyClick(grid, Qt::Key_Down); // stores it and begins the next
        QCOMPARE(e.model()->rowCount(), 5);
        QCOMPARE(e.cell(3, Field::Nomer), QStringLiteral("4"));
        QCOMPARE(e.cell(3, Field::Otvet), QStringLiteral("C")); // the letter as the bank keeps it
        QTest::keyClick(grid, Qt::Key_Up);                      // drops the untouched one
        QCOMPARE(e.model()->rowCount(), 4);
        QCOMPARE(numbersOf(e.stored()), QList<int>({1, 2, 3, 4}));
        QCOMPARE(e.stored().last().value(Field::Otvet), QStringLiteral("C"));
    }

    void ctrlDelete_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("confirmed") << int(QMessageBox::Ok) << QList<int>{1, 3};
        QTest::newRow("refused") << int(QMessageBox::Cancel) << QList<int>{1, 2, 3};
    }

    void ctrlDelete()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, left);

        Editor e;
        QTest::mouseClick(e.grid()->viewport(), Qt::LeftButton, {},
                          e.grid()->visualRect(e.model()->index(1, 1)).center());
        const MessageBoxes boxes =
            e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Delete, Qt::ControlModifier); },
                       QMessageBox::StandardButton(answer));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Удалить запись?"));
        QCOMPARE(numbersOf(e.stored()), left);
        QCOMPARE(e.model()->rowCount(), left.size());
        for (int r = 0; r < left.size(); ++r)
            QCOMPARE(e.cell(r, Field::Nomer), QString::number(left[r]));
        // The cursor stays at the same place: on the record after the removed one.
        QCOMPARE(e.gridRow(), 1);
        QCOMPARE(e.form->bank().current().nomer, left[1]);
    }

    // Deleting the last record leaves a gap; the next question gets the number after the highest
    // ever given, and shows it at once.
    void numberAfterRemoval()
    {
        Editor e(BankFixture::range(1, 4));
        e.grid()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(e.grid(), Qt::Key_Down);
        QCOMPARE(e.gridRow(), 3);
        e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Delete, Qt::ControlModifier); });
        QCOMPARE(e.gridRow(), 2); // the one before, at the end
        e.enterQuestion(QStringLiteral("После удаления"));
        QCOMPARE(e.write().count(), 0);
        QCOMPARE(numbersOf(e.stored()), QList<int>({1, 2, 3, 5}));
        QCOMPARE(e.cell(3, Field::Nomer), QStringLiteral("5"));
    }

    // A bank locked by another writer longer than the wait: the error box, the entries kept,
    // nothing stored; the next attempt stores the question once.
    void failingWriteKeepsEntries()
    {
        Editor e;
        e.enterQuestion(QStringLiteral("Заблокировано"), 2);
        {
            WriteLock lock(e.dir.filePath(BankFile::kFileName));
            QVERIFY(lock.locked());
            const MessageBoxes boxes = e.write();
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.first().icon, QMessageBox::Critical);
            QVERIFY2(
                boxes.first().text.startsWith(QStringLiteral("Не удалось записать вопрос в банк.")),
                qPrintable(boxes.first().text));
            QCOMPARE(e.memo(1)->toPlainText(), QStringLiteral("Заблокировано"));
            QCOMPARE(e.memo(5)->toPlainText(), QStringLiteral("Заблокировано — D"));
            QVERIFY(e.radio(2)->isChecked());
            QCOMPARE(e.model()->rowCount(), 3); // the record that failed is not left pending
        }
        QCOMPARE(e.stored().size(), 3);
        QCOMPARE(e.write().count(), 0);
        const QList<QuestionRecord> stored = e.stored();
        QCOMPARE(numbersOf(stored), QList<int>({1, 2, 3, 4}));
        QCOMPARE(stored.last().value(Field::Otvet), QStringLiteral("B"));
    }

    // The disk fills up under "Записать": the error box, the entries kept, the bank sound and
    // still readable; once there is room again the same entries are stored, once.
    void fullDiskKeepsEntries()
    {
        SmallFileSystem small(QStringLiteral("256k"));
        if (!small.mounted())
            QSKIP(small.whyNot());
        Editor e(BankFixture::range(1, 3), small.path());
        const QString question = QStringLiteral("Диск полон");
        e.enterQuestion(question, 3);
        QVERIFY(small.fill());

        const MessageBoxes boxes = e.write();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QVERIFY2(
            boxes.first().text.startsWith(QStringLiteral("Не удалось записать вопрос в банк.")) &&
                boxes.first().text.contains(QStringLiteral("Диск заполнен")),
            qPrintable(boxes.first().text));
        QCOMPARE(e.memo(1)->toPlainText(), question);
        for (int n = 2; n <= 5; ++n)
            QCOMPARE(e.memo(n)->toPlainText(),
                     question + QStringLiteral(" — ") + QChar(u'A' + n - 2));
        QVERIFY(e.radio(3)->isChecked());
        QCOMPARE(e.model()->rowCount(), 3);
        QCOMPARE(numbersOf(e.stored()), QList<int>({1, 2, 3}));
        QCOMPARE(BankFixture::integrity(QDir(e.folder).filePath(BankFile::kFileName)),
                 QStringLiteral("ok"));

        QVERIFY(small.release());
        QCOMPARE(e.write().count(), 0);
        const QList<QuestionRecord> stored = e.stored();
        QCOMPARE(numbersOf(stored), QList<int>({1, 2, 3, 4}));
        QCOMPARE(stored.last().value(Field::Vopros), question);
        QCOMPARE(stored.last().value(Field::Otvet), QStringLiteral("C"));
    }

    // No bank in the folder: the error box when the window opens, an empty grid, and every
    // later attempt refused with an error box too; the window stays and nothing is created.
    void bankThatCannotBeOpened()
    {
        QTemporaryDir dir;
        ProgramWindows windows(dir.path());
        bool ended = false;
        connect(&windows, &ProgramWindows::ended, this, [&ended] { ended = true; });
        QuestionEditor &form = windows.questionEditor();
        ActivationSpy opened(&form);
        const MessageBoxes opening = answerMessageBoxes([&windows, &opened] {
            windows.showQuestionEditor();
            QVERIFY(opened.ran()); // the bank opens once the window is on screen
        });
        QCOMPARE(opening.count(), 1);
        QCOMPARE(opening.first().icon, QMessageBox::Critical);
        QVERIFY2(opening.first().text.startsWith(QStringLiteral("Банк вопросов не найден")),
                 qPrintable(opening.first().text));
        QVERIFY(form.isVisible());
        const auto grid = control<QTableView>(&form, "DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 0);

        const MessageBoxes writing = answerMessageBoxes(
            [&form] { QTest::mouseClick(control<QPushButton>(&form, "Button1"), Qt::LeftButton); });
        QCOMPARE(writing.count(), 1);
        QCOMPARE(writing.first().icon, QMessageBox::Critical);
        QVERIFY(form.isVisible());
        QVERIFY(!ended);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // "Закрыть" and the close keystroke end the program; a pending change is dropped.
    void closing_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Закрыть") << true;
        QTest::newRow("close request") << false;
    }

    void closing()
    {
        QFETCH(bool, byButton);

        Editor e;
        e.editCell(0, Field::Vopros, QStringLiteral("Записано при закрытии"));
        // A new row left blank goes, as leaving it would drop it.
        QTest::keyClick(e.grid(), Qt::Key_Insert);
        QCOMPARE(e.model()->rowCount(), 4);
        const MessageBoxes boxes = e.answered([&] {
            if (byButton)
                QTest::mouseClick(e.button(2), Qt::LeftButton);
            else
                e.form->close();
        });
        QCOMPARE(boxes.count(), 0);
        QVERIFY(e.ended);
        QVERIFY(!e.form->isVisible());
        QVERIFY(!e.form->bank().isOpen());
        QCOMPARE(numbersOf(e.stored()), QList<int>({1, 2, 3}));
        QCOMPARE(e.stored().first().value(Field::Vopros), QStringLiteral("Записано при закрытии"));
    }

    // A changed row that cannot be stored is named before the window goes: Cancel keeps the
    // window and the change, OK closes without it.
    void closingWithARowThatCannotBeStored_data()
    {
        QTest::addColumn<bool>("closeAnyway");
        QTest::newRow("OK closes") << true;
        QTest::newRow("Cancel stays") << false;
    }
    void closingWithARowThatCannotBeStored()
    {
        QFETCH(bool, closeAnyway);

        Editor e;
        e.editCell(1, Field::OtvetB, QStringLiteral(" "));
        const MessageBoxes boxes = e.answered([&] { e.form->close(); },
                                              closeAnyway ? QMessageBox::Ok : QMessageBox::Cancel);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.first().text.contains(kNotAllFilled));
        QCOMPARE(e.ended, closeAnyway);
        QCOMPARE(e.form->isVisible(), !closeAnyway);
        if (!closeAnyway)
            QCOMPARE(e.cell(1, Field::OtvetB), QStringLiteral(" "));
        QCOMPARE(e.stored().at(1).value(Field::OtvetB), QStringLiteral("Ответ B на вопрос 2"));
    }

    // The editor makes its controls when first shown; closed before that, it still ends the
    // program and leaves the bank closed.
    void closingBeforeFirstShow()
    {
        QTemporaryDir dir;
        ProgramWindows windows(dir.path());
        QSignalSpy ended(&windows, &ProgramWindows::ended);
        QuestionEditor &form = windows.questionEditor();
        QVERIFY(!control(&form, "DBGrid1"));
        QVERIFY(form.close());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!form.bank().isOpen());
    }

    // A large bank is fetched page by page as the grid scrolls; a question added before the end
    // was reached shows once, after all the others.
    void rowsAreFetchedAsNeeded()
    {
        const int count = 5000;
        Editor e(BankFixture::range(1, count));
        QAbstractItemModel *model = e.model();
        const int firstRows = model->rowCount();
        QVERIFY(firstRows > 0 && firstRows < count);

        e.enterQuestion(QStringLiteral("Добавлен раньше конца"));
        QCOMPARE(e.write().count(), 0);
        QVERIFY(model->canFetchMore({}));
        const int last = model->rowCount() - 1;
        QVERIFY(last < count);
        QCOMPARE(e.cell(last, Field::Nomer), QString::number(count + 1));
        QCOMPARE(e.gridRow(), last);

        QScrollBar *bar = e.grid()->verticalScrollBar();
        for (int i = 0; i < 1000 && model->canFetchMore({}); ++i) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        QVERIFY(!model->canFetchMore({}));
        QCOMPARE(model->rowCount(), count + 1);
        for (int r = 0; r <= count; ++r)
            QCOMPARE(e.cell(r, Field::Nomer), QString::number(r + 1));
        // The cursor stayed on the new record while the rows before it came in.
        QCOMPARE(e.gridRow(), count);
        QCOMPARE(e.form->bank().current().nomer, count + 1);
        QCOMPARE(e.indicator(count), QStringLiteral("▶"));
    }

    // Removing the last row fetched so far: the record after it by number, not fetched yet, takes
    // its place as the current row, and scrolling on shows every other record once.
    void removingTheLastFetchedRow()
    {
        const int count = 450;
        Editor e(BankFixture::range(1, count));
        QAbstractItemModel *model = e.model();
        const int last = model->rowCount() - 1;
        QVERIFY(last > 0 && last < count - 1 && model->canFetchMore({}));
        const int removed = last + 1; // records 1.. are fetched in order

        const QModelIndex index = model->index(last, int(Field::Vopros));
        e.grid()->scrollTo(index);
        QTest::mouseClick(e.grid()->viewport(), Qt::LeftButton, {},
                          e.grid()->visualRect(index).center());
        QCOMPARE(e.form->bank().current().nomer, removed);
        const MessageBoxes boxes =
            e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Delete, Qt::ControlModifier); });
        QCOMPARE(boxes.count(), 1);

        QCOMPARE(e.gridRow(), last);
        QCOMPARE(e.cell(last, Field::Nomer), QString::number(removed + 1));
        QCOMPARE(e.form->bank().current().nomer, removed + 1);
        QCOMPARE(e.indicator(last), QStringLiteral("▶"));

        QScrollBar *bar = e.grid()->verticalScrollBar();
        for (int i = 0; i < 100 && model->canFetchMore({}); ++i) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        QVERIFY(!model->canFetchMore({}));
        QList<int> expected;
        for (int n = 1; n <= count; ++n) {
            if (n != removed)
                expected << n;
        }
        QList<int> shown;
        for (int r = 0; r < model->rowCount(); ++r)
            shown << e.cell(r, Field::Nomer).toInt();
        QCOMPARE(shown, expected);
        QCOMPARE(numbersOf(e.stored()), expected);
    }

    // Another window of the program taking the focus closes the bank; a message box does not.
    void deactivation()
    {
        Editor e;
        QCOMPARE(e.write().first().text, kMarkAnswer);
        QVERIFY(e.form->bank().isOpen());
        QVERIFY(e.form->bank().isNewRecord()); // the box left the pending record alone

        QWidget other;
        showWindow(&other);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!e.form->bank().isOpen());
        QCOMPARE(e.model()->rowCount(), 0);

        e.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.form));
        QVERIFY(e.form->bank().isOpen());
        QCOMPARE(e.model()->rowCount(), 3); // the blank record went with the close
        QCOMPARE(e.stored().size(), 3);
    }
};

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
