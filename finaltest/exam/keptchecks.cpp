/*
 * Keeps each check that waits for the server as a small JSON file in one per-user folder and reads
 * it back for sending. keep() writes a check under its id. of() passes each listed file through
 * fromFile() and parse() and returns those of one bank in time order. The folder is the only
 * state, so kept checks outlive the program until forget() or forgetCheck() deletes them.
 */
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
    QJsonObject object{
        {QStringLiteral("bank"), bank},
        {QStringLiteral("attempt"), check.attempt},
        {QStringLiteral("check"), check.id},
        {QStringLiteral("letters"), QJsonArray::fromStringList(check.letters)},
        {QStringLiteral("group"), check.group},
        {QStringLiteral("computer"), check.computer},
        {QStringLiteral("kept"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    // A missing student is left out, not written as empty text, so that parse() can tell "no
    // student" from an empty name.
    if (check.student)
        object.insert(QStringLiteral("student"), *check.student);
    return object;
}

std::optional<KeptChecks::Kept> fromFile(const QString &path)
{
    QFile file(path);
    // A kept check is an ordinary file of ours: a link, a pipe or a folder under its name is not.
    const QFileInfo info(path);
    // The file is opened last, once it is known to be an ordinary one: opening a pipe could block.
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxFileBytes ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is read, so a file that grew after the size test reaches parse() as
    // 65537 bytes and is refused, not cut short.
    std::optional<KeptChecks::Kept> kept = KeptChecks::parse(file.read(kMaxFileBytes + 1));
    if (kept)
        kept->path = path;
    return kept;
}

} // namespace

namespace KeptChecks {

std::optional<Kept> parse(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    // Bytes that are no JSON object give an empty object here; its empty texts then fail the test
    // below.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const auto text = [&object](const char *key) {
        return object.value(QLatin1String(key)).toString();
    };
    Kept kept;
    kept.bank = text("bank");
    kept.keptAt = text("kept");
    ServerExam::Check &check = kept.check;
    check.attempt = text("attempt");
    check.id = text("check");
    for (const QJsonValue &letter : object.value(QStringLiteral("letters")).toArray())
        check.letters << letter.toString();
    if (object.contains(QStringLiteral("student")))
        check.student = text("student");
    check.group = text("group");
    check.computer = text("computer");
    // The file is named by the id, and the server refuses a check of no letters.
    if (kept.bank.isEmpty() || QUuid::fromString(check.id).isNull() || check.letters.isEmpty())
        return std::nullopt;
    // One spelling for each id: lower case, without braces.
    check.id = QUuid::fromString(check.id).toString(QUuid::WithoutBraces);
    return kept;
}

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
    // Done at each call, so a folder that already existed is also narrowed to its owner; the files
    // hold names and answers.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(QDir(folder()).filePath(check.id + kSuffix));
    if (!file.open(QIODevice::WriteOnly)) {
        throw BankError(what.arg(file.errorString()));
    }
    // A failed write is remembered by QSaveFile and makes commit() fail, so its result is not
    // tested here.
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
    // Times are compared as texts, which works because keep() writes them in UTC at a fixed width:
    // 09:59:59.999Z sorts before 10:00:00.000Z.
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
    // The id must be spelled as it was for keep(), since it forms the file name; a file already
    // gone raises no error.
    QFile::remove(QDir(folder()).filePath(id + kSuffix));
}

} // namespace KeptChecks
