// The questions' view of the results journal, on a file bank and on the lab's server: in the
// results window (sorted, a question shown on a double-click, saved) and from the command line
// behind the administrator password, its CSV read back by Python's csv module and by Gnumeric's
// ssconvert, and the command line's refusals.
#include "adminpassword.h"
#include "attempt.h"
#include "itemanalysis.h"
#include "journal.h"
#include "labserver.h"
#include "markschart.h"
#include "outcome.h"
#include "resultswindow.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

#include <sys/stat.h>

using namespace WindowTest;

namespace {

const QString kDatabase = QStringLiteral("tst_itemsview");
const QString kPassword = QStringLiteral("Учитель-42");
// The bank holds 1 … 29; question 30 was drawn and then removed.
constexpr int kBankSize = 29;
constexpr qint64 kRemoved = 30;

std::vector<qint64> bankNumbers()
{
    std::vector<qint64> numbers;
    for (qint64 n = 1; n <= kBankSize; ++n)
        numbers.push_back(n);
    return numbers;
}

QString keyOf(qint64 number)
{
    return LabServer::numberedRecord(number).value(Field::Otvet);
}

// The journal of two groups over three days: 40 students, each drawing 20 of the 30 questions,
// right where the question's number and the student's place make it so; every fourth checks
// again with all mended.
QList<JournalEntry> classJournal()
{
    QList<JournalEntry> rows;
    const QString letters = QStringLiteral("ABCD");
    for (int s = 0; s < 40; ++s) {
        JournalEntry e;
        e.attempt =
            QStringLiteral("{0000%1-0000-0000-0000-000000000000}").arg(s, 4, 10, QChar('0'));
        e.check = 1;
        e.student = QStringLiteral("Ученик %1").arg(s);
        e.group = s % 2 ? QStringLiteral("9Б") : QStringLiteral("9А");
        e.computer = QStringLiteral("pc-%1").arg(s);
        e.began = QDateTime(QDate(2026, 3, 1 + s % 3), QTime(9, s), Qt::UTC);
        e.checked = e.began.addSecs(900);
        for (int k = 0; k < Attempt::kSize; ++k) {
            const qint64 number = (s * 11 + k) % 30 + 1;
            e.questions << number;
            e.keys << keyOf(number);
            const int key = int(letters.indexOf(e.keys.last()));
            const bool right = (number * 7 + s) % 10 < 6 + s % 4;
            e.answers << (right ? e.keys.last()
                                : ((number + s) % 9 == 0 ? QString()
                                                         : letters.mid((key + 1) % 4, 1)));
            e.correct += right ? 1 : 0;
        }
        e.mark = Attempt::markOf(e.correct);
        rows << e;
        if (s % 4 == 0) {
            JournalEntry again = e;
            again.check = 2;
            again.checked = e.checked.addSecs(120);
            again.answers = again.keys;
            again.correct = Attempt::kSize;
            again.mark = 5;
            rows << again;
        }
    }
    return rows;
}

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// The rows into the place's journal: through Journal::write into the file, or as the server's
// check writes them into its table.
bool writeJournal(const LabServer::BankPlace &place, const QList<JournalEntry> &rows,
                  QString *error)
{
    if (!place.server) {
        return succeeds(
            [&] {
                for (const JournalEntry &e : rows)
                    Journal::write(place.folder(), e);
            },
            error);
    }
    QStringList values;
    for (const JournalEntry &e : rows) {
        QStringList numbers;
        for (const qint64 n : e.questions)
            numbers << QString::number(n);
        QStringList answers;
        for (const QString &a : e.answers)
            answers << (a.isEmpty() ? QStringLiteral("-") : a);
        values << QStringLiteral("('%1', %2, '%3', '%4', '%5', '%6', '%7', %8, %9, '%10', '%11', "
                                 "'%12')")
                      .arg(e.attempt)
                      .arg(e.check)
                      .arg(e.student, e.group, e.computer, timeText(e.began), timeText(e.checked))
                      .arg(e.correct)
                      .arg(e.mark)
                      .arg(numbers.join(' '), answers.join(' '), e.keys.join(' '));
    }
    return LabServer::admin(
        place.database,
        {QStringLiteral("INSERT INTO Journal (Attempt, CheckNo, Student, Grp, Computer, Began, "
                        "Checked, Correct, Mark, Questions, Answers, Keys) VALUES ") +
         values.join(QStringLiteral(", "))},
        error);
}

// What the test itself counts for a question over the first checks of the rows: drawn, right.
QPair<int, int> counted(const QList<JournalEntry> &rows, qint64 number)
{
    int drawn = 0, right = 0;
    for (const JournalEntry &e : rows) {
        if (e.check != 1)
            continue;
        const qsizetype k = e.questions.indexOf(number);
        if (k < 0)
            continue;
        ++drawn;
        right += e.answers[k] == e.keys[k] ? 1 : 0;
    }
    return {drawn, right};
}

QList<JournalEntry> ofGroup(const QList<JournalEntry> &rows, const QString &group, QDate from,
                            QDate to)
{
    QList<JournalEntry> kept;
    for (const JournalEntry &e : rows) {
        const QDate day = e.checked.toLocalTime().date();
        if ((group.isEmpty() || e.group == group) && day >= from && day <= to)
            kept << e;
    }
    return kept;
}

struct Run
{
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// The results program copied into the folder (it reads the bank beside itself), run with the
// arguments and the bytes on its standard input.
Run runResults(const QString &folder, const QStringList &arguments, const QByteArray &input)
{
    const QString program = QDir(folder).filePath(QStringLiteral("results"));
    if (!QFile::exists(program))
        QFile::copy(QStringLiteral(RESULTS_PROGRAM), program);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // No display at all: the command line must not need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            process.readAll()};
}

QJsonArray python(const QString &script, const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

const QString kReadCsv = QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';'))))
)");

