#include "textpreview.h"

#include "bankerror.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringDecoder>
#include <QVariant>

#include <sqlite3.h>

namespace {

[[noreturn]] void failRead(sqlite3 *db)
{
    throw BankError(QStringLiteral("Не удалось прочитать вопрос из банка.\n%1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

// The driver hands out its SQLite handle; Debian's driver and this program share one SQLite
// library.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The first column of the one row a statement gives, or an empty array.
QByteArray firstValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

} // namespace

bool TextPreview::canRead(const QSqlDatabase &db)
{
    // An INTEGER PRIMARY KEY is the row's own number unless SQLite had to make an index for it
    // (a key declared DESC, a table WITHOUT ROWID); then a row is not found by its Nomer.
    sqlite3 *handle = handleOf(db);
    return handle &&
           firstValue(handle, "SELECT NOT EXISTS (SELECT 1 FROM pragma_index_list('Test') "
                              "WHERE origin = 'pk')") == "1";
}

TextPreview::TextPreview(const QSqlDatabase &db) : m_db(handleOf(db))
{
    const QByteArray encoding = firstValue(m_db, "PRAGMA encoding");
    m_utf8 = encoding == "UTF-8";
    m_bigEndian = encoding == "UTF-16be";
}

TextPreview::~TextPreview()
{
    for (sqlite3_blob *blob : m_blobs)
        sqlite3_blob_close(blob);
}

QString TextPreview::read(qint64 nomer, Field field, Kind kind, int characters)
{
    sqlite3_blob *&blob = m_blobs[size_t(field)];
    const int rc =
        blob ? sqlite3_blob_reopen(blob, nomer)
             : sqlite3_blob_open(m_db, "main", "Test", fieldInfo(field).name, nomer, 0, &blob);
    if (rc != SQLITE_OK) {
        // A handle that failed to move is good for nothing more.
        sqlite3_blob_close(blob);
        blob = nullptr;
        failRead(m_db);
    }
    // A character takes at most four bytes in UTF-8 and in UTF-16 alike; a character cut in two
    // at the end lies past the ones kept.
    const int size = std::min(sqlite3_blob_bytes(blob), characters * 4);
    QByteArray bytes(size, Qt::Uninitialized);
    if (size > 0 && sqlite3_blob_read(blob, bytes.data(), size, 0) != SQLITE_OK)
        failRead(m_db);
    const QString text = m_utf8 || kind == Kind::Bytes
                             ? QString::fromUtf8(bytes)
                             : QStringDecoder(m_bigEndian ? QStringConverter::Utf16BE
                                                          : QStringConverter::Utf16LE)(bytes);
    return cutToCharacters(text, characters);
}
