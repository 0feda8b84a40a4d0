#include "keptchecks.h"

#include "bankerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

// A kept check is a few hundred bytes; anything much larger is no kept check.
constexpr qint64 kMaxFileBytes = 64 * 1024;

const QString kSuffix = QStringLiteral(".json");

QJsonObject toJson(const QString &bank, const ServerExam::Check &check)
{
    QJsonObject object{{QStringLiteral("bank"), bank},
                       {QStringLiteral("attempt"), check.attempt},
                       {QStringLiteral("check"), check.id},
                       {QStringLiteral("letters"), QJsonArray::fromStringList(check.letters)},
                       {QStringLiteral("group"), check.group},
                       {QStringLiteral("computer"), check.computer},
                       {QStringLiteral("kept"), QDateTime::currentDateTimeUtc().toString(
                                                    Qt::ISODateWithMs)}};
    if (check.student)
        object.insert(QStringLiteral("student"), *check.student);
    return object;
}

std::optional<KeptChecks::Kept> fromFile(const QString &path)
{
    QFile file(path);
    // A kept check is an ordinary file of ours: a link, a pipe or a folder under its name is not.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxFileBytes ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.read(kMaxFileBytes)).object();
    KeptChecks::Kept kept;
    kept.path = path;
    kept.bank = object.value(QStringLiteral("bank")).toString();
    kept.keptAt = object.value(QStringLiteral("kept")).toString();
    ServerExam::Check &check = kept.check;
    check.attempt = object.value(QStringLiteral("attempt")).toString();
    check.id = object.value(QStringLiteral("check")).toString();
    for (const QJsonValue &letter : object.value(QStringLiteral("letters")).toArray())
        check.letters << letter.toString();
    if (object.contains(QStringLiteral("student")))
        check.student = object.value(QStringLiteral("student")).toString();
    check.group = object.value(QStringLiteral("group")).toString();
    check.computer = object.value(QStringLiteral("computer")).toString();
    if (kept.bank.isEmpty() || QUuid::fromString(check.id).isNull() || check.letters.isEmpty())
        return std::nullopt;
    return kept;
}

} // namespace

namespace KeptChecks {

QString folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("excel-course/kept-checks"));
}

void keep(const QString &bank, const ServerExam::Check &check)
{
    const QString what = QStringLiteral("Ответы не удалось сохранить на этом компьютере (%1).");
    if (!QDir().mkpath(folder()))
        throw BankError(what.arg(QStringLiteral("не создать папку %1").arg(folder())));
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(QDir(folder()).filePath(check.id + kSuffix));
    if (!file.open(QIODevice::WriteOnly)) {
        throw BankError(what.arg(file.errorString()));
    }
    file.write(QJsonDocument(toJson(bank, check)).toJson(QJsonDocument::Compact));
    // Written whole and flushed to the disk, or not at all.
    if (!file.commit())
        throw BankError(what.arg(file.errorString()));
}

QList<Kept> of(const QString &bank)
{
    QList<Kept> found;
    const QDir dir(folder());
    for (const QString &name : dir.entryList({QLatin1Char('*') + kSuffix}, QDir::Files)) {
        std::optional<Kept> kept = fromFile(dir.filePath(name));
        if (kept && kept->bank == bank)
            found << *kept;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Kept &a, const Kept &b) { return a.keptAt < b.keptAt; });
    return found;
}

void forget(const Kept &kept)
{
    QFile::remove(kept.path);
}

void forgetCheck(const QString &id)
{
    QFile::remove(QDir(folder()).filePath(id + kSuffix));
}

} // namespace KeptChecks