// Gnumeric's ssconvert reads the file (CSV or workbook) as a Russian teacher's Gnumeric would
// and saves it in its own format, whose cells Python reads with their types: a number as a JSON
// number, anything else as text, an empty cell as "".
QJsonArray throughGnumeric(const QString &path)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.gnumeric"));
    QProcess ssconvert;
    ssconvert.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    // Its settings from memory: no settings daemon to wait for.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    ssconvert.setProcessEnvironment(environment);
    ssconvert.start(QStringLiteral("ssconvert"), {path, out});
    if (!ssconvert.waitForFinished(60000) || ssconvert.exitCode() != 0) {
        qWarning() << "ssconvert:" << ssconvert.readAll() << ssconvert.errorString();
        return {};
    }
    return python(QStringLiteral(R"(
import gzip, json, sys
import xml.etree.ElementTree as ET
cells = {}
for c in ET.fromstring(gzip.open(sys.argv[1]).read()).iter('{http://www.gnumeric.org/v10.dtd}Cell'):
    number = c.get('ValueType') == '40'
    cells[(int(c.get('Row')), int(c.get('Col')))] = float(c.text) if number else (c.text or '')
rows = max(r for r, _ in cells) + 1
cols = max(k for _, k in cells) + 1
print(json.dumps([[cells.get((r, k), '') for k in range(cols)] for r in range(rows)]))
)"),
                  out);
}

