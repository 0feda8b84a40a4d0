/*
 * Exercises QuestionBank against real SQLite files in temporary folders: numbering, pending edits,
 * text limits, paging, refused files and concurrent writers. The same program plays three roles,
 * and main() picks one by the first argument: append questions, try to open a bank, or run the
 * tests. The tests start the program again in the first two roles and judge the children by exit
 * code, output and what they left in the file. Banks that the bank class itself would not produce
 * are built directly through QtSql or by overwriting bytes. The tests share no data, since each
 * builds its own folder.
 */
#include "bankfile.h"
#include "questionbank.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// A fresh bank file in a folder of its own.
struct Fixture
{
    // QTemporaryDir deletes the folder when the fixture is destroyed. Tests declare the fixture
    // before the bank because locals go in reverse order: the bank must be gone before its file
    // is.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(BankFile::kFileName); }
    Fixture() { BankFile::create(path()); }
};

// Goes through the same append, set and post steps as an editor would and leaves the new record
// current, which callers rely on when they read current() right after. Question "1" also gets the
// first answer "1 A"; the fields not set here stay as append() left them.
void addQuestion(QuestionBank &bank, const QString &question, const QString &answer = "A")
{
    bank.append();
    bank.setValue(Field::Vopros, question);
    bank.setValue(Field::OtvetA, question + " A");
    bank.setValue(Field::Otvet, answer);
    bank.post();
}

