// Question files of other systems: the documented features of each format read as they mean,
// what does not fit the course is reported at its line and never half-taken, and what the bank
// writes reads back as the same questions; then the bank tool's import and export.
#include "bankfixture.h"
#include "bankformats.h"
#include "questionbank.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using BankFormats::Format;

namespace {

const QString kFixtures = QStringLiteral(FORMAT_FIXTURES);

// A question as a row: text, options A to D, the right letter.
using Row = QStringList;

Row rowOf(const QuestionRecord &record)
{
    Row row;
    for (const Field field :
         {Field::Vopros, Field::OtvetA, Field::OtvetB, Field::OtvetC, Field::OtvetD, Field::Otvet})
        row.append(record.value(field));
    return row;
}

QList<Row> rowsOf(const QList<QuestionRecord> &records)
{
    QList<Row> rows;
    for (const QuestionRecord &record : records)
        rows.append(rowOf(record));
    return rows;
}

QuestionRecord recordOf(const Row &row, qint64 nomer = 0)
{
    QuestionRecord record;
    record.nomer = nomer;
    const Field fields[] = {Field::Vopros, Field::OtvetA, Field::OtvetB,
                            Field::OtvetC, Field::OtvetD, Field::Otvet};
    for (int i = 0; i < 6; ++i)
        record.setValue(fields[i], row.value(i));
    return record;
}

// Bytes of a literal, NULs included.
template <qsizetype N> QByteArray bytesOf(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The starter bank from its source: blocks of Q:, A: to D: and =: lines.
QList<Row> starterBank()
{
    QList<Row> rows;
    Row row(6);
    const QList<QByteArray> lines = contents(QStringLiteral(STARTER_BANK)).split('\n');
    for (const QByteArray &bytes : lines) {
        const QString line = QString::fromUtf8(bytes);
        if (line.startsWith(u'#'))
            continue;
        static const QStringList keys{"Q:", "A:", "B:", "C:", "D:", "=:"};
        const qsizetype key = keys.indexOf(line.left(2));
        if (key >= 0)
            row[key] = line.mid(2).trimmed();
        if (key == 5) {
            rows.append(row);
            row = Row(6);
        }
    }
    return rows;
}

// Each problem as "line:words of its reason", to compare with the expected ones.
void compareProblems(const QList<BankFormats::Problem> &problems, const QStringList &expected)
{
    QStringList actual;
    for (const BankFormats::Problem &problem : problems)
        actual << QStringLiteral("%1: %2").arg(problem.line).arg(problem.reason);
    QCOMPARE(problems.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const int line = expected[i].section(u':', 0, 0).toInt();
        const QString words = expected[i].section(u':', 1);
        QVERIFY2(problems[i].line == line && problems[i].reason.contains(words),
                 qPrintable(QStringLiteral("expected %1, got %2").arg(expected[i], actual[i])));
    }
}

void compareRows(const QList<Row> &actual, const QList<Row> &expected)
{
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

// Windows-1251 as a Russian spreadsheet program writes it, made here without Qt's codecs so
// that the reader is checked against an encoder of another origin.
QByteArray windows1251(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            bytes += char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            bytes += char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            bytes += char(0xA8); // Ё
        else if (u == 0x0451)
            bytes += char(0xB8); // ё
        else if (u == 0x00AB)
            bytes += char(0xAB); // «
        else if (u == 0x00BB)
            bytes += char(0xBB); // »
        else if (u == 0x2014)
            bytes += char(0x97); // —
        else if (u == 0x2116)
            bytes += char(0xB9); // №
        else
            return QByteArray(); // not in the test's table
    }
    return bytes;
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList &arguments, const QString &program = QStringLiteral(BANK_TOOL))
{
    QProcess process;
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QList<qint64> numbersOf(const QList<QuestionRecord> &records)
{
    QList<qint64> numbers;
    for (const QuestionRecord &record : records)
        numbers.append(record.nomer);
    return numbers;
}

bool writeBank(const QString &folder, const QList<Row> &rows)
{
    return BankWriter::write(folder, int(rows.size()),
                             [&rows](int i) { return recordOf(rows[i], i + 1); });
}

QString fileNameFor(Format format)
{
    switch (format) {
    case Format::Gift:
        return QStringLiteral("bank.gift");
    case Format::Aiken:
        return QStringLiteral("bank.txt"); // found to be Aiken by its ANSWER: lines
    case Format::MoodleXml:
        return QStringLiteral("bank.xml");
    case Format::Csv:
        return QStringLiteral("bank.csv");
    }
    return QString();
}

const QList<Format> kFormats{Format::Gift, Format::Aiken, Format::MoodleXml, Format::Csv};

} // namespace

Q_DECLARE_METATYPE(Format)

class TestBankFormats : public QObject
{
    Q_OBJECT
private slots:
    // Each format's fixture, written as its documentation describes it: the four-option
    // questions taken exactly, every other kind reported at the line where it starts.
    void readsWhatTheDocumentationDescribes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Format>("format");
        QTest::addColumn<QList<Row>>("questions");
        QTest::addColumn<QStringList>("problems");

        QTest::newRow("GIFT")
            << "documented.gift" << Format::Gift
            << QList<Row>{{"Как называется пересечение строки и столбца?", "Ячейка", "Диапазон",
                           "Лист", "Книга", "A"},
                          {"Сколько ячеек в диапазоне A1:C5?", "8", "10", "15", "12", "C"},
                          {"Какие знаки пишутся через \\, как { и }?", "= и #", "~ и :", "\\ и /",
                           "только { и }", "A"},
                          {"Какая функция складывает числа?\nВыберите одну.", "СРЗНАЧ", "МАКС",
                           "СУММ", "МИН", "C"},
                          {"Что вернёт =МАКС(4;9;2)?\nЧисло «больше» всех", "4", "2", "15", "9",
                           "D"},
                          {"Формула =СУММ(A1:A3) _____ значения ячеек.", "вычитает", "умножает",
                           "складывает", "делит", "C"},
                          {"Дана таблица.\nКакой адрес у ячейки в третьей строке второго столбца?",
                           "C2", "B3", "2C", "3B", "B"}}
            << QStringList{"49:верно/неверно",   "51:кратким ответом", "53:эссе",
                           "55:на соответствие", "61:числовой",        "63:весом %50%",
                           "70:это описание"};
        QTest::newRow("Aiken")
            << "documented.txt" << Format::Aiken
            << QList<Row>{{"Как называется пересечение строки и столбца на рабочем листе?",
                           "Диапазон", "Ячейка", "Книга", "Формула", "B"},
                          {"Что обозначает адрес B3?", "Ячейку на пересечении строки B и столбца 3",
                           "Ячейку на пересечении столбца B и строки 3", "Третий лист книги B",
                           "Диапазон из трёх ячеек столбца B", "B"},
                          {"Какой знак начинает формулу: =, + или #?", "=", "+", "#",
                           "Любой из них", "A"},
                          {"Какая функция считает среднее значение?", "СУММ", "МАКС", "СРЗНАЧ",
                           "СЧЁТ", "C"}}
            << QStringList{"21:вариантов ответа: 6"};
        QTest::newRow("Moodle XML")
            << "documented.xml" << Format::MoodleXml
            << QList<Row>{{"Как называется пересечение строки и столбца?", "Диапазон", "Ячейка",
                           "Книга", "Формула", "B"},
                          {"Что вернёт формула =ЕСЛИ(A1>10;\"Да\";\"Нет\")?\nВ ячейке A1 число 5.",
                           "Да", "Нет", "#ЗНАЧ!", "Ничего — ячейка пуста", "B"},
                          {"Какой символ разделяет аргументы функции в русской версии?\nНапример, "
                           "=СУММ(A1;B1).",
                           "Запятая (,)", "Точка с запятой (;)", "Двоеточие (:)", "Пробел < & >",
                           "B"}}
            << QStringList{"109:«верно/неверно» (truefalse)",
                           "124:«короткий ответ» (shortanswer)",
                           "130:«эссе» (essay)",
                           "135:«на соответствие» (matching)",
                           "142:«числовой ответ» (numerical)",
                           "148:«описание» (description)",
                           "153:<single>false</single>",
                           "163:fraction=\"50\""};
        QTest::newRow("CSV")
            << "documented.csv" << Format::Csv
            << QList<Row>{{"Как называется пересечение строки и столбца?", "Диапазон", "Ячейка",
                           "Книга", "Формула", "B"},
                          {"Что вернёт формула =ЕСЛИ(A1>10;\"Да\";\"Нет\"), если в A1 число 5?",
                           "Да", "Нет", "\"Нет\"", "#ЗНАЧ!", "B"},
                          {"Таблица из двух строк:\nкакой адрес у ячейки во второй строке первого "
                           "столбца?",
                           "A2", "B1", "2A", "1B", "A"},
                          {"Какая функция считает среднее — «СРЗНАЧ» или «СУММ»?", "СУММ", "СРЗНАЧ",
                           "МАКС", "№ 5", "B"},
                          {"Ёлка или ёж: какая буква идёт после Е?", "Ё", "Ж", "З", "И", "A"}}
            << QStringList{};
    }
    void readsWhatTheDocumentationDescribes()
    {
        QFETCH(QString, file);
        QFETCH(Format, format);
        QFETCH(QList<Row>, questions);
        QFETCH(QStringList, problems);
        const QByteArray bytes = contents(QDir(kFixtures).filePath(file));
        QVERIFY(!bytes.isEmpty());
        const BankFormats::Reading reading = BankFormats::read(format, bytes);
        compareRows(rowsOf(reading.questions), questions);
        compareProblems(reading.problems, problems);
    }

    // A byte order mark and CRLF or LF line ends change nothing in any format.
    void byteOrderMarkAndLineEndsChangeNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Format>("format");
        QTest::newRow("GIFT") << "documented.gift" << Format::Gift;
        QTest::newRow("Aiken") << "documented.txt" << Format::Aiken;
        QTest::newRow("Moodle XML") << "documented.xml" << Format::MoodleXml;
        QTest::newRow("CSV") << "documented.csv" << Format::Csv;
    }
    void byteOrderMarkAndLineEndsChangeNothing()
    {
        QFETCH(QString, file);
        QFETCH(Format, format);
        QByteArray plain = contents(QDir(kFixtures).filePath(file));
        if (plain.startsWith("\xEF\xBB\xBF"))
            plain.remove(0, 3);
        plain.replace("\r\n", "\n");
        QByteArray crlf = plain;
        crlf.replace("\n", "\r\n");
        QByteArray cr = plain; // as old Macs saved text
        cr.replace("\n", "\r");
        const BankFormats::Reading expected = BankFormats::read(format, plain);
        QVERIFY(!expected.questions.isEmpty());
        for (const QByteArray &variant :
             {"\xEF\xBB\xBF" + plain, crlf, "\xEF\xBB\xBF" + crlf, cr, "\xEF\xBB\xBF" + cr}) {
            const BankFormats::Reading reading = BankFormats::read(format, variant);
            compareRows(rowsOf(reading.questions), rowsOf(expected.questions));
            QCOMPARE(reading.problems, expected.problems);
        }
    }

