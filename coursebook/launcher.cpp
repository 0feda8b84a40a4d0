#include "launcher.h"

#include <QDir>
#include <QProcess>

QString programFile(const QString &programPath)
{
#ifdef Q_OS_WIN
    return programPath + QStringLiteral(".exe");
#else
    return programPath;
#endif
}

bool launchProgram(const QString &programPath)
{
    return QProcess::startDetached(programFile(programPath), {}, QDir::currentPath());
}
