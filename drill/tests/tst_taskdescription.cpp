/*
 * Pins down which task descriptions TaskDescription::parse and TaskDescription::load accept, what
 * values come out and which error a refused text gives. Small builders put the input together in
 * memory: one full sample, texts with a line at a known number, and texts at the limits of step
 * count and size. The parse tests pass that text straight in; the load tests go through temporary
 * files or the shipped tasks. Slots ending in _data fill a table, and Qt Test runs the slot of the
 * same name once per row. The test class has no fields, so slots hand nothing to each other.
 */
#include "taskdescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Kind = TaskCheck::Kind;

// Failed comparisons of ranges and checks print the cells as the teacher wrote them.
char *toString(const CellRange &range)
{
    // Columns and rows are stored from zero, so the column is added to the letter A and the row
    // gets one more: range(0, 0, 2, 9) prints as A1:C10. qstrdup copies the bytes while the
    // temporary QByteArray still lives, and Qt Test later frees the copy with delete[].
    return qstrdup(QStringLiteral("%1%2:%3%4")
                       .arg(QChar(u'A' + range.firstColumn))
                       .arg(range.firstRow + 1)
                       .arg(QChar(u'A' + range.lastColumn))
                       .arg(range.lastRow + 1)
                       .toUtf8()
                       .constData());
}

char *toString(const TaskCheck &check)
{
    // The overload above returns an array the caller owns; the scoped pointer releases it with
    // delete[] on return, after its text has gone into the result.
    const QScopedArrayPointer<char> cells(toString(check.cells));
    // The kind prints as its number, so a failure has to be read against the order of values in
    // TaskCheck::Kind.
    return qstrdup(QStringLiteral("kind %1 %2 %3")
                       .arg(int(check.kind))
                       .arg(QString::fromUtf8(cells.data()))
                       .arg(check.value)
                       .toUtf8()
                       .constData());
}

namespace {

// Goes to parse along with text built in memory; malformed expects it back, with native
// separators, at the start of the error.
const QString kFileName = QStringLiteral("zad/2/task.ini");

// Letters of the Russian alphabet spelled by code, so that a Latin look-alike cannot slip in.
QString cyrillic(char16_t letter, const char *rest)
{
    // The rest is read as Latin-1, so it can hold digits and a colon but no further Cyrillic
    // letters.
    return QChar(letter) + QString::fromLatin1(rest);
}

// Takes indices from zero, column before row and first corner before last: cell B6 is range(1, 5,
// 1, 5).
CellRange range(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    return {firstColumn, firstRow, lastColumn, lastRow};
}

// Every key of the format at least once, the step keys in no particular order.
QByteArray goodFile()
{
    // The %1 becomes C11 with a Cyrillic C, so a look-alike is read inside a full file too.
    // wholeFile spells out the values expected from these lines, so a change here needs the
    // matching change there.
    return QStringLiteral("# Задание 2: формат шрифта\n"
                          "[task]\n"
                          "caption = Задание(Формат шрифта)\n"
                          "\n"
                          "[step]\n"
                          "instruction = Введите в ячейки A1–C1 заголовки\n"
                          "   ; the second line of the same instruction follows\n"
                          "instruction = и нажмите Далее\n"
                          "filled = A1:C1\n"
                          "missing = Заполните все заголовки\n"
                          "\n"
                          "[step]\n"
                          "cells = b10:B2\n"
                          "instruction = Введите суммы и нажмите кнопку денежного формата\n"
                          "on = currency\n"
                          "number = B2:B10\n"
                          "value = B7 1250,5\n"
                          "value = %1 -0.25\n"
                          "formula=B11\n"
                          "currency = B2:B10\n"
                          "percent = C2\n"
                          "bold = A1:C1\n"
                          "italic = A1\n"
                          "underline = N18\n"
                          "end = no\n"
                          "\n"
                          "[step]\n"
                          "instruction = Нажмите Далее\n"
                          "end = yes\n")
        .arg(cyrillic(0x0421, "11"))
        .toUtf8();
}

// A file valid up to its fifth line: a fault put there is the first one.
QByteArray withFifthLine(const QByteArray &lines)
{
    return "[task]\ncaption = T\n[step]\ninstruction = I\n" + lines + "\nend = yes\n";
}

QByteArray withSteps(int count)
{
    QByteArray text = "[task]\ncaption = T\n";
    for (int step = 1; step < count; ++step)
        text += "[step]\ninstruction = I\n";
    return text + "[step]\ninstruction = I\nend = yes\n";
}

// The filler is a single comment line, which leaves the meaning alone as long as the text ends
// with a line end. A text of 1000 bytes padded to 65536 gets 64534 letters: 1000 + 1 for the sign
// + 64534 + 1 for the line end. The size must exceed the text by at least two bytes.
QByteArray padded(QByteArray text, qsizetype size)
{
    text += '#';
    text += QByteArray(size - text.size() - 1, 'x');
    return text + '\n';
}

} // namespace