    // A Russian spreadsheet program saves CSV in Windows-1251 unless told otherwise; both read
    // the same.
    void csvInWindows1251ReadsLikeUtf8()
    {
        const QByteArray utf8 = contents(QDir(kFixtures).filePath("documented.csv"));
        QVERIFY(utf8.startsWith("\xEF\xBB\xBF"));
        const QByteArray cp1251 = windows1251(QString::fromUtf8(utf8.mid(3)));
        QVERIFY2(!cp1251.isEmpty(), "the fixture holds a character the test cannot encode");
        QVERIFY(cp1251.contains("\xA8\xEB\xEA\xE0")); // Ёлка
        const BankFormats::Reading expected = BankFormats::read(Format::Csv, utf8);
        const BankFormats::Reading reading = BankFormats::read(Format::Csv, cp1251);
        QCOMPARE(expected.questions.size(), 5);
        compareRows(rowsOf(reading.questions), rowsOf(expected.questions));
        QCOMPARE(reading.problems, expected.problems);
    }

    // Broken questions are reported at their line and nothing of them is taken; the good
    // questions around them still are.
    void malformedFiles_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QStringList>("problems");

        const QByteArray first = "Первый? {=a ~b ~c ~d}\n\n";
        const QByteArray last = "\n\nПоследний? {~a =b ~c ~d}\n";
        const QStringList both{"Первый?", "Последний?"};
        const QByteArray longText = QString(201, u'я').toUtf8();
        QTest::newRow("GIFT unclosed brace")
            << Format::Gift << first + "::Второй::Второй?\n{\n=a ~b ~c ~d" + last << both
            << QStringList{"4:не закрыта"};
        QTest::newRow("GIFT two right answers")
            << Format::Gift << first + "Второй? {=a =b ~c ~d}" + last << both
            << QStringList{"3:верных ответов: 2"};
        QTest::newRow("GIFT three options") << Format::Gift << first + "Второй? {=a ~b ~c}" + last
                                            << both << QStringList{"3:вариантов ответа: 3"};
        QTest::newRow("GIFT five options")
            << Format::Gift << first + "// пять\nВторой? {\n=a\n~b\n~c\n~d\n~e\n}" + last << both
            << QStringList{"4:вариантов ответа: 5"};
        QTest::newRow("GIFT question over 200")
            << Format::Gift << first + longText + " {=a ~b ~c ~d}" + last << both
            << QStringList{"3:длиннее 200 символов (201)"};
        // Past what any question holds a reader lets go instead of keeping the file whole.
        const QByteArray overMegabyte(1100 * 1024, 'x');
        QTest::newRow("GIFT carriage return alone inside a question")
            << Format::Gift << first + "Второй?\r{=a ~b ~c ~d}" + last
            << QStringList{"Первый?", "Второй?", "Последний?"} << QStringList{};
        QTest::newRow("GIFT line over 1 MB")
            << Format::Gift << first + overMegabyte + " {=a ~b ~c ~d}" + last << both
            << QStringList{"3:строка длиннее 1 МБ"};
        QTest::newRow("GIFT question over 1 MB, no blank line in it")
            << Format::Gift << first + QByteArray("x\n").repeated(600 * 1024) + last << both
            << QStringList{"3:вопрос длиннее 1 МБ"};
        // An HTML text of unclosed tags or of ampersands is read in time linear in its length.
        QTest::newRow("GIFT html of 600 KB of unclosed tags")
            << Format::Gift
            << first + "[html]" + QByteArray("<a").repeated(300000) + " {=a ~b ~c ~d}" + last
            << both << QStringList{"3:длиннее 200 символов (600000)"};
        QTest::newRow("GIFT html of 600 KB of unclosed tags, a quoted '>' at the end")
            << Format::Gift
            << first + "[html]" + QByteArray("<a").repeated(300000) + "\">\" {=a ~b ~c ~d}" + last
            << both << QStringList{"3:длиннее 200 символов (600003)"};
        QTest::newRow("GIFT html of 1 MB of ampersands")
            << Format::Gift << first + "[html]" + QByteArray(1000000, '&') + " {=a ~b ~c ~d}" + last
            << both << QStringList{"3:длиннее 200 символов (1000000)"};
        QTest::newRow("GIFT option over 200")
            << Format::Gift << first + "Второй? {=a ~b ~" + longText + " ~d}" + last << both
            << QStringList{"3:вариант C длиннее 200"};
        QTest::newRow("GIFT no right answer")
            << Format::Gift << first + "Второй? {~a ~b ~c ~d}" + last << both
            << QStringList{"3:не отмечен верный"};
        QTest::newRow("GIFT stray closing brace")
            << Format::Gift << first + "Второй } ? {=a ~b ~c ~d}" + last << both
            << QStringList{"3:без открывающей"};
        QTest::newRow("GIFT two answer blocks")
            << Format::Gift << first + "Второй? {=a ~b ~c ~d}\nи {=e ~f ~g ~h}" + last << both
            << QStringList{"4:второй блок"};
        QTest::newRow("GIFT unclosed title")
            << Format::Gift << first + "::Второй? {=a ~b ~c ~d}" + last << both
            << QStringList{"3:не закрыто"};
        QTest::newRow("GIFT empty file")
            << Format::Gift << QByteArray("\n  \n") << QStringList{} << QStringList{"1:файл пуст"};
        QTest::newRow("GIFT only comments and a category")
            << Format::Gift << QByteArray("// нет вопросов\n$CATEGORY: a/b\n") << QStringList{}
            << QStringList{"1:нет ни одного вопроса"};
        QTest::newRow("GIFT binary junk")
            << Format::Gift << first + bytesOf("\x89PNG\r\n\x1a\n\0\0\xff\xfe{=x ~y ~z ~w}") + last
            << both << QStringList{"3:не в кодировке UTF-8"};
        QTest::newRow("GIFT in UTF-16") << Format::Gift
                                        << bytesOf("\xFF\xFE"
                                                   "a\0{\0=\0b\0}\0")
                                        << QStringList{} << QStringList{"1:UTF-16"};