// A number the view shows ("0,85") as a double.
double numberOf(const QString &text)
{
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The rows of a CSV as read back, against the report: every question once, the counts, the
// facility and the discrimination as numbers, the texts and flags as they stand.
void compareWithReport(const QJsonArray &read, const ItemAnalysis::Report &report, bool gnumeric)
{
    QCOMPARE(read.size(), report.items.size() + 1);
    QStringList header;
    for (const QJsonValue &title : read[0].toArray())
        header << title.toString();
    QCOMPARE(header, ItemAnalysis::titles());
    for (int r = 0; r < report.items.size(); ++r) {
        const ItemAnalysis::Item &item = report.items[r];
        const QJsonArray cells = read[r + 1].toArray();
        QCOMPARE(cells.size(), ItemAnalysis::titles().size());
        const QStringList fields = ItemAnalysis::row(item);
        for (int c = 0; c < fields.size(); ++c) {
            if (ItemAnalysis::isNumberColumn(c) && fields[c] != QStringLiteral("—")) {
                // Gnumeric took the decimal comma for a number, not for text; the workbook holds
                // the numbers unrounded.
                QVERIFY2(!gnumeric || cells[c].isDouble(), qPrintable(fields[c]));
                const double value = gnumeric ? cells[c].toDouble() : numberOf(cells[c].toString());
                QVERIFY2(std::abs(value - numberOf(fields[c])) <= 0.005 + 1e-9,
                         qPrintable(QString::number(value) + " against " + fields[c]));
            } else if (!(gnumeric && fields[c] == QStringLiteral("—"))) {
                QCOMPARE(cells[c].toString(), fields[c]);
            }
        }
    }
}

} // namespace

