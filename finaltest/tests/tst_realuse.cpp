// The test program as a school uses it: a course installed read-only for students, banks
// written by other tools (numbers of any size, odd keys), two teachers editing at once, a
// teacher editing while a student sits the test, and a student looking for the key.
#include "activationspy.h"
#include "bankfixture.h"
#include "editorfixture.h"
#include "ordinaryuser.h"
#include "programwindows.h"
#include "windowtest.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <unistd.h>

using namespace WindowTest;
using namespace EditorFixture;

namespace {

const QString kUserOk = QStringLiteral("Button2");

// Starts the test program's windows over a folder as the student does and says what came of
// it: "drawn" for an attempt with twenty questions, else the text of the first box.
QString enterAsStudent(const QString &folder)
{
    ProgramWindows windows(folder);
    showWindow(&windows.accessWindow());
    ActivationSpy started(&windows.testingWindow());
    const MessageBoxes boxes = answerMessageBoxes([&windows, &started] {
        control<QPushButton>(&windows.accessWindow(), kUserOk)->click();
        // Run outside a test function: what came of it is told by the caller's output.
        started.ran();
    });
    if (boxes.count() > 0)
        return boxes.first().text;
    return windows.testingWindow().attempt().isDrawn() ? QStringLiteral("drawn")
                                                       : QStringLiteral("nothing happened");
}

// The editor shown over a folder; the first box's text, or "open" when the bank opened.
QString openEditor(const QString &folder)
{
    ProgramWindows windows(folder);
    ActivationSpy opened(&windows.questionEditor());
    const MessageBoxes boxes = answerMessageBoxes([&windows, &opened] {
        windows.showQuestionEditor();
        opened.ran();
    });
    if (boxes.count() > 0)
        return boxes.first().text;
    return windows.questionEditor().bank().isOpen() ? QStringLiteral("open")
                                                    : QStringLiteral("closed");
}

// Runs this test program again as an ordinary user (file modes do not bind root) to do one of
// the above; returns what it printed.
QString asOrdinaryUser(const QString &what, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
    const OrdinaryUser::Run run =
        OrdinaryUser::run(QCoreApplication::applicationFilePath(), {what, folder}, {}, environment);
    if (run.exitCode == -1)
        return QStringLiteral("the child did not finish: ") + QString::fromUtf8(run.errors);
    return QString::fromUtf8(run.output).trimmed();
}

void setMode(const QString &path, QFile::Permissions permissions)
{
    QVERIFY(QFile::setPermissions(path, permissions));
}

const QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kReadOnlyFolder =
    kReadOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
const QFile::Permissions kOpenFolder = kReadOnlyFolder | QFile::WriteOwner;

void execOn(const QString &path, const QString &sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// Records with exactly the given numbers, as another tool may write them: any number SQLite
// takes, zero and below included.
void writeRaw(const QString &folder, const QList<qint64> &numbers)
{
    const QString path = QDir(folder).filePath(QLatin1String(BankFile::kFileName));
    BankFile::create(path);
    for (const qint64 n : numbers)
        execOn(path, QStringLiteral("INSERT INTO Test VALUES (%1, 'Вопрос %1', 'a', 'b', 'c', "
                                    "'d', '', 'A')")
                         .arg(n));
}

} // namespace

class TestRealUse : public QObject
{
    Q_OBJECT
private slots:
    // A bank the student's account may only read serves a normal attempt; the editor says it
    // needs more.
    void readOnlyInstalls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("student"); // "drawn" or a part of the box's text
        QTest::addColumn<QString>("editor");  // "open" or a part of the box's text
        QTest::newRow("file 0444") << "file"
                                   << "drawn"
                                   << "Нет прав на чтение и запись";
        QTest::newRow("folder 0555") << "folder"
                                     << "drawn"
                                     << "Нет прав на запись в папку";
        QTest::newRow("WAL, folder 0555") << "wal"
                                          << "WAL"
                                          << "Нет прав на запись в папку";
        QTest::newRow("WAL, folder open") << "wal open"
                                          << "drawn"
                                          << "open";
    }
    void readOnlyInstalls()
    {
        QFETCH(QString, kind);
        QFETCH(QString, student);
        QFETCH(QString, editor);

        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("test"));
        QVERIFY(BankFixture::write(folder, BankFixture::range(1, 25)));
        const QString bank = QDir(folder).filePath(BankFile::kFileName);
        if (kind.startsWith(QLatin1String("wal")))
            execOn(bank, QStringLiteral("PRAGMA journal_mode=WAL"));
        setMode(dir.path(), kReadOnlyFolder);
        // Only the file's mode or the folder's keeps the ordinary user from writing.
        setMode(bank, kind == QLatin1String("file")
                          ? kReadOnly
                          : kReadOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
        setMode(folder, kind == QLatin1String("file") || kind == QLatin1String("wal open")
                            ? kOpenFolder | QFile::WriteGroup | QFile::WriteOther
                            : kReadOnlyFolder);
        const QByteArray before = [&bank] {
            QFile file(bank);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        const QString seenByStudent = asOrdinaryUser(QStringLiteral("student"), folder);
        QVERIFY2(seenByStudent == student || seenByStudent.contains(student),
                 qPrintable(seenByStudent));
        const QString seenByEditor = asOrdinaryUser(QStringLiteral("editor"), folder);
        QVERIFY2(seenByEditor == editor || seenByEditor.contains(editor), qPrintable(seenByEditor));

        QFile file(bank);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        setMode(folder, kOpenFolder);
        setMode(dir.path(), kOpenFolder);
    }

    // Numbers above 2^31, below zero and zero itself: the draw takes twenty different ones, the
    // grid shows each as it is, and an edit or removal touches that record and no other.
    void numbersOfAnySize_data()
    {
        QTest::addColumn<QList<qint64>>("numbers");
        QList<qint64> high;
        for (int i = 0; i < 25; ++i)
            high << (qint64(1) << 40) + 2 + i * 3;
        QList<qint64> mixed{-7, -1, 0, 1, 5, 2147483647, 2147483648LL, 4294967296LL + 3};
        for (int i = 0; i < 15; ++i)
            mixed << (qint64(1) << 40) + 2 + i;
        QTest::newRow("all above 2^31") << high;
        QTest::newRow("negative, zero and above 2^31") << mixed;
    }
    void numbersOfAnySize()
    {
        QFETCH(QList<qint64>, numbers);
        QTemporaryDir dir;
        writeRaw(dir.path(), numbers);

        {
            ProgramWindows windows(dir.path());
            showWindow(&windows.accessWindow());
            control<QPushButton>(&windows.accessWindow(), kUserOk)->click();
            const Attempt &attempt = windows.testingWindow().attempt();
            QTRY_VERIFY(attempt.isDrawn());
            QSet<qint64> drawn;
            for (int k = 1; k <= Attempt::kSize; ++k) {
                QVERIFY(numbers.contains(attempt.number(k)));
                drawn << attempt.number(k);
                control<QPushButton>(&windows.testingWindow(), QStringLiteral("Button%1").arg(k))
                    ->click();
                QCOMPARE(textOf(&windows.testingWindow(), QStringLiteral("DBEdit1")),
                         QStringLiteral("Вопрос %1").arg(attempt.number(k)));
            }
            QCOMPARE(drawn.size(), Attempt::kSize);
        }

        Editor e({}, dir.path());
        QCOMPARE(e.model()->rowCount(), numbers.size());
        for (int r = 0; r < numbers.size(); ++r)
            QCOMPARE(e.cell(r, Field::Nomer), QString::number(numbers[r]));
        const int last = int(numbers.size()) - 1;
        e.editCell(last, Field::Vopros, QStringLiteral("Исправлен"));
        QTest::keyClick(e.grid(), Qt::Key_Up);
        const QList<QuestionRecord> stored = e.stored();
        QCOMPARE(stored.size(), numbers.size());
        for (int r = 0; r < last; ++r)
            QCOMPARE(stored[r].value(Field::Vopros), QStringLiteral("Вопрос %1").arg(numbers[r]));
        QCOMPARE(stored[last].nomer, numbers[last]);
        QCOMPARE(stored[last].value(Field::Vopros), QStringLiteral("Исправлен"));

        e.grid()->setCurrentIndex(e.model()->index(0, int(Field::Vopros)));
        e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Delete, Qt::ControlModifier); });
        QList<qint64> left;
        for (const QuestionRecord &r : e.stored())
            left << r.nomer;
        QCOMPARE(left, numbers.mid(1));
    }

    // The right answer typed in the grid: a letter of A to D in either case, or its Cyrillic
    // look-alike, is kept as the Latin capital; anything else is refused and not stored.
    void answerLetterInTheGrid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("Latin capital") << "D"
                                       << "D";
        QTest::newRow("Latin small") << "b"
                                     << "B";
        QTest::newRow("Cyrillic capital А") << QStringLiteral("А") << "A";
        QTest::newRow("Cyrillic small в") << QStringLiteral("в") << "B";
        QTest::newRow("Cyrillic capital С") << QStringLiteral("С") << "C";
        QTest::newRow("another letter") << "E"
                                        << "";
        QTest::newRow("two letters") << "AB"
                                     << "";
        QTest::newRow("Cyrillic Д") << QStringLiteral("Д") << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void answerLetterInTheGrid()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Editor e;
        const MessageBoxes boxes = e.answered([&e, &typed] { e.editCell(1, Field::Otvet, typed); });
        QTest::keyClick(e.grid(), Qt::Key_Up);
        const QString before = BankFixture::answerOf(2);
        if (stored.isEmpty()) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.first().text, kAnswerLetterOnly);
            QCOMPARE(e.stored().at(1).value(Field::Otvet), before);
        } else {
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(e.cell(1, Field::Otvet), stored);
            QCOMPARE(e.stored().at(1).value(Field::Otvet), stored);
        }
    }

    // A new row with only its question typed is refused as "Записать" would refuse it.
    void halfTypedNewRowIsRefused()
    {
        Editor e;
        e.grid()->setFocus();
        QTest::keyClick(e.grid(), Qt::Key_Insert);
        e.editCell(3, Field::Vopros, QStringLiteral("Только вопрос"));
        const MessageBoxes boxes = e.answered([&e] { QTest::keyClick(e.grid(), Qt::Key_Up); });
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().text, kNotAllFilled);
        QCOMPARE(e.stored().size(), 3);
        QCOMPARE(e.gridRow(), 3); // the row stays, to be finished or taken back with Esc
        QTest::keyClick(e.grid(), Qt::Key_Escape);
        QCOMPARE(e.model()->rowCount(), 3);
    }

    // Two teachers change one record, each a field of their own: neither change is lost. B is
    // this editor; A, another teacher's program, stores after B has read the record.
    void twoEditorsOneRecord()
    {
        Editor b;
        QTest::keyClick(b.grid(), Qt::Key_Down); // B reads №2
        QCOMPARE(b.form->bank().current().nomer, 2);

        QuestionBank a;
        a.setLocation(b.folder);
        a.open();
        QVERIFY(a.locate(2));
        a.setValue(Field::Vopros, QStringLiteral("Вопрос от A"));
        a.post();
        a.close();

        b.editCell(1, Field::OtvetA, QStringLiteral("Ответ от B"));
        QTest::keyClick(b.grid(), Qt::Key_Up); // B stores №2 from its older copy
        const QuestionRecord record = b.stored().at(1);
        QCOMPARE(record.value(Field::Vopros), QStringLiteral("Вопрос от A"));
        QCOMPARE(record.value(Field::OtvetA), QStringLiteral("Ответ от B"));
        QCOMPARE(b.cell(1, Field::Vopros), QStringLiteral("Вопрос от A")); // B sees it now
    }

    // The teacher removes and changes questions while a student sits the test: the attempt
    // keeps the questions it drew, and grades against their keys.
    void bankChangedDuringAnAttempt()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 20)));
        ProgramWindows windows(dir.path());
        showWindow(&windows.accessWindow());
        control<QPushButton>(&windows.accessWindow(), kUserOk)->click();
        TestingWindow &testing = windows.testingWindow();
        QTRY_VERIFY(testing.attempt().isDrawn());

        const qint64 removed = testing.attempt().number(10);
        const qint64 changed = testing.attempt().number(11);
        QuestionBank teacher;
        teacher.setLocation(dir.path());
        teacher.open();
        teacher.remove(removed);
        QVERIFY(teacher.locate(changed));
        teacher.setValue(Field::Vopros, QStringLiteral("Другой вопрос"));
        teacher.setValue(Field::Otvet, QStringLiteral("D"));
        teacher.post();
        teacher.close();

        const auto button = [&testing](int k) {
            return control<QPushButton>(&testing, QStringLiteral("Button%1").arg(k));
        };
        for (int k : {10, 11}) {
            button(k)->click();
            QCOMPARE(textOf(&testing, QStringLiteral("DBEdit1")),
                     QStringLiteral("Вопрос %1").arg(testing.attempt().number(k)));
        }
        QCOMPARE(testing.attempt().number(10), removed);

        // Every question answered right by its drawn key gives 20, the removed one included.
        for (int k = 1; k <= Attempt::kSize; ++k) {
            button(k)->click();
            const int option = int(BankFixture::kLetters.indexOf(
                BankFixture::answerOf(int(testing.attempt().number(k)))));
            QTest::mouseClick(
                control<QRadioButton>(&testing, QStringLiteral("RadioButton%1").arg(option + 1)),
                Qt::LeftButton);
        }
        const MessageBoxes result = answerMessageBoxes(
            [&testing] { control<QPushButton>(&testing, QStringLiteral("Button21"))->click(); });
        QCOMPARE(result.count(), 1);
        QVERIFY2(result.first().text.startsWith(QStringLiteral("20 ")),
                 qPrintable(result.first().text));
    }

    // The hidden key edit gives the student nothing: no menu, no selection, no copy, no focus,
    // and no text on the accessibility bus.
    void answerKeyOutOfReach()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 20)));
        ProgramWindows windows(dir.path());
        showWindow(&windows.accessWindow());
        control<QPushButton>(&windows.accessWindow(), kUserOk)->click();
        TestingWindow &testing = windows.testingWindow();
        QTRY_VERIFY(testing.attempt().isDrawn());
        const QString key = testing.attempt().key(1);
        QVERIFY(!key.isEmpty());

        QLineEdit *keyEdit = control<QLineEdit>(&testing, QStringLiteral("DBEdit7"));
        QCOMPARE(keyEdit->geometry(), QRect(-24, 0, 25, 21));
        QCOMPARE(keyEdit->focusPolicy(), Qt::NoFocus);
        QCOMPARE(keyEdit->contextMenuPolicy(), Qt::NoContextMenu);

        // A right-click on the window's left strip, where the edit's last column shows.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(0, 10),
                               keyEdit->mapToGlobal(QPoint(0, 10)));
        QApplication::sendEvent(keyEdit, &menu);
        QTest::mouseClick(&testing, Qt::RightButton, {}, QPoint(0, 10));
        QVERIFY(!QApplication::activePopupWidget());

        // The mouse passes through it: a double click on the strip selects nothing.
        QTest::mouseDClick(&testing, Qt::LeftButton, {}, QPoint(0, 10));
        QVERIFY(!keyEdit->hasSelectedText());
        QVERIFY(QApplication::focusWidget() != keyEdit);
        // And whatever selects it, nothing of it can be copied.
        QApplication::clipboard()->setText(QStringLiteral("пусто"));
        keyEdit->selectAll();
        keyEdit->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("пусто"));

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(keyEdit);
        QVERIFY(accessible);
        for (const QAccessible::Text kind :
             {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
            QVERIFY2(!accessible->text(kind).contains(key), qPrintable(accessible->text(kind)));
        }
        if (QAccessibleTextInterface *text = accessible->textInterface())
            QVERIFY(!text->text(0, text->characterCount()).contains(key));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("student")) {
        printf("%s\n", qPrintable(enterAsStudent(args.value(2))));
        return 0;
    }
    if (args.value(1) == QLatin1String("editor")) {
        printf("%s\n", qPrintable(openEditor(args.value(2))));
        return 0;
    }
    TestRealUse test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realuse.moc"