// Qt Test finds the tests through the meta-object, so they have to stay private slots, and the moc
// output has to be included at the end of the file.
class TestTaskDescription : public QObject
{
    Q_OBJECT
private slots:
    void wholeFile()
    {
        QString error;
        const std::optional<TaskDescription> task =
            TaskDescription::parse(goodFile(), kFileName, &error);
        // A failed QVERIFY2 returns from the slot, so the dereferences below run only on a parsed
        // task, and the parser's own error is printed.
        QVERIFY2(task, qPrintable(error));
        QCOMPARE(task->caption, QStringLiteral("Задание(Формат шрифта)"));
        QVERIFY(task->suffix.isEmpty());
        QCOMPARE(task->steps.size(), 3);

        const TaskStep &headers = task->steps.at(0);
        // Repeated instruction keys of one step are joined by a newline, and the comment line
        // between them leaves no trace.
        QCOMPARE(headers.instruction,
                 QStringLiteral("Введите в ячейки A1–C1 заголовки\nи нажмите Далее"));
        // This step has no "on" key, so the action falls back to Next.
        QCOMPARE(headers.on, TaskAction::Next);
        QVERIFY(!headers.cells);
        QCOMPARE(headers.checks, QList<TaskCheck>({{Kind::Filled, range(0, 0, 2, 0)}}));
        QCOMPARE(headers.missing, QStringLiteral("Заполните все заголовки"));
        QVERIFY(!headers.end);

        const TaskStep &fees = task->steps.at(1);
        QCOMPARE(fees.instruction,
                 QStringLiteral("Введите суммы и нажмите кнопку денежного формата"));
        QCOMPARE(fees.on, TaskAction::Currency);
        QVERIFY(fees.cells);
        // Written as b10:B2 in the file: lower case is accepted and the corners come out in order,
        // rows 1 to 9.
        QCOMPARE(*fees.cells, range(1, 1, 1, 9));
        // The list comparison depends on order: checks come out in the order of their lines. Both
        // decimal signs appear, 1250,5 and -0.25, and the C11 with the Cyrillic letter must give
        // column 2, row 10.
        const QList<TaskCheck> feeChecks = {
            {Kind::Number, range(1, 1, 1, 9)},         {Kind::Value, range(1, 6, 1, 6), 1250.5},
            {Kind::Value, range(2, 10, 2, 10), -0.25}, {Kind::Formula, range(1, 10, 1, 10)},
            {Kind::Currency, range(1, 1, 1, 9)},       {Kind::Percent, range(2, 1, 2, 1)},
            {Kind::Bold, range(0, 0, 2, 0)},           {Kind::Italic, range(0, 0, 0, 0)},
            {Kind::Underline, range(13, 17, 13, 17)},
        };
        QCOMPARE(fees.checks, feeChecks);
        // The step has no "missing" key, so this default sentence is filled in.
        QCOMPARE(fees.missing, QStringLiteral("Не все поля заполнены"));
        QVERIFY(!fees.end);

        const TaskStep &last = task->steps.at(2);
        QCOMPARE(last.instruction, QStringLiteral("Нажмите Далее"));
        QCOMPARE(last.on, TaskAction::Next);
        QVERIFY(last.checks.isEmpty());
        QCOMPARE(last.missing, QStringLiteral("Не все поля заполнены"));
        QVERIFY(last.end);
    }

