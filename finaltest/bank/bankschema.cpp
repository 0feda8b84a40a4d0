/*
 * Spells the SQL for the table Test out of kFields, so that its definition, the select lists, the
 * inserts and the updates agree on names and order. Nothing is run here; values must be bound to
 * the placeholders in the order of the fields.
 */
#include "bankschema.h"

#include "questionrecord.h"

#include <QStringList>

namespace {

QStringList columnNames()
{
    QStringList list;
    for (const FieldInfo &field : kFields)
        list << QLatin1String(field.name);
    return list;
}

} // namespace

namespace BankSchema {

QString columns()
{
    return columnNames().join(QStringLiteral(", "));
}

QString previewColumns()
{
    // The number stands alone, so text field i has its type in result column 2i - 1 and its value
    // in 2i.
    QStringList list{QLatin1String(kFields[0].name)};
    for (int i = 1; i < kFieldCount; ++i) {
        const QString name = QLatin1String(kFields[size_t(i)].name);
        list << QStringLiteral("typeof(%1)").arg(name)
             << QStringLiteral("CASE WHEN typeof(%1) IN ('text', 'blob') THEN NULL ELSE %1 END")
                    .arg(name);
    }
    return list.join(QStringLiteral(", "));
}

QString createTable()
{
    // AUTOINCREMENT: a number once given is never given again, not even after a removal.
    QStringList columns;
    for (const FieldInfo &field : kFields) {
        const QString name = QLatin1String(field.name);
        // Size 0 marks the key; SQLite does not enforce the length given to the others.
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

QString insertReturningNumber()
{
    QStringList names = columnNames();
    // Dropped by position, so the number must stay first in kFields.
    names.removeFirst();
    return QStringLiteral("INSERT INTO Test (%1) VALUES (?%2) RETURNING Nomer")
        .arg(names.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(kFieldCount - 2));
}

QString update(const QList<Field> &fields)
{
    // Needs at least one field, as SET with nothing after it is no valid SQL.
    QStringList sets;
    for (const Field field : fields)
        sets << QLatin1String(fieldInfo(field).name) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE Test SET %1 WHERE Nomer = ?")
        .arg(sets.join(QStringLiteral(", ")));
}

} // namespace BankSchema
