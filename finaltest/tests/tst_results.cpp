// The teacher's results program: its door, its grid and filters, a check's details, and both
// exports read back by readers that are not ours (Python's csv and zipfile).
#include "adminpassword.h"
#include "attempt.h"
#include "bankfixture.h"
#include "journal.h"
#include "outcome.h"
#include "passwordwindow.h"
#include "resultsexport.h"
#include "resultswindow.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

using namespace WindowTest;

namespace {

JournalEntry entry(const QString &student, const QString &group, const QDateTime &checked,
                   int correct, int check = 1)
{
    JournalEntry e;
    e.attempt = QStringLiteral("attempt-") + student;
    e.check = check;
    e.student = student;
    e.group = group;
    e.computer = QStringLiteral("pc-07");
    e.began = checked.addSecs(-600);
    e.checked = checked;
    e.correct = correct;
    e.mark = Attempt::markOf(correct);
    for (int k = 1; k <= Attempt::kSize; ++k) {
        e.questions << k * 3;
        e.keys << BankFixture::answerOf(k * 3);
        e.answers << (k <= correct ? e.keys.last() : (k == 20 ? QString() : QStringLiteral("D")));
    }
    return e;
}

QDateTime localDay(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0)).toUTC();
}

// What Python makes of a file: the CSV's rows, or the workbook's first sheet, as JSON.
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

// The sheet's cells row by row: shared strings resolved, numbers as numbers.
const QString kReadXlsx = QStringLiteral(R"(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = [''.join(t.text or '' for t in si.iter('{%s}t' % ns['m']))
          for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)]
rows = []
for row in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter('{%s}row' % ns['m']):
    cells = []
    for c in row.findall('m:c', ns):
        v = c.find('m:v', ns)
        if c.get('t') == 's':
            cells.append(shared[int(v.text)])
        elif c.find('m:f', ns) is not None:
            cells.append({'formula': c.find('m:f', ns).text})
        else:
            cells.append(float(v.text))
    rows.append(cells)
print(json.dumps(rows))
)");

QJsonArray expectedRows(const QList<JournalEntry> &entries, bool workbook)
{
    QJsonArray rows{QJsonArray::fromStringList(ResultsExport::titles())};
    for (const JournalEntry &e : entries) {
        QJsonArray row;
        const QStringList fields = ResultsExport::row(e);
        for (int c = 0; c < fields.size(); ++c) {
            if (workbook && c >= 5 && c <= 7)
                row << fields[c].toDouble();
            else if (!workbook && QList{2, 3, 4, 9, 10, 11}.contains(c) &&
                     QStringLiteral("=+-@").contains(fields[c][0]))
                row << QLatin1Char('\'') + fields[c];
            else
                row << fields[c];
        }
        rows << row;
    }
    return rows;
}

} // namespace

