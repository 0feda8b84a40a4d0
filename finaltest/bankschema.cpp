#include "bankschema.h"

#include "questionrecord.h"

#include <QStringList>

namespace {

QStringList names(bool withNumber)
{
    QStringList list;
    for (const FieldInfo &field : kFields) {
        if (withNumber || field.size > 0)
            list << QLatin1String(field.name);
    }
    return list;
}

} // namespace

namespace BankSchema {

QString columns()
{
    return names(true).join(QStringLiteral(", "));
}

QString createTable()
{
    // AUTOINCREMENT: a number once given is never given again, not even after a removal.
    QStringList columns;
    for (const FieldInfo &field : kFields) {
        const QString name = QLatin1String(field.name);
        columns << (field.size == 0 ? name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                                    : QStringLiteral("%1 VARCHAR(%2)").arg(name).arg(field.size));
    }
    return QStringLiteral("CREATE TABLE Test (%1)").arg(columns.join(QStringLiteral(", ")));
}

QString insert()
{
    return QStringLiteral("INSERT INTO Test (%1) VALUES (?%2)")
        .arg(columns(), QStringLiteral(", ?").repeated(kFieldCount - 1));
}

QString update()
{
    return QStringLiteral("UPDATE Test SET %1 = ? WHERE Nomer = ?")
        .arg(names(false).join(QStringLiteral(" = ?, ")));
}

} // namespace BankSchema
