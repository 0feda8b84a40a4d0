// editorscreen: the question editor as the teacher meets it, on the X display.
//
//   editorscreen RUNS PROGRAM
//
// Makes scratch copies of the test program, each beside its own bank and a settings file whose
// administrator password is cheap to check, and measures on each copy, with real input events
// sent through the XTEST extension and pixels read back from the X server:
//   - opening: the click on "ОK" (administrator chosen, password typed) to the grid's rows on
//     screen;
//   - a row move: the Down or Up key in the grid to the grid showing the new current row;
//   - "Записать": the click on the button to the grid showing the stored question.
// A measurement ends at the first picture of the grid that then stays unchanged for a quiet
// spell while the program sits idle. Each round starts every copy once, so drift hits all alike.
// Prints two tables: a small bank against a large one, and short texts against 10 MB texts.
#include "benchbank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

// After Qt's headers: Xlib's macros would spoil them.
#include "xdesktop.h"

#include <sodium.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace XDesktop;
using namespace std::chrono_literals;

// Where the controls lie in their windows, as the test program lays them out.
constexpr int kEditorWidth = 916;
const Area kRoleBox{16, 8, 273, 21};
const Area kPasswordEdit{16, 40, 161, 21};
const Area kOkButton{304, 8, 105, 25};
const Area kGrid{368, 8, 537, 273};
const Area kMemos[] = {{8, 24, 345, 49},
                       {48, 88, 257, 25},
                       {48, 128, 257, 25},
                       {48, 168, 257, 25},
                       {48, 208, 257, 25}};
const Area kThirdOption{312, 168, 17, 17};
const Area kWriteButton{8, 248, 137, 33};
// Below the grid's titles, in the first row of the Nomer column.
constexpr int kFirstRowX = 40;
constexpr int kFirstRowY = 30;

const char kPassword[] = "benchpass";

