#pragma once

#include <QString>

// The table Test and the statements on it, all spelled from the field table.
namespace BankSchema {

// "Nomer, Vopros, …, Otvet", in field order.
QString columns();
QString createTable();
// Inserts all fields, the number first; a null number lets the table give the next one.
QString insert();
// Sets every field but the number of the record whose number is bound last.
QString update();

} // namespace BankSchema
