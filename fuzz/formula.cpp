#include "formulatranslator.h"
#include "fuzzcheck.h"
#include "sheet.h"

// A formula as the student types it after "=": either a formula for ixion whose cells lie on
// the sheet, or the place where the text stops being one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    const QString text = QString::fromUtf8(FuzzCheck::bytesOf(data, size));
    static const FormulaTranslator translator(Sheet::kColumns, Sheet::kRows);
    const FormulaTranslation translation = translator.translate(text);
    if (!translation.isFormula()) {
        require(translation.errorAt <= text.size(), "the error lies in the text",
                QString::number(translation.errorAt));
        return 0;
    }
    require(!translation.formula.isEmpty(), "a formula reads as a formula for ixion", text);
    for (const QPoint &cell : translation.precedents)
        require(Sheet::contains(cell.x(), cell.y()), "a formula's cells lie on the sheet", text);
    return 0;
}