        const QByteArray aikenFirst = "Первый?\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n\n";
        const QByteArray aikenLast = "\nПоследний?\nA) a\nB) b\nC) c\nD) d\nANSWER: B\n";
        QTest::newRow("Aiken files joined, a byte order mark inside")
            << Format::Aiken
            << aikenFirst + "\xEF\xBB\xBFВторой?\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n" + aikenLast
            << QStringList{"Первый?", "Второй?", "Последний?"} << QStringList{};
        QTest::newRow("Aiken question of a byte order mark alone")
            << Format::Aiken
            << aikenFirst + "\r\xEF\xBB\xBF\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n" + aikenLast
            << both << QStringList{"10:варианты ответа идут не по порядку"};
        QTest::newRow("Aiken question that never ends")
            << Format::Aiken << aikenFirst + QByteArray("x\n").repeated(600 * 1024) + aikenLast
            << both
            << QStringList{"8:вопрос длиннее 1 МБ",
                           "524297:нет вариантов ответа «A. …» и строки ANSWER:"};
        QTest::newRow("Aiken missing ANSWER line")
            << Format::Aiken << aikenFirst + "Второй?\nA. a\nB. b\nC. c\nD. d\n" + aikenLast << both
            << QStringList{"8:нет строки ANSWER"};
        QTest::newRow("Aiken missing ANSWER line without a blank line")
            << Format::Aiken << aikenFirst + "Второй?\nA. a\nB. b\nC. c\nD. d\n" + aikenLast.mid(1)
            << both << QStringList{"8:нет строки ANSWER"};
        QTest::newRow("Aiken missing ANSWER at the end")
            << Format::Aiken << aikenFirst + "Второй?\nA. a\nB. b\nC. c\nD. d\n"
            << QStringList{"Первый?"} << QStringList{"8:нет строки ANSWER"};
        QTest::newRow("Aiken three options")
            << Format::Aiken << aikenFirst + "Второй?\nA. a\nB. b\nC. c\nANSWER: A\n" + aikenLast
            << both << QStringList{"8:вариантов ответа: 3"};
        QTest::newRow("Aiken five options")
            << Format::Aiken
            << aikenFirst + "Второй?\nA. a\nB. b\nC. c\nD. d\nE. e\nANSWER: E\n" + aikenLast << both
            << QStringList{"8:вариантов ответа: 5"};
        QTest::newRow("Aiken answer not an option")
            << Format::Aiken
            << aikenFirst + "Второй?\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n" + aikenLast << both
            << QStringList{"8:«E» — не буква"};
        QTest::newRow("Aiken options out of order")
            << Format::Aiken
            << aikenFirst + "Второй?\nA. a\nB. b\nD. d\nC. c\nANSWER: A\n" + aikenLast << both
            << QStringList{"8:не по порядку"};
        QTest::newRow("Aiken question over 200")
            << Format::Aiken
            << aikenFirst + longText + "\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n" + aikenLast << both
            << QStringList{"8:длиннее 200"};
        QTest::newRow("Aiken question without options")
            << Format::Aiken << aikenFirst + "Второй?\n" + aikenLast << both
            << QStringList{"8:нет вариантов ответа"};
        QTest::newRow("Aiken lone ANSWER line")
            << Format::Aiken << aikenFirst + "ANSWER: C\n" + aikenLast << both
            << QStringList{"8:без вопроса"};
        QTest::newRow("Aiken empty file") << Format::Aiken << QByteArray("\xEF\xBB\xBF\r\n")
                                          << QStringList{} << QStringList{"1:файл пуст"};
        QTest::newRow("Aiken binary junk")
            << Format::Aiken
            << aikenFirst + "Второй?\nA. \xff\xfe\nB. b\nC. c\nD. d\nANSWER: A\n" + aikenLast
            << both << QStringList{"9:не в кодировке UTF-8"};

