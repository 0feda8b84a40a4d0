/*
 * Feeds raw bytes to LabDescription::parse under a fixed file name and holds both outcomes to
 * their promises. A refusal ends the run once its message is checked; an accepted lab is walked
 * step by step and check by check.
 */
#include "labdescription.h"
#include "fuzzcheck.h"

// A lab's description as a teacher edits it: either steps that each check something or are the
// teacher's, every range on a sheet, or a message that names the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    QString error;
    const std::optional<LabDescription> lab = LabDescription::parse(
        FuzzCheck::bytesOf(data, size), QStringLiteral("lab/laba4.check.ini"), &error);
    if (!lab) {
        require(error.startsWith(QStringLiteral("Файл lab/laba4.check.ini")),
                "a refused description is told with the file's name", error);
        return 0;
    }
    require(!lab->caption.isEmpty() && lab->number > 0, "a lab has a number and a caption");
    require(!lab->steps.isEmpty() && lab->steps.size() <= LabDescription::kMaxSteps,
            "a lab has one to kMaxSteps steps");
    for (const LabStep &step : lab->steps) {
        require(!step.name.isEmpty(), "a step has a name");
        require(!step.checks.isEmpty() || !step.teacher.isEmpty(),
                "a step checks something or is the teacher's");
        for (const LabCheck &check : step.checks) {
            const SheetRange &r = check.range;
            // Rows and columns count from zero, so the last ones allowed are 1048575 and 16383.
            require(r.firstRow <= r.lastRow && r.firstColumn <= r.lastColumn && r.firstRow >= 0 &&
                        r.lastRow < 1048576 && r.lastColumn < 16384,
                    "a check's cells lie on a sheet", r.text());
            // LabChecker takes the number at a cell's place in the range when there is more than
            // one, so a list of another length would not fit the cells.
            if (check.kind == LabCheck::Kind::Value)
                require(check.numbers.size() == 1 || check.numbers.size() == r.count(),
                        "a value check has one number or one a cell", r.text());
        }
    }
    return 0;
}
