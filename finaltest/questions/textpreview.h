#pragma once

#include "questionrecord.h"

#include <QString>

#include <array>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_blob;

// Reads the start of a stored text without the rest of it, so that a text of megabytes that
// another program wrote costs a window that shows a line of it no more than a line. SQLite's
// incremental reading of a value reads only the pages that hold the start of it; with the file
// mapped into memory (see kMappedBytes), reaching a value that lies behind a long one in the
// same record is a walk through memory instead of a read per page.
class TextPreview
{
public:
    // How much of the file a connection that reads previews maps into memory.
    static constexpr qint64 kMappedBytes = 256 * 1024 * 1024;

    // Whether previews can be read through the connection: one of the QSQLITE driver, to a table
    // Test whose Nomer is the number SQLite finds its rows by.
    static bool canRead(const QSqlDatabase &db);

    // For a connection that canRead(). The previews are read in the transaction of a query on
    // the connection that stays open until the preview is gone: keep it no longer than a read.
    explicit TextPreview(const QSqlDatabase &db);
    ~TextPreview();
    TextPreview(const TextPreview &) = delete;
    TextPreview &operator=(const TextPreview &) = delete;

    // The first `characters` characters of the value in that field of the record of that
    // number: a text in the file's encoding, or bytes taken as UTF-8 (as Qt's driver takes
    // them). Throws BankError when the value cannot be read as such.
    enum class Kind { Text, Bytes };
    QString read(qint64 nomer, Field field, Kind kind, int characters);

private:
    sqlite3 *m_db = nullptr;
    // One handle per field, moved from record to record.
    std::array<sqlite3_blob *, kFieldCount> m_blobs{};
    bool m_utf8 = true;
    bool m_bigEndian = false;
};