        const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
        const auto xmlQuestion = [](const QByteArray &text, const QList<QByteArray> &fractions) {
            QByteArray q = "<question type=\"multichoice\">\n<questiontext format=\"html\"><text>" +
                           text + "</text></questiontext>\n";
            for (qsizetype i = 0; i < fractions.size(); ++i)
                q += "<answer fraction=\"" + fractions[i] + "\"><text>" +
                     QByteArray(1, char('a' + i)) + "</text></answer>\n";
            return q + "</question>\n";
        };
        const QByteArray xmlFirst = xmlQuestion("Первый?", {"100", "0", "0", "0"}); // lines 3-9
        const QByteArray xmlLast = xmlQuestion("Последний?", {"0", "100", "0", "0"}) + "</quiz>\n";
        QTest::newRow("XML two right answers")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion("Второй?", {"100", "100", "0", "0"}) + xmlLast
            << both << QStringList{"10:верных ответов: 2"};
        QTest::newRow("XML partial fraction")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion("Второй?", {"100", "33.3", "0", "0"}) + xmlLast
            << both << QStringList{"10:fraction=\"33.3\""};
        QTest::newRow("XML three options")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion("Второй?", {"100", "0", "0"}) + xmlLast << both
            << QStringList{"10:вариантов ответа: 3"};
        QTest::newRow("XML five options")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion("Второй?", {"100", "0", "0", "0", "0"}) + xmlLast
            << both << QStringList{"10:вариантов ответа: 5"};
        QTest::newRow("XML question over 1 MB")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion(overMegabyte, {"100", "0", "0", "0"}) + xmlLast
            << both << QStringList{"10:вопрос длиннее 1 МБ"};
        QTest::newRow("XML question over 200")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion(longText, {"100", "0", "0", "0"}) + xmlLast << both
            << QStringList{"10:длиннее 200"};
        QTest::newRow("XML empty question text")
            << Format::MoodleXml
            << xmlHead + xmlFirst +
                   xmlQuestion("<![CDATA[<p><img src=\"a.png\"></p>]]>", {"100", "0", "0", "0"}) +
                   xmlLast
            << both << QStringList{"10:нет текста вопроса"};
        QTest::newRow("XML fraction not a number")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion("Второй?", {"все", "0", "0", "0"}) + xmlLast << both
            << QStringList{"10:не число"};
        // A broken tag ends what an XML reader may read: the questions before it stay.
        QTest::newRow("XML broken markup")
            << Format::MoodleXml
            << xmlHead + xmlFirst +
                   "<question type=\"multichoice\">\n<questiontext><text>Второй?"
                   "</txet></questiontext>\n</question>\n" +
                   xmlLast
            << QStringList{"Первый?"} << QStringList{"11:нарушена разметка XML"};
        QTest::newRow("XML cut short")
            << Format::MoodleXml
            << xmlHead + xmlFirst + xmlQuestion("Второй?", {"100", "0"}).left(60)
            << QStringList{"Первый?"} << QStringList{"11:нарушена разметка XML"};
        // A text nested as deep as the file is long is read without running out of stack.
        QTest::newRow("XML 100,000 nested tags in a text")
            << Format::MoodleXml
            << xmlHead + xmlFirst +
                   xmlQuestion(QByteArray("<b>").repeated(100000) + "Второй?" +
                                   QByteArray("</b>").repeated(100000),
                               {"100", "0", "0", "0"}) +
                   xmlLast
            << QStringList{"Первый?", "Второй?", "Последний?"} << QStringList{};
        QTest::newRow("XML entity declaration")
            << Format::MoodleXml
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY a \"aaaaaaaaaa\">\n"
               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<quiz>\n" +
                   xmlQuestion("&b;", {"100", "0", "0", "0"}) + xmlLast
            << QStringList{} << QStringList{"5:сущности XML"};
        QTest::newRow("XML doctype without entities")
            << Format::MoodleXml
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz>\n<quiz>\n" + xmlFirst + xmlLast << both
            << QStringList{};
        QTest::newRow("XML another root")
            << Format::MoodleXml << QByteArray("<?xml version=\"1.0\"?>\n<html><body/></html>\n")
            << QStringList{} << QStringList{"2:<html>"};
        QTest::newRow("XML empty file")
            << Format::MoodleXml << QByteArray() << QStringList{} << QStringList{"1:файл пуст"};
        QTest::newRow("XML binary junk")
            << Format::MoodleXml << bytesOf("\x89PNG\r\n\x1a\n\0\0\0\rIHDR") << QStringList{}
            << QStringList{"1:нарушена разметка XML"};