    void toolbarButtons_data()
    {
        // A streamed value must have the type of its column. A bare literal would go in as a
        // QString, hence the QByteArray around the names.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<TaskAction>("action");
        QTest::newRow("next") << QByteArray("next") << TaskAction::Next;
        QTest::newRow("currency") << QByteArray("currency") << TaskAction::Currency;
        QTest::newRow("percent") << QByteArray("percent") << TaskAction::Percent;
        QTest::newRow("autosum") << QByteArray("autosum") << TaskAction::AutoSum;
        QTest::newRow("bold") << QByteArray("bold") << TaskAction::Bold;
        QTest::newRow("italic") << QByteArray("italic") << TaskAction::Italic;
        QTest::newRow("underline") << QByteArray("underline") << TaskAction::Underline;
    }

    void toolbarButtons()
    {
        QFETCH(QByteArray, name);
        QFETCH(TaskAction, action);
        QString error;
        // The step has no "cells" key, and the buttons other than next still pass: a button can do
        // without cells, while malformed shows that cells cannot do without a button.
        const auto task = TaskDescription::parse(withFifthLine("on = " + name), kFileName, &error);
        QVERIFY2(task, qPrintable(error));
        QCOMPARE(task->steps.at(0).on, action);
    }

    // Notepad's byte order mark, Windows line ends and indenting change nothing.
    void sameFileWrittenOtherwise_data()
    {
        QTest::addColumn<QByteArray>("text");
        QByteArray crlf = goodFile();
        QTest::newRow("CRLF") << crlf.replace("\n", "\r\n");
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + goodFile();
        QByteArray indented = goodFile();
        // Headers, keys and comment lines from the second line on get a blank and a tab in front,
        // and the equals sign gets more space around it, even in formula=B11. The last line end
        // gains them too, which leaves a final line of nothing but blanks.
        QTest::newRow("indented") << indented.replace("\n", "\n \t").replace("=", " \t= ");
        // The text now stops right after "end = yes", and that unfinished line still has to count.
        QTest::newRow("no line end at the end") << goodFile().chopped(1);
    }

    void sameFileWrittenOtherwise()
    {
        QFETCH(QByteArray, text);
        QString error;
        const auto task = TaskDescription::parse(text, kFileName, &error);
        QVERIFY2(task, qPrintable(error));
        QCOMPARE(*task, *TaskDescription::parse(goodFile(), kFileName, nullptr));
    }

    // Only a whole line is a comment: an instruction may well hold "#" or ";".
    void commentSignsInsideValues()
    {
        QString error;
        const auto task = TaskDescription::parse(
            withFifthLine("instruction = № 2; нажмите # Далее"), kFileName, &error);
        QVERIFY2(task, qPrintable(error));
        QCOMPARE(task->steps.at(0).instruction, QStringLiteral("I\n№ 2; нажмите # Далее"));
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << QByteArray("value = B7 1250,5") << 1250.5;
        QTest::newRow("decimal point") << QByteArray("value = B7 1250.5") << 1250.5;
        QTest::newRow("whole") << QByteArray("value = B7 40") << 40.0;
        QTest::newRow("minus") << QByteArray("value = B7 -0,25") << -0.25;
        QTest::newRow("plus") << QByteArray("value = B7 +3") << 3.0;
        QTest::newRow("wide gap") << QByteArray("value =  B7 \t 12 ") << 12.0;
        // A 1 with 300 zeros still fits a double, whose largest value is near 1.8e308; malformed
        // holds the other side with 401 nines.
        QTest::newRow("301 digits") << "value = B7 1" + QByteArray(300, '0') << 1e300;
    }

