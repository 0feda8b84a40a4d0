// The bank under faults and load: writers killed mid-post, many runs at once, a full disk.
#include "attempt.h"
#include "bankfile.h"
#include "bankfixture.h"
#include "questionbank.h"
#include "smallfilesystem.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <map>

#include <signal.h>

namespace {

QuestionBank *openBank(const QString &folder)
{
    auto bank = new QuestionBank;
    bank->setLocation(folder);
    bank->open();
    return bank;
}

// Appends questions "tag-i" for i from `from` on, writing i to the log once its post returned.
int appendLoop(const QString &folder, const QString &tag, int from, int count,
               const QString &logPath)
{
    QFile log(logPath);
    if (!logPath.isEmpty() && !log.open(QIODevice::Append | QIODevice::Unbuffered))
        return 3;
    try {
        std::unique_ptr<QuestionBank> bank(openBank(folder));
        for (int i = from; count < 0 || i < from + count; ++i) {
            bank->append();
            bank->setValue(Field::Vopros, QStringLiteral("%1-%2").arg(tag).arg(i));
            bank->setValue(Field::OtvetA, QString(150, QChar(0x0444)));
            bank->setValue(Field::Otvet, QStringLiteral("A"));
            bank->post();
            if (log.isOpen())
                log.write(QByteArray::number(i) + '\n');
        }
    } catch (const BankError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

// Draws and reads the drawn questions until the stop file appears.
int readLoop(const QString &folder, const QString &stopPath)
{
    try {
        std::unique_ptr<QuestionBank> bank(openBank(folder));
        while (!QFile::exists(stopPath)) {
            Attempt attempt;
            if (!attempt.draw(*bank))
                continue;
            for (int k = 1; k <= Attempt::kSize; ++k) {
                bank->first();
                if (!bank->locate(attempt.number(k)))
                    return 2;
                (void)bank->value(Field::Vopros);
            }
        }
    } catch (const BankError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

QProcess *startChild(QObject *parent, const QStringList &args)
{
    auto p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), args);
    p->waitForStarted();
    return p;
}

} // namespace

class TestBankFaults : public QObject
{
    Q_OBJECT
private slots:
    void killedWritersLoseNothingThatWasPosted()
    {
        QTemporaryDir dir;
        BankFile::create(dir.filePath(BankFile::kFileName));
        const QString logPath = dir.filePath(QStringLiteral("posted.log"));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QByteArray replay = "seed " + QByteArray::number(seed);

        int next = 0;
        for (int round = 0; round < 20; ++round) {
            const qint64 before = QFileInfo(logPath).size();
            QProcess *child =
                startChild(this, {QStringLiteral("append"), dir.path(), QStringLiteral("k"),
                                  QString::number(next), QStringLiteral("-1"), logPath});
            // The kill comes while the child writes: after its first post, however slowly a
            // loaded machine (or a sanitizer) starts it.
            QDeadlineTimer started(30000);
            while (QFileInfo(logPath).size() == before && !started.hasExpired() &&
                   child->state() != QProcess::NotRunning)
                QThread::msleep(2);
            QThread::msleep(30 + random.bounded(150));
            ::kill(pid_t(child->processId()), SIGKILL);
            QVERIFY(child->waitForFinished());
            // Go on after the highest number that might have been stored.
            next += 100000;
        }

        QCOMPARE(BankFixture::integrity(dir.filePath(BankFile::kFileName)), QStringLiteral("ok"));
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> posted = log.readAll().split('\n');

        std::unique_ptr<QuestionBank> bank(openBank(dir.path()));
        std::map<QString, int> seen;
        int lastNomer = 0;
        int lastIndex = -1;
        for (const QuestionRecord &r : bank->reader().recordsAfter(0, 10000000)) {
            const QString text = r.value(Field::Vopros);
            QVERIFY2(++seen[text] == 1, replay.constData());
            // Numbers follow the order in which the questions were posted.
            const int index = text.section(QLatin1Char('-'), 1).toInt();
            QVERIFY2(r.nomer > lastNomer && index > lastIndex, replay.constData());
            lastNomer = r.nomer;
            lastIndex = index;
        }
        int checked = 0;
        for (const QByteArray &line : posted) {
            if (line.isEmpty())
                continue;
            QVERIFY2(seen.count(QStringLiteral("k-") + QString::fromLatin1(line)),
                     replay.constData());
            ++checked;
        }
        QVERIFY2(checked > 20, replay.constData());
    }

    void fourWritersAndTwoReadersAtOnce()
    {
        QTemporaryDir dir;
        BankFile::create(dir.filePath(BankFile::kFileName));
        {
            // Readers need a bank to draw from before the writers fill it.
            std::unique_ptr<QuestionBank> bank(openBank(dir.path()));
            for (int i = 0; i < 20; ++i) {
                bank->append();
                bank->setValue(Field::Vopros, QStringLiteral("seed-%1").arg(i));
                bank->post();
            }
        }
        const QString stop = dir.filePath(QStringLiteral("stop"));
        QList<QProcess *> writers;
        QList<QProcess *> readers;
        for (int r = 0; r < 2; ++r)
            readers << startChild(this, {QStringLiteral("read"), dir.path(), stop});
        for (const char *tag : {"a", "b", "c", "d"})
            writers << startChild(this,
                                  {QStringLiteral("append"), dir.path(), QString::fromLatin1(tag),
                                   QStringLiteral("0"), QStringLiteral("500"), QString()});
        for (QProcess *w : writers) {
            QVERIFY(w->waitForFinished(600000));
            QCOMPARE(w->exitStatus(), QProcess::NormalExit);
            QCOMPARE(w->exitCode(), 0);
        }
        QFile(stop).open(QIODevice::WriteOnly);
        for (QProcess *r : readers) {
            QVERIFY(r->waitForFinished(60000));
            QCOMPARE(r->exitCode(), 0);
        }

        std::unique_ptr<QuestionBank> bank(openBank(dir.path()));
        QCOMPARE(bank->recordCount(), 2020);
        const auto records = bank->reader().recordsAfter(0, 100000);
        QCOMPARE(records.size(), 2020);
        QCOMPARE(records.last().nomer, 2020); // every number given once, none skipped or reused
        QCOMPARE(BankFixture::integrity(dir.filePath(BankFile::kFileName)), QStringLiteral("ok"));
    }

    void fullDiskFailsCleanly()
    {
        SmallFileSystem small(QStringLiteral("256k"));
        if (!small.mounted())
            QSKIP(small.whyNot());
        const QString mountPoint = small.path();

        BankFile::create(QDir(mountPoint).filePath(BankFile::kFileName));
        std::unique_ptr<QuestionBank> bank(openBank(mountPoint));
        int stored = 0;
        QString error;
        for (int i = 0; i < 10000 && error.isEmpty(); ++i) {
            bank->append();
            bank->setValue(Field::Vopros, QStringLiteral("вопрос %1 ").arg(i) + QString(180, 'x'));
            try {
                bank->post();
                ++stored;
            } catch (const BankError &e) {
                error = e.text();
            }
        }
        QVERIFY2(error.contains(QStringLiteral("Не удалось записать")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("Диск заполнен")), qPrintable(error));
        QVERIFY(stored > 100);
        // The failed record is still pending with its values; dropping it leaves the bank whole.
        QVERIFY(bank->isPending());
        bank->cancel();
        bank->close();

        QCOMPARE(BankFixture::integrity(QDir(mountPoint).filePath(BankFile::kFileName)),
                 QStringLiteral("ok"));
        bank.reset(openBank(mountPoint));
        QCOMPARE(bank->recordCount(), stored);
        QVERIFY(bank->locate(stored));
        QCOMPARE(bank->value(Field::Vopros).section(QLatin1Char(' '), 0, 1),
                 QStringLiteral("вопрос %1").arg(stored - 1));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("append"))
        return appendLoop(args.value(2), args.value(3), args.value(4).toInt(),
                          args.value(5).toInt(), args.value(6));
    if (args.value(1) == QLatin1String("read"))
        return readLoop(args.value(2), args.value(3));
    TestBankFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bankfaults.moc"