struct Samples
{
    std::vector<double> opens;
    std::vector<double> moves;
    std::vector<double> writes;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double slowest(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

// One start of the program in its folder: opens the editor, moves down six rows and back up,
// writes one question.
void measureStart(Desktop &screen, const QString &folder, Samples &samples)
{
    screen.forgetMappedWindows();
    const Started program(
        QFile::encodeName(QDir(folder).filePath(QStringLiteral("test"))).toStdString(),
        QFile::encodeName(folder).toStdString());
    const pid_t pid = program.pid();

    const Area access = screen.waitForWindow(pid, 1, 20s);
    usleep(300000);
    screen.click(access.inside(kRoleBox.x, kRoleBox.y, kRoleBox.width, kRoleBox.height));
    usleep(100000);
    screen.key(XK_Up); // from "Пользователь" to "Администратор"
    usleep(200000);
    screen.click(
        access.inside(kPasswordEdit.x, kPasswordEdit.y, kPasswordEdit.width, kPasswordEdit.height));
    usleep(100000);
    screen.type(kPassword);
    usleep(200000);

    screen.forgetMappedWindows();
    const auto clicked = Clock::now();
    screen.click(access.inside(kOkButton.x, kOkButton.y, kOkButton.width, kOkButton.height));
    const Area editor = screen.waitForWindow(pid, kEditorWidth, 20s);
    const Area grid = editor.inside(kGrid.x, kGrid.y, kGrid.width, kGrid.height);
    samples.opens.push_back(milliseconds(screen.settled(grid, pid, clicked, 1s, std::nullopt)));

    screen.click(editor.inside(kGrid.x + kFirstRowX, kGrid.y + kFirstRowY, 1, 1));
    (void)screen.settled(grid, pid, Clock::now(), 500ms, std::nullopt);
    for (const KeySym direction : {XK_Down, XK_Up}) {
        for (int step = 0; step < 6; ++step) {
            const std::string before = screen.picture(grid);
            const auto pressed = Clock::now();
            screen.key(direction);
            samples.moves.push_back(
                milliseconds(screen.settled(grid, pid, pressed, 400ms, before)));
        }
    }

    for (const Area &memo : kMemos) {
        screen.click(editor.inside(memo.x, memo.y, memo.width, memo.height));
        screen.type("abc");
    }
    screen.click(
        editor.inside(kThirdOption.x, kThirdOption.y, kThirdOption.width, kThirdOption.height));
    usleep(200000);
    const std::string before = screen.picture(grid);
    const auto pressed = Clock::now();
    screen.click(
        editor.inside(kWriteButton.x, kWriteButton.y, kWriteButton.width, kWriteButton.height));
    samples.writes.push_back(milliseconds(screen.settled(grid, pid, pressed, 600ms, before)));
}

// A settings file whose password takes the least work Argon2id allows to check, so that the
// opening measures the editor, not the password.
bool writeSettings(const QString &folder)
{
    char hash[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 ||
        crypto_pwhash_str(hash, kPassword, sizeof kPassword - 1, crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0)
        return false;
    QFile file(QDir(folder).filePath(QStringLiteral("test.ini")));
    return file.open(QIODevice::WriteOnly) &&
           file.write(QByteArray("[General]\nAdminPassword=\"") + hash + "\"\n") > 0;
}

// Gives six records of the bank one text of 10 MB (in UTF-8, as the file keeps it) each: the
// question of the first, option A of the second, and so on to the right answer of the sixth.
bool enlargeTexts(const QString &folder)
{
    const QString connection = QStringLiteral("enlarge");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("Test.db")));
        ok = db.open();
        const char *columns[] = {"Vopros", "OtvetA", "OtvetB", "OtvetC", "OtvetD", "Otvet"};
        const QString phrase = QStringLiteral("Очень длинный текст из другой программы. ");
        const QString text = phrase.repeated(10 * 1024 * 1024 / phrase.toUtf8().size());
        QSqlQuery query(db);
        for (int k = 0; ok && k < 6; ++k) {
            ok = query.prepare(QStringLiteral("UPDATE Test SET %1 = ? WHERE Nomer = ?")
                                   .arg(QLatin1String(columns[k]))) &&
                 (query.addBindValue(text), query.addBindValue(k + 1), query.exec());
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

struct Bank
{
    QString name;
    int size;
    bool largeTexts;
    QString folder;
    Samples samples;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir scratch;
    std::vector<Bank> banks{
        {QStringLiteral("1000 questions"), 1000, false, {}, {}},
        {QStringLiteral("1000000 questions"), 1000000, false, {}, {}},
        {QStringLiteral("1000 questions, six 10 MB texts"), 1000, true, {}, {}}};
    std::fprintf(stderr, "building the banks...\n");
    for (size_t i = 0; i < banks.size(); ++i) {
        Bank &bank = banks[i];
        bank.folder = scratch.filePath(QString::number(i));
        if (!BenchBanks::write(bank.folder, bank.size) ||
            (bank.largeTexts && !enlargeTexts(bank.folder)) || !writeSettings(bank.folder) ||
            !QFile::copy(program, QDir(bank.folder).filePath(QStringLiteral("test")))) {
            std::fprintf(stderr, "editorscreen: cannot make %s\n", qPrintable(bank.folder));
            return 1;
        }
    }
    ::sync(); // every file on disk before the clock runs

    try {
        Desktop screen;
        for (int run = 0; run < runs; ++run) {
            for (Bank &bank : banks)
                measureStart(screen, bank.folder, bank.samples);
        }
    } catch (const Failure &e) {
        std::fprintf(stderr, "editorscreen: %s\n", e.what());
        return 1;
    }

    const Samples &small = banks[0].samples;
    const Samples &large = banks[1].samples;
    const Samples &longTexts = banks[2].samples;
    std::printf("| operation | %d questions (median, ms) | %d questions (median, ms) | ratio | "
                "goal | met |\n",
                banks[0].size, banks[1].size);
    std::printf("|---|---|---|---|---|---|\n");
    const auto sizeRow = [](const char *what, const std::vector<double> &a,
                            const std::vector<double> &b) {
        const double ratio = median(b) / median(a);
        std::printf("| %s | %.1f | %.1f | %.2f | ≤ 3 | %s |\n", what, median(a), median(b), ratio,
                    verdict(ratio));
    };
    sizeRow("\"ОK\" to the editor's rows on screen", small.opens, large.opens);
    sizeRow("a key to the next row shown current", small.moves, large.moves);
    sizeRow("\"Записать\" to the question shown in the grid", small.writes, large.writes);

    std::printf("\n| operation | short texts (median, ms) | six 10 MB texts (median, ms) | "
                "six 10 MB texts (slowest, ms) | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    const double openRatio = median(longTexts.opens) / median(small.opens);
    std::printf("| \"ОK\" to the editor's rows on screen | %.1f | %.1f | %.1f | %.2f | ratio ≤ 2 | "
                "%s |\n",
                median(small.opens), median(longTexts.opens), slowest(longTexts.opens), openRatio,
                openRatio <= 2 ? "met" : "**missed**");
    std::printf("| a key to the next row shown current | %.1f | %.1f | %.1f | %.2f | < 50 ms | "
                "%s |\n",
                median(small.moves), median(longTexts.moves), slowest(longTexts.moves),
                median(longTexts.moves) / median(small.moves),
                median(longTexts.moves) < 50 ? "met" : "**missed**");
    std::printf("| \"Записать\" to the question shown in the grid | %.1f | %.1f | %.1f | %.2f | | "
                "|\n",
                median(small.writes), median(longTexts.writes), slowest(longTexts.writes),
                median(longTexts.writes) / median(small.writes));
    return 0;
}