// Gives an empty array when the path cannot be opened, as for a missing file or a directory. Such
// a path compares equal before and after, and folderEntries() then has to show whether something
// was created.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList folderEntries(const QString &folder)
{
    // Hidden entries are listed too, so a leftover with a leading dot would also show up in a
    // comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Appends `count` questions through the bank class; run as a child process of the test.
int appendChild(const QString &folder, int count, const QString &tag)
{
    try {
        QuestionBank bank;
        bank.setLocation(folder);
        bank.open();
        // The tag keeps the texts of the two children apart: "x" with a count of 150 gives x-0 to
        // x-149, so the parent can count distinct texts to find a lost or doubled record.
        for (int i = 0; i < count; ++i)
            addQuestion(bank, QStringLiteral("%1-%2").arg(tag).arg(i));
    } catch (const BankError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

// Opens the bank of a folder; prints the error and exits 0 when the open failed as it should.
int openChild(const QString &folder)
{
    // The exit code is turned round: a refused open is the success here. The message goes to
    // standard output, where openAsOrdinaryUser() reads it, and a bank that does open falls out of
    // the try block and ends with 1.
    try {
        QuestionBank bank;
        bank.setLocation(folder);
        bank.open();
    } catch (const BankError &e) {
        printf("%s\n", qPrintable(e.text()));
        return 0;
    }
    return 1;
}

// A bank file of another program's making: the table Test in that text encoding, Nomer declared
// as given, and one record per number, each with the same values of Vopros to Otvet.
void writeForeignBank(const QString &path, const QString &encoding, const QString &numberType,
                      const QList<qint64> &numbers, const QVariantList &values)
{
    {
        // The inner block ends the life of the database handle and the query before
        // removeDatabase(), which Qt requires; otherwise it warns that the connection is still in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // SQLite fixes the encoding when the first table is created, so this has to run before
        // CREATE TABLE.
        QVERIFY(query.exec(QStringLiteral("PRAGMA encoding = '%1'").arg(encoding)));
        // Nomer takes index 0 with the caller's type, and the loop adds the rest from index 1. The
        // type matters: INTEGER PRIMARY KEY makes Nomer the row id itself, and other declarations
        // may not.
        QStringList columns{QStringLiteral("Nomer ") + numberType};
        for (int i = 1; i < kFieldCount; ++i)
            columns << QStringLiteral("%1 VARCHAR(%2)")
                           .arg(QLatin1String(kFields[size_t(i)].name))
                           .arg(kFields[size_t(i)].size);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE Test (%1)").arg(columns.join(", "))));
        for (const qint64 nomer : numbers) {
            // One placeholder for the number and kFieldCount - 1 for the rest, so `values` must
            // hold exactly kFieldCount - 1 entries in field order.
            QVERIFY(query.prepare(QStringLiteral("INSERT INTO Test VALUES (?%1)")
                                      .arg(QStringLiteral(", ?").repeated(kFieldCount - 1))));
            // SQLite does not enforce the length in VARCHAR(n), so texts far longer than the
            // declared size are stored whole. That is what makes these banks different from the
            // ones the bank class writes.
            query.addBindValue(nomer);
            for (const QVariant &value : values)
                query.addBindValue(value);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

} // namespace

// QTest::qExec() runs the private slots as test cases. A slot with the suffix _data fills the
// table of rows for the slot of the same name, which then runs once per row and reads it with
// QFETCH. Slots keep no state in the class, so they can run alone or in any order.
class TestQuestionBank : public QObject
{
    Q_OBJECT
private slots:
    void numbersRunFromOneAndAreNeverReused()
    {
        Fixture f;
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        QVERIFY(!bank.hasCurrent());
        QCOMPARE(bank.recordCount(), 0);
        for (int i = 1; i <= 5; ++i) {
            addQuestion(bank, QString::number(i));
            QCOMPARE(bank.current().nomer, i); // shown at once, read back after the post
        }
        QCOMPARE(bank.recordCount(), 5);
        bank.first();
        QCOMPARE(bank.current().nomer, 1);
        QCOMPARE(bank.value(Field::Vopros), QStringLiteral("1"));

        // Removing the highest and a middle record leaves gaps; the next number is after the
        // highest ever given, also from another handle and after a reopen.
        bank.remove(5);
        bank.remove(3);
        QCOMPARE(bank.recordCount(), 3);
        // After the removals the numbers are 1, 2 and 4. A number taken from the highest remaining
        // record would be 5; getting 6 after the reopen shows that the file itself remembers the
        // highest number given.
        bank.close();
        bank.open();
        addQuestion(bank, QStringLiteral("6"));
        QCOMPARE(bank.current().nomer, 6);
        // The bank now holds 1, 2, 4 and 6. The range is the lowest and highest number, not a
        // count, and it exists if there are at least as many records as asked for: four succeeds,
        // five does not.
        QCOMPARE(bank.reader().numberRangeOfAtLeast(1).value(),
                 std::make_pair(qint64(1), qint64(6)));
        QVERIFY(bank.reader().record(4).has_value());
        QVERIFY(!bank.reader().record(3).has_value());
        // Ranks start at 0 and skip gaps, so among 1, 2, 4 and 6 rank 2 is number 4.
        QCOMPARE(bank.reader().numberAtRank(2), 4);
        QVERIFY(bank.reader().numberRangeOfAtLeast(4).has_value());
        QVERIFY(!bank.reader().numberRangeOfAtLeast(5).has_value());
    }

    void locateHitAndMiss()
    {
        Fixture f;
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        // mid(i - 1, 1) gives the three records the answers A, B and C, so a locate that landed on
        // the wrong record would show in both fields.
        for (int i = 1; i <= 3; ++i)
            addQuestion(bank, QStringLiteral("Вопрос %1").arg(i),
                        QStringLiteral("ABC").mid(i - 1, 1));
        bank.first();
        QVERIFY(bank.locate(3));
        QCOMPARE(bank.value(Field::Vopros), QStringLiteral("Вопрос 3"));
        QCOMPARE(bank.value(Field::Otvet), QStringLiteral("C"));
        bank.first();
        QVERIFY(!bank.locate(99));
        QCOMPARE(bank.current().nomer, 1); // a miss leaves the record where it was
        // Zero lies below the first number given, so both sides of the range are tried, and
        // neither may move the bank off record 1.
        QVERIFY(!bank.locate(0));
        QCOMPARE(bank.current().nomer, 1);
    }

    void pendingRecordsAreStoredIfChangedAndDroppedIfNot()
    {
        Fixture f;
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        addQuestion(bank, QStringLiteral("one"));

        // Append, then append again with nothing set: the first leaves no trace.
        bank.append();
        // The second append() has to drop the first blank record, and first() the second one, so
        // the count stays at the single posted question.
        bank.append();
        bank.first();
        QCOMPARE(bank.recordCount(), 1);
        QVERIFY(!bank.isPending());

        // A changed new record is stored by a move.
        bank.append();
        bank.setValue(Field::Vopros, QStringLiteral("two"));
        bank.first();
        QCOMPARE(bank.recordCount(), 2);
        QVERIFY(bank.locate(2));
        QCOMPARE(bank.value(Field::Vopros), QStringLiteral("two"));

        // A changed stored record is written back by a move; setting the same text is no change.
        bank.first();
        bank.setValue(Field::Vopros, QStringLiteral("one"));
        QVERIFY(!bank.isPending());
        bank.setValue(Field::OtvetE, QStringLiteral("E"));
        QVERIFY(bank.isPending());
        // Moving to record 2 is what stores the change; the move back then shows that record 1
        // kept it.
        bank.locate(2);
        bank.locate(1);
        QCOMPARE(bank.value(Field::OtvetE), QStringLiteral("E"));

        // Closing drops a pending record, new or changed.
        bank.setValue(Field::OtvetE, QStringLiteral("lost"));
        bank.append();
        bank.setValue(Field::Vopros, QStringLiteral("lost too"));
        bank.close();
        bank.open();
        // The changed OtvetE was stored by append(); the new record was dropped by close().
        QCOMPARE(bank.recordCount(), 2);
        bank.locate(1);
        QCOMPARE(bank.value(Field::OtvetE), QStringLiteral("lost"));
        // The dropped record would have been number 3, so finding it would mean that close() had
        // stored it.
        QVERIFY(!bank.locate(3));

        bank.append();
        bank.setValue(Field::Vopros, QStringLiteral("dropped"));
        bank.close();
        bank.open();
        QCOMPARE(bank.recordCount(), 2);
    }

    void cancelRestoresTheRecordBefore()
    {
        Fixture f;
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        addQuestion(bank, QStringLiteral("one"));
        bank.first();
        bank.setValue(Field::Vopros, QStringLiteral("changed"));
        bank.cancel();
        QCOMPARE(bank.value(Field::Vopros), QStringLiteral("one"));
        bank.append();
        // Cancelling a new record returns to the one shown before append(), here record 1, instead
        // of leaving the bank without a current record.
        bank.cancel();
        QCOMPARE(bank.current().nomer, 1);
        QCOMPARE(bank.recordCount(), 1);
    }

    void textsAreCutToTheFieldSize_data()
    {
        // The size column also chooses the field in the test below: 2 stands for Otvet and
        // anything else for Vopros, so a row with another size needs a change there too.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("stored");
        const QString a250(250, QLatin1Char('a'));
        const QString ya250(250, QChar(0x044F));                     // я
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units
        QTest::newRow("250 latin") << a250 << 200 << a250.left(200);
        QTest::newRow("250 cyrillic") << ya250 << 200 << ya250.left(200);
        QTest::newRow("exactly 200") << a250.left(200) << 200 << a250.left(200);
        // The size counts characters, not UTF-16 units. 199 letters and one emoji are 200
        // characters but 201 units, so a cut at 200 units would leave half a surrogate pair.
        QTest::newRow("emoji at the edge") << QString(199, QLatin1Char('b')) + emoji + emoji << 200
                                           << QString(199, QLatin1Char('b')) + emoji;
        // 201 emoji are cut to 200, which still take 400 units.
        QTest::newRow("200 emoji kept whole") << emoji.repeated(201) << 200 << emoji.repeated(200);
        QTest::newRow("answer of three letters")
            << QStringLiteral("ABC") << 2 << QStringLiteral("AB");
    }
    void textsAreCutToTheFieldSize()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QString, stored);
        Fixture f;
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        bank.append();
        const Field field = size == 2 ? Field::Otvet : Field::Vopros;
        bank.setValue(field, text);
        bank.post();
        bank.close();
        bank.open();
        // The text is read after a reopen and without a move: open() lands on the first record by
        // itself, and the value must come from the file.
        QCOMPARE(bank.value(field), stored);
    }

    void textsRoundTripExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("Функция \"СУММ\" и 'апостроф'");
        // This would end the statement and drop the table if texts were pasted into the SQL
        // instead of being bound.
        QTest::newRow("sql") << QStringLiteral("x'); DROP TABLE Test; --");
        QTest::newRow("semicolons") << QStringLiteral("a;b;;c;");
        QTest::newRow("line breaks") << QStringLiteral("строка 1\nстрока 2\r\n\n");
        QTest::newRow("spaces kept") << QStringLiteral("  с пробелами  ");
        QTest::newRow("outside cp1251") << QString::fromUtf8("€ ≠ ∑ 中文 ё Ё ß \xF0\x9F\x93\x8A");
        // %1 would be replaced if a text went through QString::arg(), and ? or ?1 taken for a
        // placeholder if it became part of a statement.
        QTest::newRow("percent and question mark") << QStringLiteral("100% ? %1 ?1");
    }
    void textsRoundTripExactly()
    {
        QFETCH(QString, text);
        Fixture f;
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        bank.append();
        // Index 0 is the number, and the last field, Otvet, keeps just two characters, so the loop
        // leaves both out. A text added to the rows above must fit the shortest field in between,
        // or it comes back cut.
        for (int i = 1; i < kFieldCount - 1; ++i)
            bank.setValue(Field(i), text);
        bank.post();
        bank.close();
        bank.open();
        for (int i = 1; i < kFieldCount - 1; ++i)
            QCOMPARE(bank.value(Field(i)), text);
        QCOMPARE(bank.recordCount(), 1);
    }

    void fileNameCaseDoesNotMatter()
    {
        QTemporaryDir dir;
        BankFile::create(dir.filePath(QStringLiteral("TEST.DB")));
        QuestionBank bank;
        bank.setLocation(dir.path());
        bank.open();
        addQuestion(bank, QStringLiteral("q"));
        // The one upper-case entry shows that the question went into the existing file and that no
        // second file appeared beside it.
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("TEST.DB")});
    }

    void folderWithSpacesAndCyrillic()
    {
        QTemporaryDir dir;
        // In a URI the characters #, % and ? have a meaning of their own, so a path passed to
        // SQLite as an unescaped URI would name a different file.
        const QString folder = dir.filePath(QStringLiteral("Курс Excel #1 %20?"));
        QVERIFY(QDir().mkpath(folder));
        BankFile::create(QDir(folder).filePath(BankFile::kFileName));
        QuestionBank bank;
        // The trailing slash checks that the file is found whether or not the location ends in
        // one.
        bank.setLocation(folder + QLatin1Char('/'));
        bank.open();
        addQuestion(bank, QStringLiteral("q"));
        QCOMPARE(bank.recordCount(), 1);
    }

    void badFilesAreRefusedAndLeftAlone_data()
    {
        // The kind is matched word for word in makeBadFile() and in the test. An unknown kind
        // would build no file and behave like "missing".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words"); // a part of the message that names the fault
        QTest::newRow("missing") << "missing" << QStringLiteral("не найден");
        QTest::newRow("directory") << "directory" << QStringLiteral("не файл");
        QTest::newRow("text file") << "text" << QStringLiteral("повреждён");
        // SQLite takes a file of zero length for a valid database without tables, so the message
        // says that this is no bank rather than that it is damaged.
        QTest::newRow("empty file") << "empty" << QStringLiteral("не является банком");
        QTest::newRow("truncated") << "truncated" << QStringLiteral("повреждён");
        QTest::newRow("garbage header") << "garbage" << QStringLiteral("повреждён");
        QTest::newRow("no table") << "notable" << QStringLiteral("не является банком");
        QTest::newRow("other fields") << "otherfields" << QStringLiteral("не является банком");
        QTest::newRow("no write permission") << "readonly" << QStringLiteral("Нет прав");
        QTest::newRow("no read permission") << "unreadable" << QStringLiteral("Нет прав");
        QTest::newRow("held by another program")
            << "locked" << QStringLiteral("занят другой программой");
    }
    void badFilesAreRefusedAndLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QTemporaryDir dir;
        const QString path = dir.filePath(BankFile::kFileName);
        makeBadFile(kind, path);
        // Another program that took the bank for itself and keeps it.
        const QString holderName = QStringLiteral("holder");
        // The guard also runs when a check returns early, and before the folder is deleted, since
        // it is declared after it. For the other kinds the connection was never added, and both
        // calls then have nothing to close or remove. The `false` keeps database() from opening
        // it.
        const auto holderGone = qScopeGuard([&] {
            QSqlDatabase::database(holderName, false).close();
            QSqlDatabase::removeDatabase(holderName);
        });
        if (kind == "locked") {
            // The handle ends with this block, but Qt keeps the connection open under its name
            // until the guard removes it.
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            QVERIFY(hold.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            // The transaction is never committed, so the lock lasts until the guard closes the
            // connection.
            QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(hold.exec(QStringLiteral("SELECT count(*) FROM Test")));
        }
        // Taken after the holder has its lock, so that files its transaction may have added are in
        // both lists and do not count as left by the failed open.
        const QStringList entriesBefore = folderEntries(dir.path());
        const QByteArray before = fileHash(path);

        QString message;
        if (kind == "readonly" || kind == "unreadable") {
            message = openAsOrdinaryUser(dir.path());
        } else {
            QuestionBank bank;
            // A short timeout, so the locked kind gives up soon instead of holding up the run.
            bank.setBusyTimeout(200);
            bank.setLocation(dir.path());
            try {
                bank.open();
                QFAIL("the bank opened");
            } catch (const BankError &e) {
                message = e.text();
            }
            QVERIFY(!bank.isOpen());
            // A failed open leaves the handle usable, and every later operation fails too.
            QVERIFY_THROWS_EXCEPTION(BankError, bank.first());
        }
        QVERIFY2(message.contains(words), qPrintable(message));
        // The path is not required in the messages for a missing file and for a directory; the
        // other kinds must name the file in the form native to the platform.
        if (kind != "missing" && kind != "directory")
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QCOMPARE(fileHash(path), before);
        QCOMPARE(folderEntries(dir.path()), entriesBefore); // nothing created, no journal left
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void twoProcessesAppendingLoseNothing()
    {
        Fixture f;
        const int perChild = 150;
        QList<QProcess *> children;
        for (const QString &tag : {QStringLiteral("x"), QStringLiteral("y")}) {
            // Both children are started before either is waited for, so that their writes overlap.
            // Waiting inside this loop would run them one after the other and test nothing about
            // sharing.
            auto p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The program starts itself, and main() sends this first argument to appendChild().
            p->start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("append-child"), f.dir.path(), QString::number(perChild), tag});
            children << p;
        }
        for (QProcess *p : children) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        QCOMPARE(bank.recordCount(), 2 * perChild);
        QSet<QString> texts;
        // The limit of 1500 is well above the 300 records expected, so surplus records would be
        // seen too.
        const auto records = bank.reader().recordsAfter(0, 10 * perChild);
        int last = 0;
        for (const QuestionRecord &r : records) {
            QVERIFY(r.nomer > last);
            last = r.nomer;
            texts.insert(r.value(Field::Vopros));
        }
        QCOMPARE(texts.size(), 2 * perChild);
        // 300 strictly rising numbers that start above 0 and end at 300 can only be 1 to 300, so
        // neither a gap nor a number given twice can go unnoticed.
        QCOMPARE(last, 2 * perChild);
    }

    // What the editor reads of a bank that another program filled: texts cut to a limit, read
    // without the rest of them, and everything else as it is.
    void textsAreReadUpToTheLimit_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("numberType");
        QTest::addColumn<QVariantList>("values"); // Vopros .. Otvet
        QTest::addColumn<bool>("cut");            // whether the file lets texts be cut

        const QString key = QStringLiteral("INTEGER PRIMARY KEY");
        // 15 characters repeated 20000 times give 300000, roughly a thousand times the limit of
        // 301 used below.
        const QString longText = QStringLiteral("Длинный текст. ").repeated(20000);
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
        const QVariantList longFirst{longText, "a", "b", "c", "d", "e", "A"};
        QTest::newRow("long question, short texts behind it")
            << "UTF-8" << key << longFirst << true;
        QTest::newRow("long text in every field")
            << "UTF-8" << key << QVariantList(kFieldCount - 1, longText) << true;
        // With a limit of 301 the first text stays whole, the second loses one character, the
        // third stays whole, and the 1000 letters shrink to 301.
        QTest::newRow("at the limit, one past it, one short of it")
            << "UTF-8" << key << QVariantList{QString(301, 'x'),
                                              QString(302, 'y'),
                                              QString(300, 'z'),
                                              QString(1000, QChar(0x0436)),
                                              "",
                                              "e",
                                              "B"}
            << true;
        // In the second text the first emoji is character 301 and takes units 301 and 302, so a
        // cut counted in units would split it.
        QTest::newRow("characters of two units at the cut")
            << "UTF-8" << key << QVariantList{emoji.repeated(400),
                                              QString(300, 'x') + emoji + emoji,
                                              "b",
                                              "c",
                                              "d",
                                              "e",
                                              "C"}
            << true;
        // The expected text is what QVariant::toString() makes of the value: null becomes an empty
        // text, 42 becomes "42", and bytes are read as UTF-8.
        QTest::newRow("nothing, numbers and bytes")
            << "UTF-8" << key
            << QVariantList{QVariant(), 42, 1.5, QByteArray("байты"), QByteArray(2000, 'q'),
                            longText,   "D"}
            << true;
        // Here a Latin letter takes two bytes instead of one, so a reader that works on the stored
        // bytes must go by the encoding of the file.
        QTest::newRow("UTF-16le file") << "UTF-16le" << key << longFirst << true;
        QTest::newRow("UTF-16be file")
            << "UTF-16be" << key
            << QVariantList{emoji.repeated(400), longText, "b", "c", "d", "e", "A"} << true;
        // SQLite does not make a column declared with DESC the row id. The three rows get row ids
        // of their own while Nomer is -7, 5 and 2^40, and for such a file the texts are expected
        // whole.
        QTest::newRow("number that is not the row's own")
            << "UTF-8" << QStringLiteral("INTEGER PRIMARY KEY DESC") << longFirst << false;
    }
    void textsAreReadUpToTheLimit()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, numberType);
        QFETCH(QVariantList, values);
        QFETCH(bool, cut);
        QTemporaryDir dir;
        // A negative number, a small one and one beyond 32 bits. They must stay in ascending
        // order, because page[n] is compared with numbers[n].
        const QList<qint64> numbers{-7, 5, Q_INT64_C(1) << 40};
        writeForeignBank(dir.filePath(BankFile::kFileName), encoding, numberType, numbers, values);
        constexpr int limit = 301;

        QuestionBank whole;
        whole.setLocation(dir.path());
        whole.open();
        QuestionBank limited;
        limited.setLocation(dir.path());
        limited.setTextLimit(limit);
        limited.open();

        // nullopt starts before the lowest number; starting after 0 would leave out -7.
        const QList<QuestionRecord> page = limited.reader().recordsAfter(std::nullopt, 10);
        QCOMPARE(page.size(), numbers.size());
        QVERIFY(limited.locate(numbers.last()));
        for (int n = 0; n < numbers.size(); ++n) {
            // The bank without a limit supplies the reference, which is first checked against the
            // values written and only then cut for the comparison.
            const QuestionRecord full = *whole.reader().record(numbers[n]);
            QCOMPARE(page[n].nomer, numbers[n]);
            for (int i = 1; i < kFieldCount; ++i) {
                const QString text = full.values[size_t(i)];
                QCOMPARE(text, values[i - 1].toString()); // the whole text, as stored
                const QString expected = cut ? cutToCharacters(text, limit) : text;
                QCOMPARE(page[n].values[size_t(i)], expected);
                // current() is compared in the last round alone, because locate() above put the
                // limited bank on the last number.
                if (n == numbers.size() - 1)
                    QCOMPARE(limited.current().values[size_t(i)], expected);
            }
        }
    }

    void changingOneFieldKeepsTheLongTextsOfTheOthers()
    {
        QTemporaryDir dir;
        const QString longText = QString(50000, QChar(0x044F));
        writeForeignBank(dir.filePath(BankFile::kFileName), "UTF-8", "INTEGER PRIMARY KEY", {1},
                         {longText, longText, "b", "c", "d", "e", "A"});
        QuestionBank bank;
        bank.setLocation(dir.path());
        bank.setTextLimit(301);
        bank.open();
        bank.setValue(Field::OtvetB, QStringLiteral("новый ответ"));
        bank.post();

        // record() gives the whole text even though this bank has a limit of 301. Had post()
        // written back the texts as shown, the 50000 letters would now be gone.
        const QuestionRecord stored = *bank.reader().record(1);
        QCOMPARE(stored.value(Field::Vopros), longText);
        QCOMPARE(stored.value(Field::OtvetA), longText);
        QCOMPARE(stored.value(Field::OtvetB), QStringLiteral("новый ответ"));
        // A long text replaced from the window keeps what its field keeps.
        bank.setValue(Field::Vopros, bank.value(Field::Vopros) + QStringLiteral("!"));
        bank.post();
        // The bank showed 301 characters; with the "!" that makes 302, and setting them cuts to
        // the 200 of Vopros, so the mark and the rest of the long text are gone.
        QCOMPARE(bank.reader().record(1)->value(Field::Vopros), longText.left(200));
    }

    void recordsAfterPagesInOrder()
    {
        Fixture f;
        QuestionBank bank;
        bank.setLocation(f.dir.path());
        bank.open();
        for (int i = 1; i <= 7; ++i)
            addQuestion(bank, QString::number(i));
        bank.remove(4);
        // The numbers are 1, 2, 3, 5, 6 and 7. A page continues after a number, not at an offset,
        // so the gap at 4 neither shortens the second page nor makes it repeat a record.
        const auto page1 = bank.reader().recordsAfter(0, 3);
        QCOMPARE(page1.size(), 3);
        QCOMPARE(page1.last().nomer, 3);
        const auto page2 = bank.reader().recordsAfter(page1.last().nomer, 3);
        QCOMPARE(page2.size(), 3);
        QCOMPARE(page2.first().nomer, 5);
        QCOMPARE(page2.last().value(Field::Vopros), QStringLiteral("7"));
        QVERIFY(bank.reader().recordsAfter(7, 3).isEmpty());
    }

