#include "fuzzcheck.h"
#include "labchecker.h"
#include "labdescription.h"
#include "workbook.h"

namespace {

// Every kind of check, on cells the seeds hold and on some they do not.
const QByteArray kLab = R"([lab]
number = 4
caption = Проверка
[step]
name = Листы
sheet = Прайс
order = Параметры; Прайс
[step]
name = Значения и тексты
value = Прайс!B2:B3 68; 145
text = Прайс!A1 Товар
formula = Прайс!C2:C7
function = Прайс!B8 СУММ
[step]
name = Ссылки, форматы, имена
absolute = Прайс!C2:C7 Параметры!$B$1
format = Прайс!E2:E8 percent 2
defined = Курс Параметры!$B$1
[step]
name = Пересчёт
set = Параметры!B1 12,4
value = Прайс!C2 843,2
)";

} // namespace

// A student's saved workbook, whatever its bytes: either a message that says why it is no
// workbook, or a workbook every step of a lab can be checked on, each step told.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    static const LabDescription lab = [] {
        QString error;
        const std::optional<LabDescription> parsed =
            LabDescription::parse(kLab, QStringLiteral("fuzz.check.ini"), &error);
        require(bool(parsed), "the fuzzer's own description reads", error);
        return *parsed;
    }();
    QString error;
    std::unique_ptr<Workbook> book = Workbook::fromBytes(FuzzCheck::bytesOf(data, size), &error);
    if (!book) {
        require(!error.isEmpty(), "a refused file is told why");
        return 0;
    }
    const QList<StepResult> results = LabChecker(lab).check(*book);
    require(results.size() == lab.steps.size(), "every step has its result");
    for (const StepResult &result : results) {
        require(result.status == StepResult::Status::Passed || !result.found.isEmpty(),
                "a failed step says what was found", result.name);
    }
    return 0;
}
