#include "adminpassword.h"
#include "hostilesettings.h"
#include "ordinaryuser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("Пароль7");

struct ToolRun
{
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// The tool copied into a folder, so that it writes its settings there.
QString toolIn(const QString &folder)
{
    const QString tool = QDir(folder).filePath(QStringLiteral("set-admin-password"));
    if (!QFile::exists(tool))
        QFile::copy(QStringLiteral(SET_ADMIN_PASSWORD), tool);
    return tool;
}

// Runs a copy of the tool in a folder of its own, its standard input reading the given bytes,
// or the file given instead.
ToolRun runTool(const QString &folder, const QByteArray &input,
                const QString &inputFile = QString())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    process.start(toolIn(folder), {});
    if (inputFile.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    return {process.exitCode(), process.readAll()};
}

struct TerminalRun
{
    int status = -1;   // as waitpid() gives it
    QByteArray output; // all the terminal showed
    bool echoesAfter = false;
};

// Runs the tool in a folder on a terminal of its own, answering its prompts in turn; an answer
// may be Ctrl+C. Says whether the terminal echoes what is typed once the tool has ended.
TerminalRun runOnTerminal(const QString &folder, const QList<QByteArray> &answers)
{
    const QByteArray tool = QFile::encodeName(toolIn(folder));
    TerminalRun run;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        return run;
    if (pid == 0) {
        execl(tool.constData(), tool.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // The terminal's own end stays open here, so that its settings outlive the tool.
    const int own = ::open(ptsname(terminal), O_RDWR | O_NOCTTY);
    int answered = 0;
    bool ended = false;
    for (int waited = 0; waited < 600 && !ended; ++waited) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, n);
        }
        const int prompts = int(run.output.count("пароль администратора: ") +
                                run.output.count("Повторите пароль: "));
        if (answered < prompts && answered < answers.size()) {
            const QByteArray &answer = answers[answered++];
            if (::write(terminal, answer.constData(), size_t(answer.size())) != answer.size())
                break;
        }
        ended = waitpid(pid, &run.status, WNOHANG) == pid;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &run.status, 0);
    }
    pollfd rest{terminal, POLLIN, 0};
    while (poll(&rest, 1, 50) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.output.append(buffer, n);
    }
    termios settings{};
    run.echoesAfter = own >= 0 && tcgetattr(own, &settings) == 0 && (settings.c_lflag & ECHO);
    if (own >= 0)
        ::close(own);
    ::close(terminal);
    return run;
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
        const QByteArray hash = loaded(AdminPassword::settingsPath(dir.path())).hash;
        QCOMPARE(AdminPassword::verify(hash, typed), accepted);
    }

    void unsetPasswordMatchesNothing()
    {
        QTemporaryDir dir;
        const QString settings = AdminPassword::settingsPath(dir.path());
        QCOMPARE(loaded(settings).hash, QByteArray());
        QCOMPARE(loaded(settings).error, QString());
        QVERIFY(!AdminPassword::verify(QByteArray(), QString()));
        QVERIFY(!AdminPassword::verify(QByteArray(), kPassword));

        // A settings file with other keys but no password is the same as none.
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nOther=1\n");
        file.close();
        QCOMPARE(loaded(settings).hash, QByteArray());
        QCOMPARE(loaded(settings).error, QString());
    }

    void changingThePasswordKeepsOtherSettings()
    {
        QTemporaryDir dir;
        const QString settings = AdminPassword::settingsPath(dir.path());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nLanguage=ru\nAdminPassword=\"\"\n");
        file.close();

        QCOMPARE(runTool(dir.path(), "first\n").exitCode, 0);
        QCOMPARE(runTool(dir.path(), "second\n").exitCode, 0);
        const QByteArray content = readFile(settings);
        QVERIFY(content.contains("Language=ru\n"));
        QCOMPARE(content.count("AdminPassword="), 1);
        const QByteArray hash = loaded(settings).hash;
        QVERIFY(AdminPassword::verify(hash, QStringLiteral("second")));
        QVERIFY(!AdminPassword::verify(hash, QStringLiteral("first")));
    }

    // A lab's settings file that an administrator gave to the teachers (their group may read it,
    // for the bank's addresses): a new password keeps it theirs, and others lose the right to
    // read it, as the hash is not for them.
    void newPasswordKeepsTheFilesOwnersAndGroupRights()
    {
        QTemporaryDir dir;
        const QString settings = AdminPassword::settingsPath(dir.path());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nBank=postgresql://course_reader@lab/course\n");
        file.close();
        QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadUser | QFile::WriteUser |
                                                    QFile::ReadGroup | QFile::ReadOther));
        const bool root = geteuid() == 0;
        if (root)
            QCOMPARE(::chown(QFile::encodeName(settings).constData(), 65534, 65534), 0);

        QCOMPARE(runTool(dir.path(), "first\n").exitCode, 0);
        QCOMPARE(QFile::permissions(settings), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadUser | QFile::WriteUser |
                                                   QFile::ReadGroup);
        const QFileInfo info(settings);
        if (root) {
            QCOMPARE(info.ownerId(), 65534u);
            QCOMPARE(info.groupId(), 65534u);
        }
        QVERIFY(readFile(settings).contains("Bank=postgresql://course_reader@lab/course\n"));
    }

    // What the tool takes as a password, typed or piped: anything else is refused with a
    // message, and no settings file appears.
    void toolInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("inputFile"); // read instead of the bytes
        QTest::addColumn<QString>("words");     // of the refusal; none when the password is set
        const QString tooLong = QStringLiteral("длиннее 1024 символов");
        QTest::newRow("not UTF-8: пароль in CP1251")
            << QByteArray("\xEF\xE0\xF0\xEE\xEB\xFC\n") << QString() << QStringLiteral("UTF-8");
        QTest::newRow("white space only")
            << QByteArray(" \t  \n") << QString() << QStringLiteral("из одних пробелов");
        QTest::newRow("a control character")
            << QByteArray("пар\x07оль\n") << QString() << QStringLiteral("управляющими");
        QTest::newRow("1025 characters") << QByteArray(1025, 'x') + '\n' << QString() << tooLong;
        QTest::newRow("1024 characters, each of four bytes")
            << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(1024).toUtf8() + "\r\n"
            << QString() << QString();
        QTest::newRow("1024 Cyrillic characters without a line end")
            << QString(1024, QChar(0x0436)).toUtf8() << QString() << QString();
        QTest::newRow("endless input") << QByteArray() << QStringLiteral("/dev/zero") << tooLong;
        QTest::newRow("no input") << QByteArray() << QStringLiteral("/dev/null")
                                  << QStringLiteral("Пустой пароль");
        QTest::newRow("an empty line")
            << QByteArray("\nпароль\n") << QString() << QStringLiteral("Пустой пароль");
    }
    void toolInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, inputFile);
        QFETCH(QString, words);
        QTemporaryDir dir;
        const ToolRun run = runTool(dir.path(), input, inputFile);
        const QString settings = AdminPassword::settingsPath(dir.path());
        if (words.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QString typed = QString::fromUtf8(input).trimmed();
            QVERIFY(AdminPassword::verify(loaded(settings).hash, typed));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.output).contains(words), run.output.constData());
        QVERIFY(run.output.contains("Пароль не изменён."));
        QVERIFY(!QFile::exists(settings));
    }

    // A closed standard input is no password.
    void toolWithClosedInput()
    {
        QTemporaryDir dir;
        QProcess shell;
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("exec \"$0\" <&-"), toolIn(dir.path())});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitCode(), 1);
        const QString output = QString::fromUtf8(shell.readAll());
        QVERIFY2(output.contains(QStringLiteral("не прочитать")), qPrintable(output));
        QVERIFY(!QFile::exists(AdminPassword::settingsPath(dir.path())));
    }

    // On a terminal: asked twice, never echoed, and the terminal echoes again afterwards,
    // whether the password was set, refused, or the tool was stopped with Ctrl+C.
    void toolOnATerminal_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<QString>("outcome"); // "set", words of the refusal, or "interrupted"
        const QByteArray password = HostileSettings::kPassword.toUtf8() + '\n';
        QTest::newRow("the same twice")
            << QList<QByteArray>{password, password} << QStringLiteral("set");
        QTest::newRow("mismatched confirmation")
            << QList<QByteArray>{password, QByteArray("другой\n")}
            << QStringLiteral("Пароли не совпадают");
        QTest::newRow("Ctrl+C at the first prompt")
            << QList<QByteArray>{QByteArray("\x03")} << QStringLiteral("interrupted");
        QTest::newRow("Ctrl+C at the second prompt")
            << QList<QByteArray>{password, QByteArray("\x03")} << QStringLiteral("interrupted");
    }
    void toolOnATerminal()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        const TerminalRun run = runOnTerminal(dir.path(), answers);
        const QString settings = AdminPassword::settingsPath(dir.path());
        QVERIFY(run.echoesAfter);
        QVERIFY2(!run.output.contains(HostileSettings::kPassword.toUtf8()), run.output.constData());
        QVERIFY(!run.output.contains("другой"));
        if (outcome == QLatin1String("set")) {
            QVERIFY(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
            QVERIFY(AdminPassword::verify(loaded(settings).hash, HostileSettings::kPassword));
            return;
        }
        if (outcome == QLatin1String("interrupted")) {
            QVERIFY(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT);
        } else {
            QVERIFY(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
            QVERIFY2(QString::fromUtf8(run.output).contains(outcome), run.output.constData());
        }
        QVERIFY(!QFile::exists(settings));
    }

    // A settings file that is no regular file of a few kilobytes is refused, and every file
    // stays as it was; a hash the tool did not make is written over. The tool runs as an
    // ordinary user, whom file modes bind.
    void toolAndHostileSettings_data() { HostileSettings::addRows(); }
    void toolAndHostileSettings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QFETCH(bool, replaceable);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString tool = toolIn(dir.path());
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::WriteOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(outside.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
        HostileSettings::make(kind, dir.path(), outside.path());
        if (QTest::currentTestFailed())
            return;
        const auto before = HostileSettings::snapshot({dir.path(), outside.path()});

        const OrdinaryUser::Run run = OrdinaryUser::run(tool, {}, "Новый пароль 5\n");
        const QString said = QString::fromUtf8(run.errors);
        const QString settings = AdminPassword::settingsPath(dir.path());
        if (replaceable) {
            QCOMPARE(run.exitCode, 0);
            const Loaded stored = loaded(settings);
            QCOMPARE(stored.error, QString());
            QVERIFY(AdminPassword::verify(stored.hash, QStringLiteral("Новый пароль 5")));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(said.contains(words), qPrintable(said));
        QVERIFY2(said.contains(QDir::toNativeSeparators(settings)), qPrintable(said));
        QVERIFY(said.contains(QStringLiteral("Пароль не изменён.")));
        QCOMPARE(HostileSettings::snapshot({dir.path(), outside.path()}), before);
    }
};

QTEST_GUILESS_MAIN(TestAdminPassword)
#include "tst_adminpassword.moc"