private:
    static void makeBadFile(const QString &kind, const QString &path)
    {
        auto write = [&path](const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // The bank is a local of this lambda, so it is gone before the caller cuts, overwrites or
        // locks the file.
        auto realBank = [&path](int questions) {
            BankFile::create(path);
            QuestionBank bank;
            bank.setLocation(QFileInfo(path).path());
            bank.open();
            // The letter runs through the 32 from U+0430 to U+044F. 180 of them stay below the
            // field size of 200 and take 360 bytes, so 300 questions come to at least 108000
            // bytes.
            for (int i = 0; i < questions; ++i)
                addQuestion(bank, QString(180, QChar(0x0430 + i % 32)));
        };
        // A database of someone else's making.
        auto rawDatabase = [&path](const QString &sql) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery query(db);
                QVERIFY(query.exec(sql));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        };
        if (kind == "missing") {
            return;
        } else if (kind == "directory") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "text") {
            write("Nomer;Vopros\n1;Что такое ячейка?\n");
        } else if (kind == "empty") {
            write(QByteArray());
        } else if (kind == "truncated") {
            realBank(300);
            QFile file(path);
            // Half of more than 8192 bytes still contains the SQLite header, so the file begins
            // like a database but lacks its later pages.
            QVERIFY(file.size() > 8192);
            QVERIFY(file.resize(file.size() / 2));
        } else if (kind == "garbage") {
            realBank(3);
            QFile file(path);
            // ReadWrite keeps the contents and starts at position 0, so just the first 64 bytes
            // are overwritten. WriteOnly would have emptied the file.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(64, '\x5a'));
        } else if (kind == "notable") {
            rawDatabase(QStringLiteral("CREATE TABLE Other (x INTEGER);"));
        } else if (kind == "otherfields") {
            // The table name and Nomer are right, so a check that looked no further than these
            // would accept this file.
            rawDatabase(QStringLiteral("CREATE TABLE Test (Nomer INTEGER PRIMARY KEY, "
                                       "Question TEXT, Answer TEXT);"));
        } else if (kind == "locked") {
            // Builds a good bank; the test itself takes the lock afterwards.
            realBank(3);
        } else if (kind == "readonly") {
            realBank(1);
            // The permissions change last, since the bank has to be written first.
            QVERIFY(QFile::setPermissions(path,
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (kind == "unreadable") {
            realBank(1);
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        }
    }

    // File modes do not bind root, so as root the open runs as an ordinary user.
    static QString openAsOrdinaryUser(const QString &folder)
    {
        // Returns the message that the child printed. Trouble in starting it comes back as a text
        // too: it lacks the expected words, so the check in the caller fails and prints it.
        QStringList command{QCoreApplication::applicationFilePath(), QStringLiteral("open-child"),
                            folder};
        if (geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                return QStringLiteral("setpriv missing: cannot drop root rights");
            // The child must reach its program and the folder.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
            command =
                QStringList{setpriv, QStringLiteral("--reuid=65534"),
                            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                command;
        }
        QProcess child;
        // start() takes its arguments by const reference, so it sees the list after takeFirst()
        // has removed the program, whatever the order of evaluation.
        child.start(command.takeFirst(), command);
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return QStringLiteral("the bank opened, or the child failed: ") +
                   QString::fromLocal8Bit(child.readAllStandardError());
        return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    }
};

int main(int argc, char *argv[])
{
    // Needed before anything else, as applicationFilePath() and the loading of the SQL driver
    // depend on it.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // value() gives an empty string when the argument is absent, so a plain start falls through to
    // the tests. The child roles must be checked before qExec(), which would take these words for
    // names of test functions.
    if (args.value(1) == QLatin1String("append-child"))
        return appendChild(args.value(2), args.value(3).toInt(), args.value(4));
    if (args.value(1) == QLatin1String("open-child"))
        return openChild(args.value(2));
    TestQuestionBank test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_questionbank.moc"