    void numbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, value);
        QString error;
        const auto task = TaskDescription::parse(withFifthLine(line), kFileName, &error);
        QVERIFY2(task, qPrintable(error));
        const TaskCheck expected{Kind::Value, range(1, 6, 1, 6), value};
        QCOMPARE(task->steps.at(0).checks, QList<TaskCheck>({expected}));
    }

    void stepCount_data()
    {
        QTest::addColumn<int>("count");
        // One and twenty are the accepted ends of the range; malformed has the refused 21.
        QTest::newRow("one") << 1;
        QTest::newRow("twenty") << 20;
    }

    void stepCount()
    {
        QFETCH(int, count);
        QString error;
        const auto task = TaskDescription::parse(withSteps(count), kFileName, &error);
        QVERIFY2(task, qPrintable(error));
        QCOMPARE(task->steps.size(), count);
    }

    void cellRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<CellRange>("expected");
        const auto good = [](const char *name, const QString &text, CellRange expected) {
            QTest::newRow(name) << text << true << expected;
        };
        // The default range only fills the third column; cellRange does not compare it when valid
        // is false.
        const auto bad = [](const char *name, const QString &text) {
            QTest::newRow(name) << text << false << CellRange();
        };
        good("single cell", "B6", range(1, 5, 1, 5));
        good("rectangle", "A1:C10", range(0, 0, 2, 9));
        good("reversed corners", "C10:A1", range(0, 0, 2, 9));
        // Each axis is ordered by itself: the columns 0 and 2 stay, the rows 9 and 0 change
        // places. Swapping whole corners would leave the columns reversed.
        good("crossed corners", "A10:C1", range(0, 0, 2, 9));
        // The far corner of the grid, column 13 and row 17, so O and 19 are the first values
        // outside it.
        good("last cell", "N18", range(13, 17, 13, 17));
        good("lower case", "a1:n18", range(0, 0, 13, 17));
        good("spaces", " B2 : D3 ", range(1, 1, 3, 2));
        good("leading zero", "B06", range(1, 5, 1, 5));
        // Capitals that look like Latin ones name the same column. U+0412 looks like B and gives
        // column 1, although it is the third letter of its own alphabet.
        good("Cyrillic A and B", cyrillic(0x0410, "1:") + cyrillic(0x0412, "10"),
             range(0, 0, 1, 9));
        good("Cyrillic C and E", cyrillic(0x0421, "2:") + cyrillic(0x0415, "3"), range(2, 1, 4, 2));
        good("Cyrillic H, K, M", cyrillic(0x041D, "1:") + cyrillic(0x041C, "4"),
             range(7, 0, 12, 3));
        good("Cyrillic K", cyrillic(0x041A, "5"), range(10, 4, 10, 4));
        good("Cyrillic lower case", cyrillic(0x0441, "1:") + cyrillic(0x043C, "2"),
             range(2, 0, 12, 1));
        bad("column off grid", "O1");
        bad("row off grid", "A19");
        bad("row zero", "A0");
        bad("two letters", "AA1");
        bad("corner off grid", "A1:N19");
        // This row does not fit a 32-bit int, so it has to be refused rather than wrap round to
        // some row of the grid.
        bad("huge row", "A99999999999");
        bad("empty", "");
        bad("letter only", "B");
        bad("digits only", "6");
        bad("digits first", "6B");
        bad("open end", "B6:");
        bad("open start", ":B6");
        bad("three corners", "A1:B2:C3");
        bad("dash", "A1-C3");
        bad("space inside", "B 6");
        bad("trailing letter", "B6x");
        // U+0414 has no Latin twin, so it names no column.
        bad("other Cyrillic letter", cyrillic(0x0414, "1"));
        // QChar::isDigit accepts U+0661, so a parser relying on it would read this as A1.
        bad("Arabic-Indic digit", QStringLiteral("A") + QChar(0x0661));
    }

    void cellRange()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(CellRange, expected);
        // An empty result carries no reason: a wrong shape and a cell off the grid look alike
        // here, and malformed tells them apart by the messages of parse.
        const std::optional<CellRange> parsed = parseCellRange(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, expected);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("words");

        const auto row = [](const char *name, const QByteArray &text, int line, const char *words) {
            QTest::newRow(name) << text << line << QString::fromUtf8(words);
        };
        const QByteArray task = "[task]\ncaption = T\n";
        const QByteArray step = "[step]\ninstruction = I\n";
        const QByteArray last = "[step]\ninstruction = I\nend = yes\n";

        row("unknown step key", withFifthLine("colour = red"), 5, "неизвестный ключ «colour»");
        row("unknown task key", "[task]\ncaption = T\ntitle = X\n" + last, 3,
            "неизвестный ключ «title»");
        row("step key in task", "[task]\ncaption = T\nend = yes\n" + last, 3,
            "неизвестный ключ «end»");
        row("suffix twice", "[task]\ncaption = T\nsuffix = a\nsuffix = b\n" + last, 4,
            "ключ «suffix» повторяется в разделе [task]");
        row("suffix in a step", task + "[step]\ninstruction = I\nsuffix = a\nend = yes\n", 5,
            "неизвестный ключ «suffix» в разделе [step]");
        row("empty suffix", "[task]\ncaption = T\nsuffix =\n" + last, 3,
            "у ключа «suffix» пустое значение");
        for (const char *check : {"number = B2", "value = B2 5", "formula = B2"}) {
            row(check,
                "[task]\ncaption = T\nsuffix = р.\n[step]\ninstruction = I\n" + QByteArray(check) +
                    "\nend = yes\n",
                6, "ячейки хранят текст, как он набран");
        }
        row("upper-case key", withFifthLine("Filled = A1"), 5, "неизвестный ключ «Filled»");
        row("unknown section", withFifthLine("[steps]"), 5, "неизвестный раздел «[steps]»");
        row("upper-case section", withFifthLine("[Step]"), 5, "неизвестный раздел");
        row("header without bracket", withFifthLine("[step"), 5, "заголовок раздела");
        row("key before sections", "# c\ncaption = T\n" + task + last, 2, "до первого раздела");
        row("step before task", "\n" + last + task, 2, "первым");
        row("only comments", "# one\n\n; two\n", 3, "нет раздела [task]");
        row("empty file", "", 1, "нет раздела [task]");
        row("second task", task + last + task, 6, "раздел [task] повторяется");
        row("repeated caption", "[task]\ncaption = A\ncaption = B\n" + last, 3,
            "ключ «caption» повторяется");
        row("repeated on", withFifthLine("on = bold\non = italic"), 6, "ключ «on» повторяется");
        row("repeated cells", withFifthLine("on = bold\ncells = A1\ncells = A2"), 7,
            "ключ «cells» повторяется");
        row("repeated missing", withFifthLine("missing = a\nmissing = b"), 6,
            "ключ «missing» повторяется");
        row("repeated end", withFifthLine("end = no"), 6, "ключ «end» повторяется");
        row("empty caption", "[task]\ncaption =  \n" + last, 2, "пустое значение");
        row("empty instruction", withFifthLine("instruction ="), 5, "пустое значение");
        row("empty check", withFifthLine("bold ="), 5, "пустое значение");
        row("no equals sign", withFifthLine("filled A1"), 5, "нет знака «=»");
        row("no key", withFifthLine("= A1"), 5, "нет ключа");
        row("range without end", withFifthLine("filled = A1:"), 5, "неверный диапазон «A1:»");
        row("range with dash", withFifthLine("italic = A1-C3"), 5, "неверный диапазон");
        row("range of three corners", withFifthLine("bold = A1:B2:C3"), 5, "неверный диапазон");
        row("bad cells", withFifthLine("on = bold\ncells = B"), 6, "неверный диапазон «B»");
        row("column off grid", withFifthLine("filled = O1"), 5, "за пределы листа");
        row("row off grid", withFifthLine("number = A1:A19"), 5, "за пределы листа");
        // A0 has the shape of a cell, so it counts as off the sheet, unlike the B of the row
        // before, which is no cell at all.
        row("cells off grid", withFifthLine("on = bold\ncells = A0"), 6, "за пределы листа");
        row("value without number", withFifthLine("value = B7"), 5, "диапазон и число");
        // The blank inside the number makes three parts where a range and a number are expected.
        row("number with spaces", withFifthLine("value = B7 1 250,5"), 5, "диапазон и число");
        row("number with letter", withFifthLine("value = B7 12z"), 5, "неверное число «12z»");
        row("number with exponent", withFifthLine("value = B7 1e5"), 5, "неверное число");
        row("number with two commas", withFifthLine("value = B7 1,2,3"), 5, "неверное число");
        row("value off grid", withFifthLine("value = O7 5"), 5, "за пределы листа");
        row("value past the largest number", withFifthLine("value = B7 " + QByteArray(401, '9')), 5,
            "слишком велико: в ячейке такого значения не получить");
        row("unknown button", withFifthLine("on = save"), 5, "неизвестная кнопка «save»");
        row("end neither yes nor no", withFifthLine("end = да"), 5, "yes или no");
        row("cells without on", withFifthLine("cells = B1:B10"), 5, "«cells»");
        row("cells with next", withFifthLine("cells = B1\non = next"), 5, "«cells»");
        row("step without instruction", task + "[step]\nfilled = A1\n" + last, 3,
            "у шага 1 нет ключа «instruction»");
        row("no steps", "# c\n" + task, 2, "нет ни одного раздела [step]");
        row("task without caption", "[task]\n" + last, 1, "нет ключа «caption»");
        row("last step without end", task + step + "[step]\ninstruction = K\nfilled = A1\n", 5,
            "у последнего шага нет строки «end = yes»");
        row("end before the last step", task + "[step]\ninstruction = I\nend = yes\n" + last, 5,
            "должен быть последним");
        row("21 steps", withSteps(21), 43, "больше 20 шагов");
        row("invalid UTF-8", withFifthLine("missing = \xFF\xFE"), 5, "UTF-8");
        row("cut UTF-8 sequence", withFifthLine("missing = \xD0"), 5, "UTF-8");
        row("the first of two faults", withFifthLine("colour = red\nbold = Z1"), 5,
            "неизвестный ключ «colour»");
        row("CRLF line numbers", "[task]\r\ncaption = T\r\n\r\nfoo = 1\r\n", 4,
            "неизвестный ключ «foo»");
    }

    void malformed()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, words);
        QString error;
        QVERIFY(!TaskDescription::parse(text, kFileName, &error));
        // For the fifth line this gives "Файл zad/2/task.ini, строка 5: ". The words of a row may
        // stand anywhere in the message, so a row fixes only the part that tells its fault from
        // others.
        const QString where = QStringLiteral("Файл %1, строка %2: ")
                                  .arg(QDir::toNativeSeparators(kFileName))
                                  .arg(line);
        QVERIFY2(error.startsWith(where), qPrintable(error));
        QVERIFY2(error.contains(words), qPrintable(error));
        QVERIFY2(error.endsWith(u'.'), qPrintable(error));
    }

    void loadsFromDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fileName = dir.filePath(QStringLiteral("task.ini"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(goodFile());
        // Closing flushes the buffer of QFile; before that, load could find the file incomplete.
        file.close();

        QString error;
        const auto task = TaskDescription::load(fileName, &error);
        QVERIFY2(task, qPrintable(error));
        QCOMPARE(*task, *TaskDescription::parse(goodFile(), fileName, nullptr));
    }

    // What is no description file is refused at once with its reason: opening a named pipe
    // would wait until someone wrote to it, and a device would never end.
    void unreadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QString unread = QStringLiteral("не удалось прочитать");
        const QString special = QStringLiteral("не является обычным файлом описания задания");
        QTest::newRow("missing file") << QStringLiteral("no-such-folder/task.ini") << unread;
        QTest::newRow("folder") << QStringLiteral("folder") << special;
        QTest::newRow("named pipe") << QStringLiteral("pipe") << special;
        QTest::newRow("endless device") << QStringLiteral("/dev/zero") << special;
    }

    void unreadable()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // mkfifo wants a C string in the encoding of file names and returns 0 on success. Folder
        // and pipe are made anew for each row, and QTemporaryDir removes them when the slot ends.
        QCOMPARE(
            ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        const QString fileName = name.startsWith(u'/') ? name : dir.filePath(name);
        // Only an absolute name may be skipped when absent; the missing relative file is the very
        // case to test and must reach load.
        if (!QFileInfo::exists(fileName) && name.startsWith(u'/'))
            QSKIP("no such device here");
        QString error;
        QVERIFY(!TaskDescription::load(fileName, &error));
        // These errors carry no line number. Both values go into one arg call, so a "%2" inside
        // the path would stay as it is.
        QCOMPARE(error,
                 QStringLiteral("Файл %1 %2.").arg(QDir::toNativeSeparators(fileName), reason));
    }

    void size_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("valid");
        // The limit itself is still accepted, and one byte more is refused.
        QTest::newRow("64 KB") << TaskDescription::kMaxFileSize << true;
        QTest::newRow("a byte over") << TaskDescription::kMaxFileSize + 1 << false;
        // The cast gives the product the type of the column; a plain int would not match it.
        QTest::newRow("a megabyte") << qsizetype(1024 * 1024) << false;
    }

    void size()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fileName = dir.filePath(QStringLiteral("task.ini"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray text = padded(goodFile(), size);
        // Also confirms that padded hit the requested size to the byte, which the row at the limit
        // depends on.
        QCOMPARE(file.write(text), size);
        file.close();

        QString error;
        QCOMPARE(TaskDescription::load(fileName, &error).has_value(), valid);
        // The size limit holds for parse as well, not just for load. The null pointer leaves
        // load's message in error for the comparison below, and parse has to cope with it even
        // when it refuses the text.
        QCOMPARE(TaskDescription::parse(text, fileName, nullptr).has_value(), valid);
        if (!valid) {
            QCOMPARE(error, QStringLiteral("Файл %1 слишком велик: описание задания не может быть "
                                           "больше 64 КБ.")
                                .arg(QDir::toNativeSeparators(fileName)));
        }
    }

    // The tasks the course ships load, each ending with its own last step and checking what the
    // student did on every step before it.
    void shippedTasks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("caption");
        // The build has to define TASKS_DIR as a string literal, since QStringLiteral takes
        // nothing else.
        const QString tasks = QStringLiteral(TASKS_DIR);
        QTest::newRow("2") << tasks + "/2/task.ini" << QStringLiteral("Задание(Формат шрифта)");
        QTest::newRow("3") << tasks + "/3/task.ini" << QStringLiteral("Задание(Автосумма)");
        QTest::newRow("4") << tasks + "/4/task.ini" << QStringLiteral("Задание(Процентный формат)");
        QTest::newRow("5") << tasks + "/5/task.ini" << QStringLiteral("Задание(Бюджет)");
        // Task 1 as the program carries it, the same file.
        QTest::newRow("1, built in") << QStringLiteral(":/drill/tasks/1/task.ini")
                                     << QStringLiteral("Задание(Формат шрифта)");
        QTest::newRow("1") << tasks + "/1/task.ini" << QStringLiteral("Задание(Формат шрифта)");
    }
    void shippedTasks()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, caption);
        QString error;
        // Although load refuses what is no regular file, it has to take the ":/" path of a Qt
        // resource.
        const std::optional<TaskDescription> task = TaskDescription::load(fileName, &error);
        QVERIFY2(task, qPrintable(error));
        QCOMPARE(task->caption, caption);
        QVERIFY(task->steps.size() >= 3 && task->steps.size() <= 6);
        // The last step is left out, as it may have no checks. The message counts steps from one.
        for (qsizetype k = 0; k + 1 < task->steps.size(); ++k)
            QVERIFY2(!task->steps.at(k).checks.isEmpty(), qPrintable(QString::number(k + 1)));
    }
};

// Starts a QCoreApplication, which is enough without widgets, so the test needs no display.
QTEST_GUILESS_MAIN(TestTaskDescription)
#include "tst_taskdescription.moc"
