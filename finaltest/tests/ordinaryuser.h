#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

// File modes do not bind root, and the tests often run as root: a check of what an ordinary
// user meets runs its program as the user nobody (65534) instead.
namespace OrdinaryUser {

struct Run
{
    int exitCode = -1; // -1 when the program did not finish in time, or died of a signal
    QByteArray output; // standard output
    QByteArray errors; // standard error
};

// Runs a program as an ordinary user: as nobody when this test runs as root, as this user
// otherwise. Standard input reads the given bytes.
inline Run run(const QString &program, const QStringList &arguments,
               const QByteArray &input = QByteArray(),
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QStringList command = QStringList{program} + arguments;
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            return {-1, QByteArray(), "setpriv missing: cannot drop root rights"};
        command = QStringList{setpriv, QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                  command;
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(command.takeFirst(), command);
    child.write(input);
    child.closeWriteChannel();
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return {-1, child.readAllStandardOutput(), child.readAllStandardError()};
    }
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            child.readAllStandardOutput(), child.readAllStandardError()};
}

} // namespace OrdinaryUser
