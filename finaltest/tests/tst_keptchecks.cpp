// The checks a student's computer keeps for a lab's server: written whole into the user's data
// folder, found again oldest first for their own bank, and whatever else lies in that folder
// under such a name (another program's file, a link, a pipe, a huge or broken file) passed over
// without a crash, a wait or a loss.
#include "bankerror.h"
#include "keptchecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString kBank = QStringLiteral("postgresql://course_reader@lab-server:5432/course");
const QString kId = QStringLiteral("aaedea98-9a3d-4089-b995-c50176fb4b16");

ServerExam::Check aCheck(const QString &id, const QString &letter = QStringLiteral("A"))
{
    ServerExam::Check check;
    check.attempt = QStringLiteral("2ecfa11d-44c5-4994-9a28-0624cb89c04b");
    check.id = id;
    check.letters = QStringList(20, letter);
    check.student = QStringLiteral("Иванова Анна");
    check.group = QStringLiteral("11Б");
    check.computer = QStringLiteral("pc-7");
    return check;
}

QByteArray goodFile(const QString &bank = kBank)
{
    return QStringLiteral("{\"attempt\":\"2ecfa11d-44c5-4994-9a28-0624cb89c04b\",\"bank\":\"%1\","
                          "\"check\":\"%2\",\"kept\":\"2026-12-18T03:04:41.542Z\","
                          "\"letters\":[\"A\",\"B\"]}")
        .arg(bank, kId)
        .toUtf8();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestKeptChecks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_data;

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    }
    void init()
    {
        QDir(KeptChecks::folder()).removeRecursively();
        QVERIFY(QDir().mkpath(KeptChecks::folder()));
    }

    // Kept and found again whole, oldest first, for its own bank only; the folder is the
    // user's alone; forgotten, gone.
    void keptChecksComeBackInTheirOrder()
    {
        KeptChecks::keep(kBank, aCheck(kId, QStringLiteral("B")));
        QTest::qWait(5); // a later time of keeping
        const QString second = QStringLiteral("11111111-2222-3333-4444-555555555555");
        KeptChecks::keep(kBank, aCheck(second, QStringLiteral("C")));
        KeptChecks::keep(QStringLiteral("postgresql://course_reader@other:5432/course"),
                         aCheck(QStringLiteral("99999999-2222-3333-4444-555555555555")));
        const QList<KeptChecks::Kept> kept = KeptChecks::of(kBank);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].check.id, kId);
        QCOMPARE(kept[0].check.letters, QStringList(20, QStringLiteral("B")));
        QCOMPARE(kept[0].check.student, std::optional<QString>(QStringLiteral("Иванова Анна")));
        QCOMPARE(kept[0].check.group, QStringLiteral("11Б"));
        QCOMPARE(kept[0].check.computer, QStringLiteral("pc-7"));
        QCOMPARE(kept[1].check.id, second);
        QCOMPARE(QFileInfo(KeptChecks::folder()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // Without a name (the journal off), it stays without one.
        ServerExam::Check anonymous =
            aCheck(QStringLiteral("77777777-2222-3333-4444-555555555555"));
        anonymous.student.reset();
        KeptChecks::keep(kBank, anonymous);
        QVERIFY(!KeptChecks::of(kBank).last().check.student);

        KeptChecks::forget(kept[0]);
        KeptChecks::forgetCheck(second);
        QCOMPARE(KeptChecks::of(kBank).size(), 1);
    }

    // What else may lie in the folder under a kept check's name: each passed over, or taken
    // when it is a kept check, and every one left where it was.
    void strangeFilesArePassedOver_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a kept check") << goodFile() << true;
        QTest::newRow("another bank's") << goodFile(QStringLiteral("x")) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not JSON") << QByteArray("Проверка\n") << false;
        QTest::newRow("a JSON array") << QByteArray("[1, 2, 3]") << false;
        QTest::newRow("no id") << QByteArray(goodFile()).replace(kId.toUtf8(), "") << false;
        QTest::newRow("an id that is no id")
            << QByteArray(goodFile()).replace(kId.toUtf8(), "../../etc/passwd") << false;
        QTest::newRow("no letters")
            << QByteArray(goodFile()).replace("[\"A\",\"B\"]", "[]") << false;
        QTest::newRow("letters that are no list")
            << QByteArray(goodFile()).replace("[\"A\",\"B\"]", "\"AB\"") << false;
        QTest::newRow("bad UTF-8 in a text")
            << QByteArray(goodFile()).replace("2026-12-18", "\xff\xfe\xc3") << false;
        QTest::newRow("nested 100,000 deep")
            << QByteArray(100000, '[') + QByteArray(100000, ']') << false;
        QTest::newRow("over 64 KB") << goodFile() + QByteArray(70000, ' ') << false;
        QTest::newRow("100 MB") << QByteArray(100 * 1024 * 1024, '{') << false;
    }
    void strangeFilesArePassedOver()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        const QString path = QDir(KeptChecks::folder()).filePath(kId + ".json");
        writeFile(path, bytes);
        const QList<KeptChecks::Kept> kept = KeptChecks::of(kBank);
        QCOMPARE(kept.size(), taken ? 1 : 0);
        QCOMPARE(QFileInfo(path).size(), bytes.size());
    }

    // Entries that are no ordinary file: a link to a kept check elsewhere, a named pipe (which
    // would block a reader until someone writes to it), a folder. None is taken, none waited on.
    void entriesThatAreNoFileArePassedOver()
    {
        QTemporaryDir elsewhere;
        const QString outside = QDir(elsewhere.path()).filePath("kept.json");
        writeFile(outside, goodFile());
        const QDir folder(KeptChecks::folder());
        QVERIFY(QFile::link(outside, folder.filePath("aaaaaaaa-9a3d-4089-b995-c50176fb4b16.json")));
        QCOMPARE(
            mkfifo(qPrintable(folder.filePath("bbbbbbbb-9a3d-4089-b995-c50176fb4b16.json")), 0600),
            0);
        QVERIFY(folder.mkdir("cccccccc-9a3d-4089-b995-c50176fb4b16.json"));
        QCOMPARE(KeptChecks::of(kBank).size(), 0);
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
                 3);
    }

    // A folder that cannot be made: the check is not kept, and the student is told so.
    void keepingThatFailsIsTold()
    {
        QDir(KeptChecks::folder()).removeRecursively();
        writeFile(KeptChecks::folder(), "в дороге файл");
        try {
            KeptChecks::keep(kBank, aCheck(kId));
            QFAIL("kept where there is no folder");
        } catch (const BankError &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Ответы не удалось сохранить")),
                     qPrintable(e.text()));
        }
        QFile::remove(KeptChecks::folder());
    }
};

QTEST_GUILESS_MAIN(TestKeptChecks)
#include "tst_keptchecks.moc"