        const QByteArray csvFirst =
            "Vopros;OtvetA;OtvetB;OtvetC;OtvetD;Otvet\r\nПервый?;a;b;c;d;A\r\n";
        const QByteArray csvLast = "Последний?;a;b;c;d;B\r\n";
        QTest::newRow("CSV unclosed quote")
            << Format::Csv << csvFirst + "\"Второй?;a;b;c;d;A\r\n" + csvLast << both
            << QStringList{"3:кавычка не закрыта"};
        QTest::newRow("CSV unclosed quote over 1 MB")
            << Format::Csv << csvFirst + "\"" + overMegabyte + "\r\n" + csvLast << both
            << QStringList{"3:вопрос длиннее 1 МБ"};
        QTest::newRow("CSV three options")
            << Format::Csv << csvFirst + "Второй?;a;b;c;A\r\n" + csvLast << both
            << QStringList{"3:полей в строке: 5"};
        QTest::newRow("CSV five options")
            << Format::Csv << csvFirst + "Второй?;a;b;c;d;e;A\r\n" + csvLast << both
            << QStringList{"3:полей в строке: 7"};
        QTest::newRow("CSV answer not a letter")
            << Format::Csv << csvFirst + "Второй?;a;b;c;d;E\r\n" + csvLast << both
            << QStringList{"3:«E» — не буква"};
        QTest::newRow("CSV empty option")
            << Format::Csv << csvFirst + "Второй?;a;;c;d;A\r\n" + csvLast << both
            << QStringList{"3:вариант B пуст"};
        QTest::newRow("CSV question over 200, after a line break in quotes")
            << Format::Csv
            << csvFirst + "\"a\r\nb\";a;b;c;d;A\r\n" + longText + ";a;b;c;d;A\r\n" + csvLast
            << QStringList{"Первый?", "a\nb", "Последний?"} << QStringList{"5:длиннее 200"};
        QTest::newRow("CSV empty file") << Format::Csv << QByteArray("\xEF\xBB\xBF")
                                        << QStringList{} << QStringList{"1:файл пуст"};
        // Bytes that are not UTF-8 make the file Windows-1251: Latin texts read the same.
        QTest::newRow("CSV binary junk")
            << Format::Csv
            << "First?;a;b;c;d;A\r\n" + bytesOf("\0\x01\x02\xff\xfe\xfd;\x89PNG") +
                   "\r\nLast?;a;b;c;d;B\r\n"
            << QStringList{"First?", "Last?"} << QStringList{"2:полей в строке: 2"};
        QTest::newRow("CSV control characters")
            << Format::Csv << csvFirst + bytesOf("\x01\x02;a;b;c;d;A") + "\r\n" + csvLast << both
            << QStringList{"3:управляющий символ"};
    }
    void malformedFiles()
    {
        QFETCH(Format, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, problems);
        const BankFormats::Reading reading = BankFormats::read(format, bytes);
        QStringList texts;
        for (const QuestionRecord &question : reading.questions)
            texts << question.value(Field::Vopros);
        QCOMPARE(texts, taken);
        compareProblems(reading.problems, problems);
    }

    // The starter bank written in each format reads back as the same 48 questions.
    void starterBankRoundTrips_data()
    {
        QTest::addColumn<Format>("format");
        for (const Format format : kFormats)
            QTest::newRow(qPrintable(BankFormats::nameOf(format))) << format;
    }
    void starterBankRoundTrips()
    {
        QFETCH(Format, format);
        const QList<Row> rows = starterBank();
        QCOMPARE(rows.size(), 48);
        QList<QuestionRecord> records;
        for (qsizetype i = 0; i < rows.size(); ++i)
            records.append(recordOf(rows[i], i + 1));
        const BankFormats::Reading reading =
            BankFormats::read(format, BankFormats::write(format, records));
        compareProblems(reading.problems, {});
        compareRows(rowsOf(reading.questions), rows);
    }

    // Texts that need the formats' escapes come back unchanged; what a format cannot hold it
    // changes as documented: GIFT and Aiken trim texts, Aiken writes a line break as a space.
    void trickyTextsRoundTrip_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<Row>("row");
        const QList<std::pair<const char *, Row>> rows{
            {"quotes",
             {"Он сказал \"да\", а не 'нет'?", "\"", "\"\"", "\"a\";\"b\"", "«ёлки» „ёлки“", "D"}},
            {"semicolons", {"A1;B2;C3;", ";", ";;", "=СУММ(A1;B1)", "; в начале", "A"}},
            {"braces", {"{=СУММ(A1:A3)} — формула массива?", "{", "}", "{}", "\\{не\\}", "B"}},
            {"GIFT's signs", {"::не название:: =A1+B1 ~тильда #ЗНАЧ!", "=", "~", "#", ":", "C"}},
            {"more GIFT",
             {"$CATEGORY: не категория", "// не комментарий", "%50%вес", "a -> b", "####", "A"}},
            {"backslashes", {"C:\\temp\\new.xlsx \\n не перенос", "\\", "\\\\", "a\\", "\\=", "B"}},
            {"line breaks", {"первая\nвторая", "a\nb", "a\n\nb", "\nначало", "конец\n", "C"}},
            {"Cyrillic and beyond", {"Ёжик, ёлка, № 5 — «ок» 😀", "Ё", "😀", "∑ ≤ ≥", "ß", "D"}},
            {"spaces", {"  отступ и хвост  ", " a", "b ", "\tтаб", "двойной  пробел", "A"}},
            {"markup", {"<b>не тег</b> &amp; &lt;", "<br>", "]]>", "<![CDATA[", "&nbsp;", "B"}},
            {"Aiken look-alikes", {"A. похоже на вариант", "ANSWER: B", "B) b", "C.", "D) d", "C"}},
            // The editor takes a Cyrillic look-alike for the letter; the files get the Latin one.
            {"Cyrillic right letter", {"Вопрос?", "a", "b", "c", "d", "с"}},
            {"200 characters with a pair",
             {QString(199, u'я') + "😀", QString(200, u'ё'), "b", "c", "d", "D"}},
        };
        for (const Format format : kFormats) {
            for (const auto &[name, row] : rows)
                QTest::addRow("%s, %s", qPrintable(BankFormats::nameOf(format)), name)
                    << format << row;
        }
    }
    void trickyTextsRoundTrip()
    {
        QFETCH(Format, format);
        QFETCH(Row, row);
        const QuestionRecord record = recordOf(row, 7);
        QVERIFY(BankFormats::unfit(record).isEmpty());
        const BankFormats::Reading reading =
            BankFormats::read(format, BankFormats::write(format, {record}));
        compareProblems(reading.problems, {});
        QCOMPARE(reading.questions.size(), 1);
        Row expected = row;
        expected[5] = answerLetter(row[5]).value_or(QString());
        for (qsizetype i = 0; i < 5; ++i) {
            if (format == Format::Aiken)
                expected[i] = expected[i].replace(u'\n', u' ').trimmed();
            else if (format == Format::Gift)
                expected[i] = expected[i].trimmed();
        }
        QCOMPARE(rowOf(reading.questions.first()), expected);
    }

    // What a stored record may hold that the files cannot: it is named, never written.
    void unfitRecords_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fits") << Row{"Вопрос?", "a", "b", "c", "d", "D"} << QString();
        QTest::newRow("Cyrillic letter") << Row{"Вопрос?", "a", "b", "c", "d", "в"} << QString();
        QTest::newRow("no letter") << Row{"Вопрос?", "a", "b", "c", "d", ""} << "«» — не буква";
        QTest::newRow("letter E") << Row{"Вопрос?", "a", "b", "c", "d", "E"} << "«E» — не буква";
        QTest::newRow("empty option")
            << Row{"Вопрос?", "a", " ", "c", "d", "A"} << "вариант B пуст";
        QTest::newRow("empty question") << Row{"", "a", "b", "c", "d", "A"} << "нет текста вопроса";
        QTest::newRow("long option")
            << Row{"Вопрос?", "a", "b", "c", QString(201, u'x'), "A"} << "вариант D длиннее 200";
    }
    void unfitRecords()
    {
        QFETCH(Row, row);
        QFETCH(QString, reason);
        const QString unfit = BankFormats::unfit(recordOf(row));
        if (reason.isEmpty())
            QCOMPARE(unfit, QString());
        else
            QVERIFY2(unfit.contains(reason), qPrintable(unfit));
    }

    void htmlBecomesPlainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("paragraphs") << "<p>Первый</p>\n<p>Второй</p>"
                                    << "Первый\nВторой";
        QTest::newRow("breaks") << "a<br>b<br/><br />c"
                                << "a\nb\n\nc";
        QTest::newRow("break at a paragraph's end") << "<p>a<br></p><p>b</p>"
                                                    << "a\nb";
        QTest::newRow("white space") << "  a \n\t b   <b> c </b> "
                                     << "a b c";
        QTest::newRow("entities")
            << "&lt;&gt;&amp;&quot;&apos;&laquo;&raquo;&mdash;&#1025;&#x451;&nbsp;&shy;x"
            << "<>&\"'«»—Ёё x";
        QTest::newRow("not entities") << "&bogus; & &#xZZ; &#0;"
                                      << "&bogus; & &#xZZ; &#0;";
        QTest::newRow("attributes with >") << "<span title=\"a > b\">текст</span>"
                                           << "текст";
        QTest::newRow("comments and scripts")
            << "a<!-- <p>скрыто</p> --><script>var x = '<p>';</script><style>p{}</style>b"
            << "ab";
        QTest::newRow("lone less-than") << "a < b, 1<2"
                                        << "a < b, 1<2";
        QTest::newRow("table cells") << "<table><tr><td>a</td><td>b</td></tr></table>"
                                     << "a b";
        QTest::newRow("only an image") << "<p><img src=\"@@PLUGINFILE@@/a.png\"></p>"
                                       << "";
    }
    void htmlBecomesPlainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(BankFormats::plainFromHtml(html), plain);
    }

    void formatOfFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        const QByteArray aiken = "Вопрос?\nA. a\nB. b\nC. c\nD. d\n  ANSWER: A\n";
        const QByteArray gift = "Вопрос? {=a ~b ~c ~d}\n";
        QTest::newRow(".gift") << "a/b.gift" << gift << "gift";
        QTest::newRow(".GIFT") << "B.GIFT" << gift << "gift";
        QTest::newRow(".txt with ANSWER:") << "b.txt" << aiken << "aiken";
        QTest::newRow(".txt without") << "b.txt" << gift << "gift";
        QTest::newRow(".gift with ANSWER:") << "b.gift" << aiken << "gift";
        QTest::newRow(".aiken") << "b.aiken" << aiken << "aiken";
        QTest::newRow(".Aiken without ANSWER:") << "b.Aiken" << gift << "aiken";
        QTest::newRow(".xml") << "b.xml" << QByteArray() << "xml";
        QTest::newRow(".csv") << "b.csv" << QByteArray() << "csv";
        QTest::newRow(".doc") << "b.doc" << gift << "";
        QTest::newRow("none") << "gift" << gift << "";
    }
    void formatOfFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        const std::optional<Format> found = BankFormats::ofFile(name, bytes);
        QCOMPARE(found ? BankFormats::nameOf(*found) : QString(), format);
    }

    // ---- The tool ----

    // Import appends after the bank's questions, which stay as they were; numbers go on after
    // the highest. Without a folder the tool takes the bank beside itself.
    void importAppendsAfterTheBank()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), {1, 2, 10}));
        const QList<QuestionRecord> before = BankFixture::everything(dir.path());
        const QString tool = dir.filePath("bank");
        QVERIFY(QFile::copy(QStringLiteral(BANK_TOOL), tool));
        const QString file = QDir(kFixtures).filePath("documented.gift");

        const Run run = runTool({"import", file}, tool);
        QCOMPARE(run.exitCode, 0);
        const QList<QuestionRecord> after = BankFixture::everything(dir.path());
        const BankFormats::Reading reading = BankFormats::read(Format::Gift, contents(file));
        QCOMPARE(after.mid(0, 3), before);
        QCOMPARE(numbersOf(after.mid(3)), (QList<qint64>{11, 12, 13, 14, 15, 16, 17}));
        compareRows(rowsOf(after.mid(3)), rowsOf(reading.questions));
        QVERIFY2(run.out.contains("Добавлено вопросов: 7 (№ 11–17), пропущено: 7."),
                 qPrintable(run.out));
        for (const BankFormats::Problem &problem : reading.problems)
            QVERIFY2(
                run.err.contains(
                    QStringLiteral("%1:%2: %3\n").arg(file).arg(problem.line).arg(problem.reason)),
                qPrintable(run.err));
    }

    // A trial run reports the same and leaves the bank's file as it was, byte for byte.
    void dryRunWritesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 5)));
        const QByteArray before = contents(dir.filePath(BankFile::kFileName));
        const QString file = QDir(kFixtures).filePath("documented.xml");
        const Run run = runTool({"import", "--dry-run", file, dir.path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("можно добавить вопросов: 3, пропущено: 8. Ничего не записано."),
                 qPrintable(run.out));
        QVERIFY(run.err.contains(file + ":109: "));
        QCOMPARE(contents(dir.filePath(BankFile::kFileName)), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{BankFile::kFileName});
    }

    // A file of any length is read a question at a time: a trial run of 12 MB of questions
    // grows the tool's peak memory by far less than the file (it once held the file many
    // times over: 2.8 GB for 200 MB). Python's rusage reads the peak of the finished tool.
    void largeFileIsReadAQuestionAtATime_data()
    {
        QTest::addColumn<Format>("format");
        for (const Format format : kFormats)
            QTest::newRow(qPrintable(BankFormats::nameOf(format))) << format;
    }
    void largeFileIsReadAQuestionAtATime()
    {
        QFETCH(Format, format);
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), {1}));
        const auto writeQuestions = [&](const QString &name, int count) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return qint64(-1);
            BankFormats::Writer writer(format, &file);
            for (int i = 0; i < count; ++i) {
                writer.add(recordOf({QStringLiteral("Вопрос %1 о таблицах и формулах?").arg(i),
                                     QStringLiteral("первый ответ"), QStringLiteral("второй ответ"),
                                     QStringLiteral("третий ответ"), QStringLiteral("четвёртый"),
                                     QStringLiteral("C")},
                                    i + 1));
            }
            writer.finish();
            return file.size();
        };
        const QString extension = BankFormats::extensionsOf(format).first();
        const int many = 96 * 1024;
        QVERIFY(writeQuestions("small." + extension, 10) > 0);
        const qint64 size = writeQuestions("large." + extension, many);
        QVERIFY(size > 12 * 1024 * 1024);

        // Peak resident memory in KB of a trial import, and what the tool said.
        const auto peak = [&](const QString &name, QString *said) {
            QProcess python;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Under AddressSanitizer freed memory waits in quarantine; kept small, the peak
            // is the program's own.
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":quarantine_size_mb=1");
            python.setProcessEnvironment(environment);
            python.start("python3",
                         {"-c",
                          "import resource, subprocess, sys\n"
                          "r = subprocess.run(sys.argv[1:], capture_output=True)\n"
                          "sys.stdout.buffer.write(r.stdout)\n"
                          "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n",
                          QStringLiteral(BANK_TOOL), "import", "--dry-run", dir.filePath(name),
                          dir.path()});
            if (!python.waitForFinished(300000))
                return qint64(-1);
            const QStringList lines =
                QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n');
            *said = lines.first();
            return lines.last().toLongLong();
        };
        QString said;
        const qint64 small = peak("small." + extension, &said);
        QVERIFY2(said.contains("можно добавить вопросов: 10,"), qPrintable(said));
        const qint64 large = peak("large." + extension, &said);
        QVERIFY2(said.contains(QStringLiteral("можно добавить вопросов: %1,").arg(many)),
                 qPrintable(said));
        QVERIFY2(small > 0 && large - small < size / 1024 / 2,
                 qPrintable(QStringLiteral("%1 KB more for a file of %2 KB")
                                .arg(large - small)
                                .arg(size / 1024)));
    }

    // A broken file: its problems as file:line:, the good questions taken, the format named
    // when the extension does not tell it.
    void importReportsProblemsAtTheirLines()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), {1}));
        const QString file = dir.filePath("вопросы.dat");
        QVERIFY(save(file, "Первый? {=a ~b ~c ~d}\n\n::Второй::Второй?\n{\n=a ~b ~c ~d\n\n"
                           "Третий? {~a ~b =c ~d}\n"));
        QCOMPARE(runTool({"import", file, dir.path()}).exitCode, 2);
        QCOMPARE(BankFixture::everything(dir.path()).size(), 1);

        const Run run = runTool({"import", "--format=gift", file, dir.path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, file + ":4: фигурная скобка «{» не закрыта\n");
        const QList<QuestionRecord> after = BankFixture::everything(dir.path());
        QCOMPARE(after.size(), 3);
        QCOMPARE(rowOf(after[1]), (Row{"Первый?", "a", "b", "c", "d", "A"}));
        QCOMPARE(rowOf(after[2]), (Row{"Третий?", "a", "b", "c", "d", "C"}));
    }

    // Export then import into a fresh bank gives the same questions, for every format; the
    // Aiken file is found by its .txt name.
    void exportThenImportKeepsTheQuestions_data()
    {
        QTest::addColumn<Format>("format");
        for (const Format format : kFormats)
            QTest::newRow(qPrintable(BankFormats::nameOf(format))) << format;
    }
    void exportThenImportKeepsTheQuestions()
    {
        QFETCH(Format, format);
        QTemporaryDir dir;
        const QString from = dir.filePath("from");
        const QString to = dir.filePath("to");
        QList<Row> rows = starterBank();
        rows.append({"Строка\nвторая; «кавычки» \"и\" {скобки} =~#:", "a", "b", "c", "d", "B"});
        QVERIFY(writeBank(from, rows));
        QVERIFY(BankFixture::write(to, {}));
        const QString file = dir.filePath(fileNameFor(format));

        const Run out = runTool({"export", BankFormats::nameOf(format), file, from});
        QCOMPARE(out.exitCode, 0);
        QVERIFY2(out.out.contains("Выгружено вопросов: 49"), qPrintable(out.out));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{fileNameFor(format)});
        const Run in = runTool({"import", file, to});
        QCOMPARE(in.exitCode, 0);
        QCOMPARE(in.err, QString());
        if (format == Format::Aiken) {
            QVERIFY(out.out.contains("переносами строк (1)"));
            rows.last()[0].replace(u'\n', u' ');
        }
        compareRows(rowsOf(BankFixture::everything(to)), rows);
    }

    // Export warns when the name's extension is not one import knows the format by; a file named
    // as export expects imports again without --format.
    void exportNamesTheExtensionItExpects_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // the extensions the warning names; none: no warning
        QTest::newRow("gift as .gift") << Format::Gift << "bank.gift"
                                       << "";
        QTest::newRow("gift as .txt") << Format::Gift << "bank.txt"
                                      << "";
        QTest::newRow("aiken as .aiken") << Format::Aiken << "bank.aiken"
                                         << "";
        QTest::newRow("aiken as .AIKEN") << Format::Aiken << "bank.AIKEN"
                                         << "";
        QTest::newRow("aiken as .txt") << Format::Aiken << "bank.txt"
                                       << "";
        QTest::newRow("xml as .xml") << Format::MoodleXml << "bank.xml"
                                     << "";
        QTest::newRow("csv as .csv") << Format::Csv << "bank.csv"
                                     << "";
        QTest::newRow("aiken as .gift") << Format::Aiken << "bank.gift"
                                        << ".aiken или .txt";
        QTest::newRow("gift without extension") << Format::Gift << "bank"
                                                << ".gift или .txt";
        QTest::newRow("xml as .txt") << Format::MoodleXml << "bank.txt"
                                     << ".xml";
        QTest::newRow("csv as .xls") << Format::Csv << "bank.xls"
                                     << ".csv";
    }
    void exportNamesTheExtensionItExpects()
    {
        QFETCH(Format, format);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString from = dir.filePath("from");
        const QString to = dir.filePath("to");
        QVERIFY(writeBank(from, starterBank()));
        QVERIFY(BankFixture::write(to, {}));
        const QString file = dir.filePath(name);

        const Run out = runTool({"export", BankFormats::nameOf(format), file, from});
        QCOMPARE(out.exitCode, 0);
        QVERIFY2(out.out.contains("Выгружено вопросов: 48"), qPrintable(out.out));
        if (!expected.isEmpty()) {
            QVERIFY2(out.err.contains(QStringLiteral("для формата %1 ожидается расширение %2")
                                          .arg(BankFormats::nameOf(format), expected)),
                     qPrintable(out.err));
            QVERIFY2(out.err.contains("--format=" + BankFormats::nameOf(format)),
                     qPrintable(out.err));
            return;
        }
        QCOMPARE(out.err, QString());
        const Run in = runTool({"import", file, to});
        QCOMPARE(in.exitCode, 0);
        QCOMPARE(in.err, QString());
        compareRows(rowsOf(BankFixture::everything(to)), starterBank());
    }

    // An existing file is replaced only with --force; records the files cannot hold are named
    // and left out.
    void exportRefusesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString bank = dir.filePath("bank");
        QVERIFY(BankFixture::write(bank, {1, 2, 3}));
        QVERIFY(BankFixture::overwrite(bank, 2, Field::Otvet, "Z"));
        const QString file = dir.filePath("out.csv");
        QVERIFY(save(file, "не трогать"));

        const Run refused = runTool({"export", "csv", file, bank});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.err.contains("--force"));
        QCOMPARE(contents(file), QByteArray("не трогать"));

        const Run forced = runTool({"export", "csv", file, bank, "--force"});
        QCOMPARE(forced.exitCode, 0);
        QVERIFY2(forced.err.contains("Вопрос № 2 не выгружен: правильный ответ «Z»"),
                 qPrintable(forced.err));
        const BankFormats::Reading reading = BankFormats::read(Format::Csv, contents(file));
        QCOMPARE(rowsOf(reading.questions),
                 rowsOf({BankFixture::everything(bank)[0], BankFixture::everything(bank)[2]}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"});
    }

    void usageAndFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing") << QStringList{} << 2 << "Использование";
        QTest::newRow("unknown command") << QStringList{"move", "a", "b"} << 2 << "bank export";
        QTest::newRow("import without a file") << QStringList{"import"} << 2 << "bank import";
        QTest::newRow("unknown option")
            << QStringList{"import", "a.gift", "--fast"} << 2 << "Использование";
        QTest::newRow("unknown import format")
            << QStringList{"import", "a.gift", "--format=pdf"} << 2 << "«pdf»";
        QTest::newRow("export without a file")
            << QStringList{"export", "gift"} << 2 << "Использование";
        QTest::newRow("unknown export format")
            << QStringList{"export", "pdf", "a.pdf"} << 2 << "«pdf»";
        QTest::newRow("missing file") << QStringList{"import", "/nonexistent/a.gift"} << 1
                                      << "Не удалось прочитать файл /nonexistent/a.gift: такого "
                                         "файла нет.";
        QTest::newRow("a folder for a file")
            << QStringList{"import", "%BANK%", "%BANK%"} << 1 << "это папка, а не файл.";
        QTest::newRow("export into a missing folder")
            << QStringList{"export", "gift", "/nonexistent/a.gift", "%BANK%"} << 1
            << "Не удалось создать файл /nonexistent/a.gift: нет папки /nonexistent.";
        const QString special =
            QStringLiteral("это не обычный файл, а канал, устройство или сокет.");
        const QString nowhere = QStringLiteral("это ссылка, которая никуда не ведёт.");
        QTest::newRow("import of a named pipe")
            << QStringList{"import", "--dry-run", "%BANK%/pipe.gift", "%BANK%"} << 1 << special;
        QTest::newRow("import of an endless device")
            << QStringList{"import", "--dry-run", "--format=gift", "/dev/zero", "%BANK%"} << 1
            << special;
        QTest::newRow("import of a link that leads nowhere")
            << QStringList{"import", "--dry-run", "%BANK%/dangling.gift", "%BANK%"} << 1 << nowhere;
        QTest::newRow("export onto a link that leads nowhere")
            << QStringList{"export", "gift", "%BANK%/dangling.gift", "%BANK%"} << 1 << nowhere;
        QTest::newRow("export onto links in a ring")
            << QStringList{"export", "gift", "%BANK%/ring.gift", "%BANK%"} << 1 << nowhere;
        QTest::newRow("export onto a named pipe")
            << QStringList{"export", "gift", "%BANK%/pipe.gift", "%BANK%", "--force"} << 1
            << special;
        // A device node of its own, like /dev/full: the export would once have replaced it.
        QTest::newRow("export onto a device")
            << QStringList{"export", "gift", "%BANK%/full", "%BANK%", "--force"} << 1 << special;
        QTest::newRow("no bank") << QStringList{"export", "gift", "/nonexistent/a.gift",
                                                "/nonexistent"}
                                 << 1 << "Test.db";
    }
    void usageAndFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), {1}));
        // What a careless or hostile hand leaves where a question file should be.
        const QDir here(dir.path());
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/a.gift"), here.filePath("dangling.gift")));
        QVERIFY(QFile::link(here.filePath("ring2.gift"), here.filePath("ring.gift")));
        QVERIFY(QFile::link(here.filePath("ring.gift"), here.filePath("ring2.gift")));
        QCOMPARE(::mkfifo(QFile::encodeName(here.filePath("pipe.gift")).constData(), 0600), 0);
        if (arguments.contains(QStringLiteral("%BANK%/full")) &&
            ::mknod(QFile::encodeName(here.filePath("full")).constData(), S_IFCHR | 0666,
                    makedev(1, 7)) != 0)
            QSKIP("only root makes a device node");
        arguments.replaceInStrings(QStringLiteral("%BANK%"), dir.path());
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestBankFormats)
#include "tst_bankformats.moc"
