#pragma once

#include "questionrecord.h"

#include <QList>
#include <QString>

// The table Test and the statements on it, all spelled from the field table.
namespace BankSchema {

// "Nomer, Vopros, …, Otvet", in field order.
QString columns();
QString createTable();
// Inserts all fields, the number first; a null number lets the table give the next one.
QString insert();
// Sets the given fields (never the number) of the record whose number is bound last.
QString update(const QList<Field> &fields);

} // namespace BankSchema