class TestItemsView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LabServer::setUpTestCase(kDatabase); }

    void places_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // The window's second view over the filtered rows: one row per question drawn in a first
    // check, the removed one among them, sorted by any column as numbers, a question shown on a
    // double-click, the marks' chart and reliability beside it, and both exports of the view.
    void windowShowsTheQuestions_data() { places_data(); }
    void windowShowsTheQuestions()
    {
        QFETCH(bool, server);
        LabServer::BankPlace place(server, kDatabase, bankNumbers());
        QVERIFY2(place.ready, qPrintable(place.error));
        const QList<JournalEntry> rows = classJournal();
        QString error;
        QVERIFY2(writeJournal(place, rows, &error), qPrintable(error));

        ResultsWindow window(place.folder());
        QVERIFY(showWindow(&window));
        window.reload();
        auto views = control<QTabWidget>(&window, "Views");
        views->setCurrentIndex(1);
        QVERIFY(control<QLabel>(&window, "FirstCheckRule")->text().contains("первая проверка"));
        auto grid = control<QTableWidget>(&window, "ItemsGrid");
        QCOMPARE(grid->rowCount(), 30);
        const ItemAnalysis::Report &report = window.itemReport();
        QCOMPARE(report.attempts, 40);
        QCOMPARE(report.rows, rows.size());
        for (const ItemAnalysis::Item &item : report.items) {
            const auto [drawn, right] = counted(rows, item.number);
            QCOMPARE(item.drawn, drawn);
            QCOMPARE(item.right, right);
            QCOMPARE(item.removed, item.number == kRemoved);
            QCOMPARE(item.text, item.number == kRemoved
                                    ? ItemAnalysis::kRemovedText
                                    : QStringLiteral("Вопрос %1").arg(item.number));
            QCOMPARE(item.key, keyOf(item.number));
        }
        QMap<int, int> marks;
        for (const JournalEntry &e : rows) {
            if (e.check == 1)
                marks[e.mark] += 1;
        }
        QCOMPARE(control<MarksChart>(&window, "MarksChart")->marks(), marks);
        QVERIFY(control<QLabel>(&window, "ReliabilityLabel")->text().contains("KR-20"));

        // Sorted by facility: numbers in order, whatever their text would sort as.
        grid->sortByColumn(4, Qt::DescendingOrder);
        for (int r = 1; r < grid->rowCount(); ++r)
            QVERIFY(numberOf(grid->item(r - 1, 4)->text()) >= numberOf(grid->item(r, 4)->text()));
        grid->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("30"));
        QCOMPARE(grid->item(0, 1)->text(), ItemAnalysis::kRemovedText);
        QCOMPARE(grid->item(20, 0)->text(), QStringLiteral("10"));

        // A double-click shows the question under the number the editor gives it.
        const auto doubleClick = [&](int row) {
            grid->scrollToItem(grid->item(row, 2));
            const QPoint where = grid->visualItemRect(grid->item(row, 2)).center();
            return answerMessageBoxes([&] {
                // As a mouse does it: a click, and the second press that makes it double.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, where);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, where);
            });
        };
        MessageBoxes boxes = doubleClick(20);
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Вопрос № 10 ")),
                 qPrintable(boxes.first().text));
        QVERIFY(boxes.first().text.contains(QStringLiteral("Ответ C на вопрос 10")));
        QVERIFY(boxes.first().text.endsWith(QStringLiteral("Верный ответ: ") + keyOf(10)));
        boxes = doubleClick(0);
        QVERIFY(boxes.first().text.contains(QStringLiteral("больше нет")));

        // The filter reaches the view: one group on one day.
        auto groups = control<QComboBox>(&window, "GroupBox");
        groups->setCurrentIndex(groups->findText(QStringLiteral("9Б")));
        const QList<JournalEntry> chosen =
            ofGroup(rows, QStringLiteral("9Б"), QDate(2000, 1, 1), QDate(2100, 1, 1));
        QCOMPARE(window.itemReport().attempts, 20);
        for (const ItemAnalysis::Item &item : window.itemReport().items)
            QCOMPARE(item.drawn, counted(chosen, item.number).first);

        // Both exports of the view, read by Gnumeric; the CSV by Python's csv module too.
        QTemporaryDir out;
        QVERIFY(window.saveItemsCsv(out.filePath("вопросы.csv")));
        QVERIFY(window.saveItemsXlsx(out.filePath("вопросы.xlsx")));
        compareWithReport(python(kReadCsv, out.filePath("вопросы.csv")), window.itemReport(),
                          false);
        compareWithReport(throughGnumeric(out.filePath("вопросы.csv")), window.itemReport(), true);
        compareWithReport(throughGnumeric(out.filePath("вопросы.xlsx")), window.itemReport(), true);
    }

    // The command line writes the same view for scripts, filtered by group and days, once the
    // administrator's password has come on its standard input; it never repeats the password.
    void commandLineWritesTheView_data() { places_data(); }
    void commandLineWritesTheView()
    {
        QFETCH(bool, server);
        LabServer::BankPlace place(server, kDatabase, bankNumbers());
        QVERIFY2(place.ready, qPrintable(place.error));
        const QList<JournalEntry> rows = classJournal();
        QString error;
        QVERIFY2(writeJournal(place, rows, &error), qPrintable(error));
        QVERIFY(succeeds(
            [&] { AdminPassword::store(AdminPassword::settingsPath(place.folder()), kPassword); },
            &error));

        const QString file = QDir(place.folder()).filePath(QStringLiteral("вопросы 9А.csv"));
        const Run run = runResults(place.folder(),
                                   {QStringLiteral("--items"), file, QStringLiteral("--group"),
                                    QStringLiteral("9а"), QStringLiteral("--from"),
                                    QStringLiteral("02.03.2026"), QStringLiteral("--to"),
                                    QStringLiteral("2026-03-03")},
                                   kPassword.toUtf8() + "\n");
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY(!run.output.contains(kPassword.toUtf8()));

        const QList<JournalEntry> chosen =
            ofGroup(rows, QStringLiteral("9А"), QDate(2026, 3, 2), QDate(2026, 3, 3));
        QHash<qint64, QString> texts;
        for (qint64 n = 1; n <= kBankSize; ++n)
            texts.insert(n, QStringLiteral("Вопрос %1").arg(n));
        const ItemAnalysis::Report expected = ItemAnalysis::analyse(chosen, texts);
        QVERIFY(expected.attempts > 5 && expected.attempts < 20);
        for (const ItemAnalysis::Item &item : expected.items)
            QCOMPARE(item.drawn, counted(chosen, item.number).first);
        compareWithReport(python(kReadCsv, file), expected, false);
        compareWithReport(throughGnumeric(file), expected, true);
    }

    // What the command line refuses: nothing written, a Russian message, a non-zero exit, and
    // never the password typed in what it prints.
    void commandLineRefuses_data()
    {
        QTest::addColumn<bool>("passwordSet");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        const QStringList items{QStringLiteral("--items"), QStringLiteral("OUT")};
        const QByteArray right = kPassword.toUtf8() + "\n";
        QTest::newRow("wrong password")
            << true << items << QByteArray("Ученик-42\n") << QStringLiteral("Пароль не верный!!!");
        QTest::newRow("the password with a space after it")
            << true << items << QByteArray(kPassword.toUtf8() + " \n")
            << QStringLiteral("Пароль не верный!!!");
        QTest::newRow("nothing on standard input")
            << true << items << QByteArray() << QStringLiteral("Пароль не верный!!!");
        QTest::newRow("a megabyte on one line")
            << true << items << QByteArray(1 << 20, 'x') << QStringLiteral("Пароль не верный!!!");
        QTest::newRow("bytes that are no UTF-8") << true << items << QByteArray("\xff\xfe\xc3\n")
                                                 << QStringLiteral("Пароль не верный!!!");
        QTest::newRow("no password set")
            << false << items << right << QStringLiteral("Пароль администратора не задан");
        QTest::newRow("unknown argument")
            << true << items + QStringList{QStringLiteral("--grup"), QStringLiteral("9А")} << right
            << QStringLiteral("Неизвестный параметр «--grup»");
        QTest::newRow("a date not understood")
            << true << items + QStringList{QStringLiteral("--from"), QStringLiteral("31.02.2026")}
            << right << QStringLiteral("Не понять дату «31.02.2026»");
        QTest::newRow("--items without a file") << true << QStringList{QStringLiteral("--items")}
                                                << right << QStringLiteral("После --items");
        QTest::newRow("a named pipe for the file")
            << true << QStringList{QStringLiteral("--items"), QStringLiteral("PIPE")} << right
            << QStringLiteral("не обычный файл");
        QTest::newRow("a folder that is not there")
            << true << QStringList{QStringLiteral("--items"), QStringLiteral("NOWHERE")} << right
            << QStringLiteral("Не удалось записать файл");
    }
    void commandLineRefuses()
    {
        QFETCH(bool, passwordSet);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        // One bank folder with the password set and one without, for all the rows: the
        // password's hashing is slow on purpose.
        static std::map<bool, std::unique_ptr<LabServer::BankPlace>> places;
        std::unique_ptr<LabServer::BankPlace> &place = places[passwordSet];
        if (!place) {
            place = std::make_unique<LabServer::BankPlace>(false, kDatabase, bankNumbers());
            QVERIFY2(place->ready, qPrintable(place->error));
            QString error;
            QVERIFY2(writeJournal(*place, classJournal().mid(0, 3), &error), qPrintable(error));
            if (passwordSet) {
                QVERIFY(succeeds(
                    [&] {
                        AdminPassword::store(AdminPassword::settingsPath(place->folder()),
                                             kPassword);
                    },
                    &error));
            }
        }
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("вопросы.csv"));
        const QString pipe = out.filePath(QStringLiteral("канал"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        arguments.replaceInStrings(QStringLiteral("OUT"), file);
        arguments.replaceInStrings(QStringLiteral("PIPE"), pipe);
        arguments.replaceInStrings(QStringLiteral("NOWHERE"), out.filePath("нет/вопросы.csv"));

        const Run run = runResults(place->folder(), arguments, input);
        QVERIFY2(run.exitCode > 0, run.output.constData());
        QVERIFY2(QString::fromUtf8(run.output).contains(message), run.output.constData());
        QVERIFY(!run.output.contains(kPassword.toUtf8()));
        if (!input.isEmpty() && input.size() < 100)
            QVERIFY(!run.output.contains(input.trimmed()));
        QCOMPARE(QDir(out.path())
                     .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("канал")});
    }
};

QTEST_MAIN(TestItemsView)
#include "tst_itemsview.moc"
