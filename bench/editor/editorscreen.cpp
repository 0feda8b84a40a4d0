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

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sodium.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Area
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    Area inside(int dx, int dy, int w, int h) const { return {x + dx, y + dy, w, h}; }
};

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

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Processor time the process has used so far, in clock ticks.
long cpuTicks(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long ticks = 0;
    // After the name: state is field 3, utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n >= 14)
            ticks += std::stol(field);
    }
    return ticks;
}

class Desktop
{
public:
    Desktop() : m_display(XOpenDisplay(nullptr))
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!m_display || !XTestQueryExtension(m_display, &event, &error, &major, &minor))
            throw Failure("no X display with the XTEST extension");
        m_root = DefaultRootWindow(m_display);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
    }
    ~Desktop() { XCloseDisplay(m_display); }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // What the area shows now, pixel by pixel.
    std::string picture(const Area &area)
    {
        XImage *image = XGetImage(m_display, m_root, area.x, area.y, unsigned(area.width),
                                  unsigned(area.height), AllPlanes, ZPixmap);
        if (!image)
            throw Failure("the X server gave no picture");
        std::string pixels(image->data, size_t(image->bytes_per_line) * size_t(image->height));
        XDestroyImage(image);
        return pixels;
    }

    void click(const Area &area)
    {
        XTestFakeMotionEvent(m_display, -1, area.x + area.width / 2, area.y + area.height / 2,
                             CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    void key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }

    void type(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            const char name[2] = {*c, 0};
            key(XStringToKeysym(name));
        }
    }

    // Forgets the windows mapped so far, so that waitForWindow() sees only newer ones.
    void forgetMappedWindows() { XSync(m_display, True); }

    // The place on screen of the next window the process maps at least `minWidth` wide.
    Area waitForWindow(pid_t pid, int minWidth, Clock::duration timeout)
    {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != MapNotify || windowPid(event.xmap.window) != pid)
                    continue;
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(m_display, event.xmap.window, &attributes) ||
                    attributes.width < minWidth)
                    continue;
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(m_display, event.xmap.window, m_root, 0, 0, &x, &y, &child);
                return {x, y, attributes.width, attributes.height};
            }
            usleep(200);
        }
        throw Failure("no window appeared");
    }

    // The time from `start` to the first picture of the area that then stayed the same for
    // `quiet` while the process used next to no processor time.
    Clock::duration settled(const Area &area, pid_t pid, Clock::time_point start,
                            Clock::duration quiet, const std::optional<std::string> &before)
    {
        const auto until = start + 60s;
        std::string shown = picture(area);
        Clock::time_point changedAt = Clock::now();
        Clock::time_point spellStart = changedAt;
        long spellTicks = cpuTicks(pid);
        while (Clock::now() < until) {
            // Asking often enough to time to a millisecond or two, seldom enough to leave the
            // processor to the program and the X server.
            usleep(1000);
            const Clock::time_point asked = Clock::now();
            std::string now = picture(area);
            if (now != shown) {
                shown = std::move(now);
                changedAt = spellStart = asked;
                spellTicks = cpuTicks(pid);
                continue;
            }
            if (asked - spellStart < quiet)
                continue;
            const long ticks = cpuTicks(pid);
            if (ticks - spellTicks <= 2) {
                if (before && shown == *before)
                    throw Failure("the input changed nothing on screen");
                return changedAt - start;
            }
            spellStart = asked; // still busy: the picture may yet change
            spellTicks = ticks;
        }
        throw Failure("the screen did not settle within a minute");
    }

private:
    long windowPid(Window window)
    {
        static const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display *m_display;
    Window m_root;
};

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
    const QByteArray program = QDir(folder).filePath(QStringLiteral("test")).toLocal8Bit();
    screen.forgetMappedWindows();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(QFile::encodeName(folder).constData()) != 0)
            _exit(127);
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    struct Reaper
    {
        pid_t pid;
        ~Reaper()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{pid};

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
