#include "fuzzcheck.h"
#include "sheet.h"
#include "taskdescription.h"

namespace {

bool onSheet(const CellRange &range)
{
    return Sheet::contains(range.firstColumn, range.firstRow) &&
           Sheet::contains(range.lastColumn, range.lastRow) &&
           range.firstColumn <= range.lastColumn && range.firstRow <= range.lastRow;
}

} // namespace

// A task description as a teacher writes it: either a task the drill can play, every range on
// the sheet and the last step the end, or a message that names the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    QString error;
    const std::optional<TaskDescription> task = TaskDescription::parse(
        FuzzCheck::bytesOf(data, size), QStringLiteral("zad/2/task.ini"), &error);
    if (!task) {
        require(error.startsWith(QStringLiteral("Файл zad/2/task.ini")),
                "a refused description is told with the file's name", error);
        return 0;
    }
    require(!task->caption.isEmpty(), "a task has a caption");
    require(!task->steps.isEmpty() && task->steps.size() <= TaskDescription::kMaxSteps,
            "a task has one to kMaxSteps steps", QString::number(task->steps.size()));
    require(task->steps.constLast().end, "the last step ends the task");
    for (const TaskStep &step : task->steps) {
        require(!step.instruction.isEmpty() && !step.missing.isEmpty(),
                "a step has an instruction and a message");
        require(!step.cells || onSheet(*step.cells), "a step's cells lie on the sheet");
        for (const TaskCheck &check : step.checks)
            require(onSheet(check.cells), "a check's cells lie on the sheet");
    }
    return 0;
}
