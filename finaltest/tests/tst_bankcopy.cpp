// The bank tool: a bank moved from the file to the server and back keeps every question, every
// number and the next number; a copy that cannot be whole leaves nothing behind.
#include "bankcopy.h"
#include "bankfixture.h"
#include "labserver.h"
#include "questionbank.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTest>

namespace {

const QString kDatabase = QStringLiteral("tst_bankcopy");

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BankError &e) {
        return e.text();
    }
    return QString();
}

// The number a new question gets in the bank of that folder (the teacher's settings, if any).
qint64 nextNumber(const QString &folder)
{
    QuestionBank bank;
    bank.setLocation(folder);
    bank.open();
    bank.append();
    bank.setValue(Field::Vopros, QStringLiteral("новый"));
    bank.post();
    return bank.current().nomer;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

BankCopy::Place server(const QString &role)
{
    return BankCopy::Place::of(LabServer::address(role, kDatabase));
}

BankCopy::Place folder(const QString &path)
{
    return BankCopy::Place::of(path);
}

} // namespace

class TestBankCopy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LabServer::setUpTestCase(kDatabase); }

    void init()
    {
        QString error;
        QVERIFY2(LabServer::freshTable(kDatabase, &error), qPrintable(error));
    }

    // File → server → file: the same records, texts of every kind, numbers with gaps, below
    // one and beyond 2^31, and the next number after the highest ever given, removed or not.
    void roundTripKeepsEveryQuestionAndNumber()
    {
        QTemporaryDir original;
        QVERIFY(BankFixture::write(original.path(), {1, 2, 3, 7, 100, 2147483647}));
        QVERIFY(BankFixture::overwrite(original.path(), 2, Field::Vopros,
                                       QStringLiteral("Строка\r\nвторая «в кавычках» 'и' \\ ;")));
        QVERIFY(BankFixture::overwrite(original.path(), 3, Field::OtvetE, QStringLiteral("Е")));
        {
            // The highest number given goes; the next new question still follows it.
            QuestionBank bank;
            bank.setLocation(original.path());
            bank.open();
            bank.append();
            bank.setValue(Field::Vopros, QStringLiteral("удалённый"));
            bank.post();
            QCOMPARE(bank.current().nomer, 2147483648);
            bank.remove(2147483648);
        }
        const QList<QuestionRecord> before = BankFixture::everything(original.path());
        QCOMPARE(before.size(), 6);

        LabServer::BankPlace lab(true, kDatabase); // an empty table and a teacher's test.ini
        QVERIFY2(lab.ready, qPrintable(lab.error));
        const BankCopy::Result up =
            BankCopy::copy(folder(original.path()), server(QStringLiteral("course_writer")));
        QCOMPARE(up.count, 6);
        QCOMPARE(up.nextNumber, 2147483649);
        QVERIFY(!up.nextNumberGuessed);
        QCOMPARE(BankFixture::everything(lab.folder()), before);

        QTemporaryDir back;
        const QString copyFolder = QDir(back.path()).filePath(QStringLiteral("копия банка"));
        const BankCopy::Result down =
            BankCopy::copy(server(QStringLiteral("course_writer")), folder(copyFolder));
        QCOMPARE(down.count, 6);
        QCOMPARE(down.nextNumber, 2147483649);
        QVERIFY(!down.nextNumberGuessed);
        QCOMPARE(BankFixture::everything(copyFolder), before);
        QCOMPARE(BankFixture::integrity(QDir(copyFolder).filePath("Test.db")),
                 QStringLiteral("ok"));

        // All three give the same next number.
        QCOMPARE(nextNumber(original.path()), 2147483649);
        QCOMPARE(nextNumber(lab.folder()), 2147483649);
        QCOMPARE(nextNumber(copyFolder), 2147483649);
    }

    void emptyBankCopiesToAnEmptyOne()
    {
        QTemporaryDir original;
        QVERIFY(BankFixture::write(original.path(), {}));
        const BankCopy::Result result =
            BankCopy::copy(folder(original.path()), server(QStringLiteral("course_writer")));
        QCOMPARE(result.count, 0);
        QCOMPARE(result.nextNumber, 1);
        QTemporaryDir back;
        BankCopy::copy(server(QStringLiteral("course_writer")), folder(back.path()));
        QCOMPARE(BankFixture::everything(back.path()).size(), 0);
        QCOMPARE(nextNumber(back.path()), 1);
    }

    // A copy that cannot be whole is refused before anything stays written.
    void refusedCopiesLeaveEverythingAsItWas()
    {
        QTemporaryDir source;
        QVERIFY(BankFixture::write(source.path(), {1, 2, 3}));

        // Into a file that is there already.
        QTemporaryDir existing;
        QVERIFY(BankFixture::write(existing.path(), {5}));
        const QString existingFile = QDir(existing.path()).filePath("Test.db");
        const QByteArray existingHash = fileHash(existingFile);
        QVERIFY(errorOf([&] {
                    BankCopy::copy(folder(source.path()), folder(existing.path()));
                }).contains(QStringLiteral("уже есть")));
        QCOMPARE(fileHash(existingFile), existingHash);

        // Into a table that holds questions.
        QVERIFY(LabServer::insertNumbered(kDatabase, {40}));
        QVERIFY(errorOf([&] {
                    BankCopy::copy(folder(source.path()), server(QStringLiteral("course_writer")));
                }).contains(QStringLiteral("уже есть вопросы")));
        QVERIFY(LabServer::freshTable(kDatabase));

        // Through the reader's role.
        QVERIFY(errorOf([&] {
                    BankCopy::copy(folder(source.path()), server(QStringLiteral("course_reader")));
                }).contains(QStringLiteral("может лишь пользователь учителя")));

        // A text longer than its field, written by another program: refused with its number,
        // the table left empty and no file made.
        QVERIFY(BankFixture::overwrite(source.path(), 3, Field::OtvetB,
                                       QStringLiteral("ж").repeated(201)));
        const QString message = errorOf([&] {
            BankCopy::copy(folder(source.path()), server(QStringLiteral("course_writer")));
        });
        QVERIFY2(message.contains(QStringLiteral("№ 3")) && message.contains("OtvetB"),
                 qPrintable(message));
        QTemporaryDir teacher;
        QVERIFY(LabServer::writeSettings(teacher.path(), kDatabase, true));
        QCOMPARE(BankFixture::everything(teacher.path()).size(), 0);
        QCOMPARE(nextNumber(teacher.path()), 1);

        QTemporaryDir target;
        const QString newFolder = QDir(target.path()).filePath("bank");
        QVERIFY(errorOf([&] {
                    BankCopy::copy(folder(source.path()), folder(newFolder));
                }).contains(QStringLiteral("№ 3")));
        QVERIFY(!QFile::exists(QDir(newFolder).filePath("Test.db")));
    }

    // The tool itself: its words, its exit codes, and no password taken on the command line.
    void toolTellsWhatItDid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("words");
        QTest::newRow("copy up") << QStringList{"@SOURCE@", "@WRITER@"} << 0
                                 << "Скопировано вопросов: 3";
        QTest::newRow("no arguments") << QStringList{} << 2 << "Использование: bank copy";
        QTest::newRow("unknown command")
            << QStringList{"move", "a", "b"} << 2 << "Использование: bank copy";
        QTest::newRow("password given")
            << QStringList{"@SOURCE@", "@PASSWORD@"} << 1 << "записан пароль";
        QTest::newRow("no source bank") << QStringList{"@EMPTY@", "@WRITER@"} << 1 << "не найден";
        // The keys of a lab's bank leave the server through the teacher's role only.
        QTest::newRow("the reader copies the keys out")
            << QStringList{"@READER@", "@TARGET@"} << 1 << "может лишь пользователь учителя";
    }
    void toolTellsWhatItDid()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, words);
        QTemporaryDir source, empty;
        QVERIFY(BankFixture::write(source.path(), {1, 2, 3}));
        for (QString &argument : arguments) {
            argument.replace("@SOURCE@", source.path());
            argument.replace("@EMPTY@", empty.path());
            argument.replace("@WRITER@", LabServer::address("course_writer", kDatabase));
            argument.replace("@READER@", LabServer::address("course_reader", kDatabase));
            argument.replace("@TARGET@", QDir(empty.path()).filePath("копия"));
            argument.replace("@PASSWORD@",
                             QStringLiteral("postgresql://course_writer:sekret@127.0.0.1:%1/%2")
                                 .arg(LabServer::port())
                                 .arg(kDatabase));
        }
        if (!arguments.isEmpty() && arguments.size() == 2)
            arguments.prepend(QStringLiteral("copy"));
        QProcess tool;
        tool.start(QStringLiteral(BANK_TOOL), arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString output =
            QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        QVERIFY2(output.contains(words), qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("sekret")));
        QVERIFY(!QFile::exists(QDir(empty.path()).filePath("копия/Test.db")));
    }
};

QTEST_GUILESS_MAIN(TestBankCopy)
#include "tst_bankcopy.moc"
