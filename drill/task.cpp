#include "task.h"

namespace {

// Columns A and B of the sheet, rows 1 to 10.
constexpr int kListColumn = 0;
constexpr int kFeeColumn = 1;
constexpr int kFirstRow = 0;
constexpr int kLastRow = 9;
constexpr int kRangeSize = kLastRow - kFirstRow + 1;

} // namespace

QString Task::windowTitle()
{
    return QStringLiteral("Задание(Формат шрифта)");
}

QString Task::heading()
{
    return QStringLiteral("Задание");
}

QString Task::nextCaption()
{
    return QStringLiteral("Далее");
}

QString Task::instructionFor(Stage stage)
{
    // The "А" of "А1" and the "В" of "В1" are Cyrillic letters, as the students have always
    // been shown them.
    switch (stage) {
    case Stage::Instruction1:
        return QStringLiteral("Введите список специальностей умиверситета в ячейки А1 по А10\n"
                              "и нажмите Далее");
    case Stage::Instruction2:
        return QStringLiteral("Теперь напротив специальности в ячейках В1-В10 введите сумму "
                              "оплаты за обучение,нажмите кнопку денежного формата");
    case Stage::Final:
        return QStringLiteral("Нажмите Далее");
    }
    return QString();
}

QString Task::currencySuffix()
{
    return QStringLiteral(",00  тенге");
}

QString Task::incompleteMessage()
{
    return QStringLiteral("Не все поля заполнены");
}

Task::Outcome Task::next(const Worksheet &sheet)
{
    if (m_stage == Stage::Final)
        return Outcome::End;
    if (sheet.filledCount(kListColumn, kFirstRow, kLastRow) < kRangeSize)
        return Outcome::Incomplete;
    m_stage = Stage::Instruction2;
    return Outcome::NewInstruction;
}

Task::Outcome Task::currencyFormat(Worksheet &sheet)
{
    // The button is disabled once the suffix is there; a second suffix would be wrong.
    if (m_stage == Stage::Final)
        return Outcome::Nothing;
    const int filled = sheet.filledCount(kFeeColumn, kFirstRow, kLastRow);
    if (filled == 0)
        return Outcome::Nothing;
    if (filled < kRangeSize)
        return Outcome::Incomplete;
    for (int row = kFirstRow; row <= kLastRow; ++row)
        sheet.setText(kFeeColumn, row, sheet.text(kFeeColumn, row) + currencySuffix());
    m_stage = Stage::Final;
    return Outcome::NewInstruction;
}

void Task::percentStyle(Worksheet &sheet)
{
    for (int column = 0; column < Worksheet::kColumns; ++column) {
        for (int row = 0; row < Worksheet::kRows; ++row) {
            if (sheet.isFilled(column, row))
                sheet.setText(column, row, sheet.text(column, row) + currencySuffix());
        }
    }
}
