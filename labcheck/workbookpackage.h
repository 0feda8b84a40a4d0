#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A saved workbook's zip package, unpacked within fixed bounds before any spreadsheet reader sees
// it: a zip bomb, an encrypted part or a package that is no workbook stops here with a message
// in Russian, and what goes on to the reader is a plain stored package of its XML parts only
// (macros, pictures and other binary parts are never unpacked).
class WorkbookPackage
{
public:
    enum class Kind { Xlsx, Ods };

    // The bounds: enough for any lab's workbook many times over.
    static constexpr qint64 kMaxPartSize = 32 * 1024 * 1024;
    static constexpr qint64 kMaxTotalSize = 64 * 1024 * 1024;
    static constexpr int kMaxParts = 4000;

    // Reads the package from the file's bytes; on failure returns false and *error says why.
    bool read(const QByteArray &bytes, QString *error);

    Kind kind() const { return m_kind; }
    bool hasMacros() const { return m_hasMacros; }

    // The defined names that are not plain Latin identifiers, each with the Latin alias it has in
    // the stored package: the formula engine takes only such names.
    struct Alias
    {
        QString name;
        QString alias;
    };
    const QList<Alias> &aliases() const { return m_aliases; }

    // The package again, its parts stored uncompressed, names aliased.
    QByteArray storedZip() const;

private:
    struct Part
    {
        QByteArray name;
        QByteArray data;
    };
    bool inflateAll(const QByteArray &bytes, QString *error);
    void mendXlsx();
    void aliasNames();
    QByteArray *part(const QByteArray &name);

    QList<Part> m_parts;
    QList<Alias> m_aliases;
    Kind m_kind = Kind::Xlsx;
    bool m_hasMacros = false;
};
