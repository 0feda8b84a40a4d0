#include "adminpassword.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPassword = QStringLiteral("Пароль7");

struct ToolRun
{
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// Runs a copy of the tool in a folder of its own, so that it writes its settings there.
ToolRun runTool(const QString &folder, const QByteArray &input)
{
    const QString tool = QDir(folder).filePath(QStringLiteral("set-admin-password"));
    if (!QFile::exists(tool))
        QFile::copy(QStringLiteral(SET_ADMIN_PASSWORD), tool);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {});
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAll()};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAdminPassword : public QObject
{
    Q_OBJECT
private slots:
    void toolStoresOnlyAHashReadableByItsOwner()
    {
        QTemporaryDir dir;
        const ToolRun run = runTool(dir.path(), kPassword.toUtf8() + "\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.output.contains(kPassword.toUtf8()));

        const QString settings = AdminPassword::settingsPath(dir.path());
        const QByteArray content = readFile(settings);
        QVERIFY(content.contains("AdminPassword=\"$argon2id$"));
        for (const QByteArray &trace :
             {kPassword.toUtf8(), kPassword.toUtf8().toHex(), kPassword.toUtf8().toBase64(),
              kPassword.toLocal8Bit(), QByteArray("Пароль")}) {
            QVERIFY(!content.contains(trace));
        }
        QCOMPARE(QFile::permissions(settings),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Written through a temporary file and a rename: nothing else is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList({QStringLiteral("set-admin-password"), QStringLiteral("test.ini")}));
    }

    void checkAcceptsOnlyTheExactPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << kPassword << true;
        QTest::newRow("wrong") << QStringLiteral("Пароль8") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("letter case") << QStringLiteral("пароль7") << false;
        QTest::newRow("trailing space") << kPassword + QLatin1Char(' ') << false;
        QTest::newRow("leading space") << QLatin1Char(' ') + kPassword << false;
    }
    void checkAcceptsOnlyTheExactPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        static QTemporaryDir dir;
        static const bool stored = runTool(dir.path(), kPassword.toUtf8() + "\n").exitCode == 0;
        QVERIFY(stored);
        const QByteArray hash = AdminPassword::load(AdminPassword::settingsPath(dir.path()));
        QCOMPARE(AdminPassword::verify(hash, typed), accepted);
    }

    void unsetPasswordMatchesNothing()
    {
        QTemporaryDir dir;
        const QString settings = AdminPassword::settingsPath(dir.path());
        QVERIFY(AdminPassword::load(settings).isEmpty());
        QVERIFY(!AdminPassword::verify(QByteArray(), QString()));
        QVERIFY(!AdminPassword::verify(QByteArray(), kPassword));

        // A settings file with other keys but no password is the same as none.
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nOther=1\n");
        file.close();
        QVERIFY(AdminPassword::load(settings).isEmpty());
    }

    void changingThePasswordKeepsOtherSettings()
    {
        QTemporaryDir dir;
        const QString settings = AdminPassword::settingsPath(dir.path());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nLanguage=ru\nAdminPassword=\"old\"\n");
        file.close();

        QCOMPARE(runTool(dir.path(), "first\n").exitCode, 0);
        QCOMPARE(runTool(dir.path(), "second\n").exitCode, 0);
        const QByteArray content = readFile(settings);
        QVERIFY(content.contains("Language=ru\n"));
        QCOMPARE(content.count("AdminPassword="), 1);
        const QByteArray hash = AdminPassword::load(settings);
        QVERIFY(AdminPassword::verify(hash, QStringLiteral("second")));
        QVERIFY(!AdminPassword::verify(hash, QStringLiteral("first")));
    }

    void emptyInputChangesNothing()
    {
        QTemporaryDir dir;
        const ToolRun run = runTool(dir.path(), QByteArray());
        QVERIFY(run.exitCode != 0);
        QVERIFY(!QFile::exists(AdminPassword::settingsPath(dir.path())));
    }
};

QTEST_GUILESS_MAIN(TestAdminPassword)
#include "tst_adminpassword.moc"
