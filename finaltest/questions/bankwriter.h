#pragma once

#include "questionrecord.h"

#include <QString>

#include <functional>

// Makes a new bank file full of records in one transaction, so that a bank of a million
// questions takes seconds instead of hours. For the tests and the benchmarks; the programs add
// records one by one through the bank.
namespace BankWriter {

// Creates Test.db in the folder (making the folder if need be) and writes `count` records,
// recordAt(0) to recordAt(count - 1). A record numbered 0 gets the table's next number. False
// when anything fails.
bool write(const QString &folder, int count, const std::function<QuestionRecord(int)> &recordAt);

} // namespace BankWriter