class TestResults : public QObject
{
    Q_OBJECT
private slots:
    // Both exports, read back by Python: every row and field as shown, the student's words as
    // text and never a formula, whatever they typed.
    void exportsReadBack_data()
    {
        QTest::addColumn<bool>("workbook");
        QTest::newRow("csv") << false;
        QTest::newRow("xlsx") << true;
    }
    void exportsReadBack()
    {
        QFETCH(bool, workbook);
        QList<JournalEntry> entries{
            entry(QStringLiteral("Иванова Анна"), QStringLiteral("9А"), localDay(3, 2), 19, 2),
            entry(QStringLiteral("Петров \"Пётр\"; младший"), QStringLiteral("9Б"), localDay(3, 1),
                  9),
            entry(QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), QStringLiteral("+7"),
                  localDay(2, 28), 0),
            entry(QStringLiteral(" Сидоров  Сидор "), QStringLiteral("@10"), localDay(2, 1), 15),
            entry(QStringLiteral("Кузнецова Ива"), QStringLiteral("9А"), localDay(2, 1), 0),
            entry(QStringLiteral("Орлов Олег"), QStringLiteral("9А"), localDay(1, 30), 4),
        };
        // The first answer left empty, and a journal row forged on a server: letters and the
        // attempt's id that would be formulas.
        entries[4].answers[0].clear();
        entries[5].answers[0] = QStringLiteral("=HYPERLINK(\"http://x\";\"y\")");
        entries[5].keys[0] = QStringLiteral("+1");
        entries[5].attempt = QStringLiteral("@SUM(1)");
        QTemporaryDir dir;
        const QString path = dir.filePath(workbook ? "результаты.xlsx" : "результаты.csv");
        QString error;
        QVERIFY2(succeeds(
                     [&] {
                         workbook ? ResultsExport::writeXlsx(path, entries)
                                  : ResultsExport::writeCsv(path, entries);
                     },
                     &error),
                 qPrintable(error));
        QCOMPARE(python(workbook ? kReadXlsx : kReadCsv, path), expectedRows(entries, workbook));
        if (!workbook) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            QVERIFY(bytes.contains("\r\n"));
        }
        // Nothing but the file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // A folder that is not there: refused with a message, nothing written.
        QVERIFY(!succeeds(
            [&] {
                workbook ? ResultsExport::writeXlsx(dir.filePath("нет/файл"), entries)
                         : ResultsExport::writeCsv(dir.filePath("нет/файл"), entries);
            },
            &error));
        QVERIFY(error.contains(QStringLiteral("Не удалось")));
        // A named pipe under the name: refused, and left a pipe.
        const QString pipe = dir.filePath("канал");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(!succeeds(
            [&] {
                workbook ? ResultsExport::writeXlsx(pipe, entries)
                         : ResultsExport::writeCsv(pipe, entries);
            },
            &error));
        QVERIFY2(error.contains(QStringLiteral("не обычный файл")), qPrintable(error));
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    }

    // The window: the journal newest first, filtered by group, name and days, a check's
    // questions on a click, and the export of exactly the rows shown.
    void windowFiltersAndShowsDetails()
    {
        QTemporaryDir dir;
        std::vector<int> numbers;
        for (int n = 1; n <= 60; ++n)
            numbers.push_back(n);
        QVERIFY(BankFixture::write(dir.path(), numbers));
        const QList<JournalEntry> written{
            entry(QStringLiteral("Иванова Анна"), QStringLiteral("9А"), localDay(3, 1), 12),
            entry(QStringLiteral("Иванова Анна"), QStringLiteral("9А"), localDay(3, 1, 11), 19, 2),
            entry(QStringLiteral("Петров Пётр"), QStringLiteral("9Б"), localDay(3, 2), 15),
            entry(QStringLiteral("Сидоров Иван"), QStringLiteral("10А"), localDay(3, 5), 8),
            entry(QStringLiteral("Кузнецова Ива"), QStringLiteral("9а"), localDay(3, 9), 20),
        };
        for (const JournalEntry &e : written)
            Journal::write(dir.path(), e);

        ResultsWindow window(dir.path());
        QVERIFY(showWindow(&window));
        window.reload();
        auto grid = control<QTableWidget>(&window, "ResultsGrid");
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Кузнецова Ива")); // newest first
        QCOMPARE(window.shownEntries().last().checked, written[0].checked);

        auto groupBox = control<QComboBox>(&window, "GroupBox");
        QCOMPARE(groupBox->count(), 4); // all, 10А, 9А (and 9а), 9Б
        // The group as the newest row wrote it; MatchFixedString ignores the letter case.
        groupBox->setCurrentIndex(groupBox->findText(QStringLiteral("9А"), Qt::MatchFixedString));
        QVERIFY(groupBox->currentIndex() > 0);
        QCOMPARE(grid->rowCount(), 3); // the group's letter case does not split it
        typeText(control<QLineEdit>(&window, "NameEdit"), QStringLiteral("ива"));
        QCOMPARE(grid->rowCount(), 3); // Иванова twice, Кузнецова Ива
        auto from = control<QDateEdit>(&window, "FromEdit");
        auto to = control<QDateEdit>(&window, "ToEdit");
        from->setDate(QDate(2026, 3, 1));
        to->setDate(QDate(2026, 3, 1));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(control<QLabel>(&window, "CountLabel")->text(),
                 QStringLiteral("Показано попыток: 2 из 5"));

        // A click on the second check shows its twenty questions with their texts.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(0, 1)).center());
        auto details = control<QTableWidget>(&window, "DetailsGrid");
        QCOMPARE(details->rowCount(), 20);
        QCOMPARE(details->item(0, 1)->text(), QStringLiteral("3"));
        QCOMPARE(details->item(0, 2)->text(), QStringLiteral("Вопрос 3"));
        QCOMPARE(details->item(19, 3)->text(), QStringLiteral("")); // left unmarked
        QCOMPARE(details->item(19, 4)->text(), BankFixture::answerOf(60));

        QTemporaryDir out;
        QVERIFY(window.saveCsv(out.filePath("9А.csv")));
        const QJsonArray saved = python(kReadCsv, out.filePath("9А.csv"));
        QCOMPARE(saved.size(), 3); // the titles and the two rows shown
        QCOMPARE(saved[1].toArray()[2].toString(), QStringLiteral("Иванова Анна"));

        from->setDate(from->minimumDate()); // "любой день" again
        to->setDate(to->minimumDate());
        groupBox->setCurrentIndex(0);
        QCOMPARE(grid->rowCount(), 4); // and Сидоров Иван of 10А
        QCOMPARE(grid->item(3, 2)->text(), QStringLiteral("9А"));
    }

    void emptyJournalSaysHowToTurnItOn()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), {1, 2}));
        ResultsWindow window(dir.path());
        window.reload();
        QCOMPARE(control<QTableWidget>(&window, "ResultsGrid")->rowCount(), 0);
        QVERIFY(control<QLabel>(&window, "CountLabel")->text().contains("Journal=on"));
    }

    // The door lets in the administrator's password alone and never shows what was typed.
    void doorTakesOnlyThePassword()
    {
        QTemporaryDir dir;
        PasswordWindow door(dir.path());
        QVERIFY(showWindow(&door));
        QSignalSpy accepted(&door, &PasswordWindow::accepted);
        auto edit = control<QLineEdit>(&door, "PasswordEdit");
        auto ok = control<QPushButton>(&door, "OkButton");
        const auto attempt = [&](const QString &typed) {
            typeText(edit, typed);
            return answerMessageBoxes([&] {
                ok->click();
                // The check has ended once "ОK" takes input again and no box is left open.
                QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled() && !QApplication::activeModalWidget(),
                                         10000);
            });
        };
        MessageBoxes boxes = attempt(QStringLiteral("учитель"));
        QCOMPARE(boxes.first().text, QStringLiteral("Пароль администратора не задан. Задайте его "
                                                    "программой set-admin-password из папки "
                                                    "программы test."));
        QString error;
        QVERIFY(succeeds(
            [&dir] {
                AdminPassword::store(AdminPassword::settingsPath(dir.path()),
                                     QStringLiteral("учитель"));
            },
            &error));
        boxes = attempt(QStringLiteral("ученик"));
        QCOMPARE(boxes.first().text, QStringLiteral("Пароль не верный!!!"));
        QVERIFY(!boxes.first().text.contains(QStringLiteral("ученик")));
        QCOMPARE(edit->text(), QString());
        QCOMPARE(accepted.count(), 0);
        boxes = attempt(QStringLiteral("учитель"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(accepted.count(), 1);
    }
};

QTEST_MAIN(TestResults)
#include "tst_results.moc"
