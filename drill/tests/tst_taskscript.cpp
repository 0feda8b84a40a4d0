#include "taskscript.h"

#include <QTest>

using Outcome = TaskScript::Outcome;

namespace {

TaskScript scriptOf(const char *text)
{
    QString error;
    const std::optional<TaskDescription> description =
        TaskDescription::parse(QByteArray(text), QStringLiteral("task.ini"), &error);
    if (!description)
        qFatal("%s", qPrintable(error));
    return TaskScript(*description);
}

CellRange cells(const char *text)
{
    return *parseCellRange(QString::fromLatin1(text));
}

// Two numbers, their sum by AutoSum, then bold headings pressed with the toolbar button.
const char kSums[] = "[task]\n"
                     "caption = Суммы\n"
                     "[step]\n"
                     "instruction = Числа\n"
                     "value = B1 2\n"
                     "value = B2 3,5\n"
                     "missing = Числа не те\n"
                     "[step]\n"
                     "instruction = Сумма\n"
                     "on = autosum\n"
                     "formula = B3\n"
                     "value = B3 5,5\n"
                     "[step]\n"
                     "instruction = Заголовки\n"
                     "on = bold\n"
                     "cells = A1:A2\n"
                     "bold = A1:A2\n"
                     "missing = Нет заголовков\n"
                     "[step]\n"
                     "instruction = Всё\n"
                     "end = yes\n";

} // namespace

// The rules of a described task without a window.
class TestTaskScript : public QObject
{
    Q_OBJECT
private slots:
    // Each press on the way through the task: what it answers and where the task stands then.
    void walkThrough()
    {
        TaskScript script = scriptOf(kSums);
        const CellRange b3 = cells("B3");
        QCOMPARE(script.instruction(), QStringLiteral("Числа"));

        script.type(1, 0, QStringLiteral("2"));
        QCOMPARE(script.press(TaskAction::Next, b3, {1, 2}), Outcome::Incomplete);
        QCOMPARE(script.message(), QStringLiteral("Числа не те"));
        script.type(1, 1, QStringLiteral("3,4"));
        QCOMPARE(script.press(TaskAction::Next, b3, {1, 2}), Outcome::Incomplete);
        script.type(1, 1, QStringLiteral("3,5"));
        QCOMPARE(script.press(TaskAction::Next, b3, {1, 2}), Outcome::NewInstruction);
        QCOMPARE(script.instruction(), QStringLiteral("Сумма"));

        // A step a toolbar button finishes: "Далее" says what is missing, a sum typed as a
        // number is no formula, AutoSum on the current cell is.
        QCOMPARE(script.press(TaskAction::Next, b3, {1, 2}), Outcome::Incomplete);
        QCOMPARE(script.message(), QStringLiteral("Не все поля заполнены"));
        script.type(1, 2, QStringLiteral("5,5"));
        QCOMPARE(script.press(TaskAction::Bold, b3, {1, 2}), Outcome::Nothing);
        QCOMPARE(script.step(), 1);
        QCOMPARE(script.press(TaskAction::AutoSum, b3, {1, 2}), Outcome::NewInstruction);
        QCOMPARE(script.typed(1, 2), QStringLiteral("=СУММ(B1:B2)"));
        QCOMPARE(script.shown(1, 2), QStringLiteral("5,5"));

        // The button acts on the step's own cells: still empty, the press does nothing at all.
        QCOMPARE(script.press(TaskAction::Bold, cells("C5"), {2, 4}), Outcome::Nothing);
        QCOMPARE(script.look(0, 0).bold, false);
        QCOMPARE(script.look(2, 4).bold, false);
        script.type(0, 0, QStringLiteral("Первое"));
        script.type(0, 1, QStringLiteral("Второе"));
        QCOMPARE(script.press(TaskAction::Bold, cells("C5"), {2, 4}), Outcome::NewInstruction);
        QVERIFY(script.look(0, 0).bold && script.look(0, 1).bold);
        QCOMPARE(script.look(2, 4).bold, false);
        QCOMPARE(script.press(TaskAction::Next, b3, {1, 2}), Outcome::End);
    }

    // The toolbar's looks on the selected cells: the font buttons switch by the first cell of
    // the selection, the number formats show the value in their way.
    void looks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TaskAction>("action");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<CellLook>("look");
        CellLook bold;
        bold.bold = true;
        CellLook italic;
        italic.italic = true;
        CellLook underline;
        underline.underline = true;
        CellLook currency;
        currency.number = CellLook::Number::Currency;
        CellLook percent;
        percent.number = CellLook::Number::Percent;
        QTest::newRow("bold") << "5" << TaskAction::Bold << 1 << "5" << bold;
        QTest::newRow("bold twice") << "5" << TaskAction::Bold << 2 << "5" << CellLook{};
        QTest::newRow("italic") << "текст" << TaskAction::Italic << 1 << "текст" << italic;
        QTest::newRow("underline") << "1" << TaskAction::Underline << 1 << "1" << underline;
        QTest::newRow("currency") << "12000" << TaskAction::Currency << 1
                                  << QStringLiteral("12\u00a0000 ₸") << currency;
        QTest::newRow("currency with hundredths")
            << "=10/4" << TaskAction::Currency << 1 << QStringLiteral("2,50 ₸") << currency;
        QTest::newRow("currency on text")
            << "итого" << TaskAction::Currency << 1 << "итого" << currency;
        QTest::newRow("percent") << "0,375" << TaskAction::Percent << 1 << "37,5%" << percent;
        QTest::newRow("percent whole") << "=3/10" << TaskAction::Percent << 1 << "30%" << percent;
    }
    void looks()
    {
        QFETCH(QString, typed);
        QFETCH(TaskAction, action);
        QFETCH(int, presses);
        QFETCH(QString, shown);
        QFETCH(CellLook, look);
        TaskScript script = scriptOf(kSums);
        script.type(3, 5, typed);
        for (int k = 0; k < presses; ++k)
            script.press(action, cells("D6"), {3, 5});
        QCOMPARE(script.shown(3, 5), shown);
        QVERIFY(script.look(3, 5) == look);
        // Nothing outside the selection changes.
        QVERIFY(script.look(3, 4) == CellLook{});
    }
};

QTEST_GUILESS_MAIN(TestTaskScript)
#include "tst_taskscript.moc"
