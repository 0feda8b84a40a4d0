#pragma once

#include "questionrecord.h"

#include <QList>
#include <QString>

// The table Test and the statements on it, all spelled from the field table.
namespace BankSchema {

// "Nomer, Vopros, …, Otvet", in field order.
QString columns();
// For reading texts through TextPreview: the number, then for each text field its type and its
// value only when that is no text or bytes (a number or null), so that no long text is read.
QString previewColumns();
QString createTable();
// Inserts all fields, the number first; a null number lets the table give the next one.
QString insert();
// Inserts all fields but the number, which the table gives and the statement returns.
QString insertReturningNumber();
// Sets the given fields (never the number) of the record whose number is bound last.
QString update(const QList<Field> &fields);

} // namespace BankSchema
