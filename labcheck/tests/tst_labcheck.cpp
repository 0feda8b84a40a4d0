/*
 * Tests the checker from its parts up to the finished program. Workbooks kept as files are run
 * against the labs' descriptions, and the failed steps are compared with those expected. Damaged
 * or odd input is made on the spot: partsOf() takes a real workbook apart, a test changes or adds
 * parts, and zipOf() packs them again for Workbook::fromBytes(). The last tests start the built
 * program and read its output, exit code and CSV. The folders and the program's path come from
 * macros that the build must define.
 */
#include "labchecker.h"
#include "labdescription.h"
#include "numberformat.h"
#include "workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <zlib.h>

namespace {

const QString kWorkbooks = QStringLiteral(WORKBOOKS_DIR);
const QString kLabs = QStringLiteral(LABS_DIR);

// A missing fixture aborts the whole run through qFatal(), since a helper that returns a value
// cannot use QVERIFY.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Writes the low bytes first, as zip wants them: the value 20 in width 2 becomes 14 00, and
// 0x04034b50 in width 4 becomes the letters PK followed by 3 and 4. The width must not exceed 4,
// the size of the value.
void put(QByteArray &out, quint32 value, int width)
{
    for (int k = 0; k < width; ++k)
        out.append(char((value >> (8 * k)) & 0xff));
}

// The tests fill this by position, as in {"readme.txt", "hello", 0, -1}, so the order of the
// fields must stay.
struct Entry
{
    QByteArray name;
    QByteArray data;
    // The zip header's flag bits, written unchanged into both headers; bit 0 marks a part as
    // encrypted.
    quint32 flags = 0;
    // The size the directory claims, when it lies.
    qint64 claimedSize = -1;
};

// A zip archive made here byte by byte, deflated by zlib, so that a test can put into it what no
// spreadsheet program would write.
QByteArray zipOf(const QList<Entry> &entries)
{
    // out receives the local headers and the packed data, while directory gathers the central
    // records. These can be appended only once every part's offset is known.
    QByteArray out;
    QByteArray directory;
    for (const Entry &e : entries) {
        // The buffer exceeds zlib's worst case, so a single deflate() call with Z_FINISH can take
        // the whole part.
        QByteArray packed(int(compressBound(uLong(e.data.size())) + 64), Qt::Uninitialized);
        z_stream s{};
        // Negative window bits give a raw deflate stream without zlib's own header and checksum,
        // which is the form a zip entry holds.
        deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(e.data.constData()));
        s.avail_in = uInt(e.data.size());
        s.next_out = reinterpret_cast<Bytef *>(packed.data());
        s.avail_out = uInt(packed.size());
        deflate(&s, Z_FINISH);
        packed.resize(qsizetype(s.total_out));
        deflateEnd(&s);
        // The checksum is taken over the real data, so an entry with a claimed size lies about its
        // size alone.
        const quint32 crc =
            crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size()));
        const quint32 size = quint32(e.claimedSize >= 0 ? e.claimedSize : e.data.size());
        // Taken before the local header is appended, because the central record must point at
        // where that header starts.
        const qint64 offset = out.size();
        // The two headers share most of their fields in the same order, so one pass writes both,
        // and the central one gets its extra fields where they belong.
        for (QByteArray *header : {&out, &directory}) {
            const bool central = header == &directory;
            put(*header, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                put(*header, 20, 2);
            put(*header, 20, 2);
            put(*header, e.flags, 2);
            put(*header, 8, 2);
            // Time and date, two bytes each, left at zero in one call.
            put(*header, 0, 4);
            put(*header, crc, 4);
            put(*header, quint32(packed.size()), 4);
            put(*header, size, 4);
            put(*header, quint32(e.name.size()), 2);
            put(*header, 0, 2);
            // Only the central record has a comment length, a disk number and attributes, all zero
            // here, and then the offset of the local header.
            if (central) {
                put(*header, 0, 2);
                put(*header, 0, 2);
                put(*header, 0, 2);
                put(*header, 0, 4);
                put(*header, quint32(offset), 4);
            }
            *header += e.name;
        }
        out += packed;
    }
    const qint64 at = out.size();
    out += directory;
    // The end record closes the archive. The number of entries stands in it twice, for this disk
    // and for the whole archive, in two bytes each, so this writer can describe at most 65535
    // parts; the largest test uses 5000.
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(directory.size()), 4);
    put(out, quint32(at), 4);
    put(out, 0, 2);
    return out;
}

// The parts of a real workbook, unpacked by the test's own reading of its zip.
QList<Entry> partsOf(const QByteArray &zip)
{
    QList<Entry> parts;
    qint64 at = 0;
    // Walks from one local header to the next and stops at the first other signature, which is
    // where the central directory begins. 30 is the length of a local header before its name.
    while (at + 30 <= zip.size() && zip.mid(at, 4) == QByteArray("PK\x03\x04", 4)) {
        // Reads a little-endian number from its highest byte down, the reverse of put(): the bytes
        // 14 00 give 20.
        const auto le = [&](qint64 p, int w) {
            quint32 v = 0;
            for (int k = w - 1; k >= 0; --k)
                v = (v << 8) | quint8(zip.at(p + k));
            return v;
        };
        const quint32 method = le(at + 8, 2);
        // The sizes are taken from the local header, so this reads only archives that record them
        // there and not after the data.
        const qint64 packed = le(at + 18, 4);
        const qint64 size = le(at + 22, 4);
        const qint64 nameLength = le(at + 26, 2);
        // The data starts after the name and the extra field, both of variable length. With a name
        // of 19 bytes and no extra field it lies 49 bytes past the header's start.
        const qint64 data = at + 30 + nameLength + le(at + 28, 2);
        Entry e;
        e.name = zip.mid(at + 30, nameLength);
        // Method 0 is stored data, copied as it is. Anything else is taken for raw deflate, and
        // the buffer is sized beforehand from the header.
        if (method == 0) {
            e.data = zip.mid(data, size);
        } else {
            e.data.resize(size);
            z_stream s{};
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            s.avail_in = uInt(packed);
            s.next_out = reinterpret_cast<Bytef *>(e.data.data());
            s.avail_out = uInt(size);
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
        }
        parts << e;
        at = data + packed;
    }
    return parts;
}

// Steps are numbered from 1, as in the reports, so the result at index 2 failing gives 3.
QList<int> failedSteps(const QList<StepResult> &results)
{
    QList<int> failed;
    for (int k = 0; k < results.size(); ++k) {
        if (results.at(k).status == StepResult::Status::Failed)
            failed << k + 1;
    }
    return failed;
}

// Loads the real description from the labs' folder, so a change to a lab's steps can change what
// the tests below expect.
LabDescription lab(int number)
{
    QString error;
    const std::optional<LabDescription> description =
        LabDescription::load(kLabs + QStringLiteral("/laba%1.check.ini").arg(number), &error);
    if (!description)
        qFatal("%s", qPrintable(error));
    return *description;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// runs first and fills a table, and the test of the same name is then called once per row. A new
// test must therefore be declared among the slots, and its _data slot must bear exactly its name.
class TestLabCheck : public QObject
{
    Q_OBJECT

private slots:
    void solutions_data();
    void solutions();
    void macrosAreReadNeverRun();
    void hostileFiles_data();
    void hostileFiles();
    void hostilePlaces_data();
    void hostilePlaces();
    void changedInputPutBack();
    void numberFormats_data();
    void numberFormats();
    void descriptionErrors_data();
    void descriptionErrors();
    void courseDescriptions();
    void commandLine_data();
    void commandLine();
    void teachersTable();
};

// Each workbook made by Gnumeric or LibreOffice: the steps it fails and what the first failed
// step says it found.
void TestLabCheck::solutions_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("failed");
    QTest::addColumn<QString>("found");

    const QString none;
    // Six labs by three writers give 18 rows, all expected to pass. The file names are built here,
    // so a new lab needs a workbook from each of the three.
    for (int number : {3, 4, 5, 6, 7, 9}) {
        for (const char *writer : {"gnumeric.xlsx", "libreoffice.xlsx", "libreoffice.ods"}) {
            const QString file =
                QStringLiteral("laba%1-right.").arg(number) + QLatin1StringView(writer);
            QTest::newRow(qPrintable(file)) << number << file << QList<int>{} << none;
        }
    }
    // From here on each workbook departs from the right one in a single way. The list names every
    // step that must fail because of it, which can be more than one when later steps depend on the
    // same cell.
    QTest::newRow("lab 3, a revenue typed") << 3 << "laba3-typed.gnumeric.xlsx" << QList<int>{3}
                                            << "Продажи!E4: число введено вручную вместо формулы";
    QTest::newRow("lab 3, a total added cell by cell")
        << 3 << "laba3-plus.gnumeric.xlsx" << QList<int>{4}
        << "Продажи!E11: в формуле =E2+E3+E4+E5+E6+E7+E8+E9+E10 нет функции СУММ";
    QTest::newRow("lab 3, the share with one decimal")
        << 3 << "laba3-format.gnumeric.xlsx" << QList<int>{5}
        << "Продажи!F12: формат «0.0%» (процентный с 1 знаком после запятой)";
    QTest::newRow("lab 5, the average not rounded")
        << 5 << "laba5-average.gnumeric.xlsx" << QList<int>{3}
        << "Журнал!I3: в формуле =СРЗНАЧ(B3:F3) нет функции ОКРУГЛ";
    QTest::newRow("lab 5, whole averages") << 5 << "laba5-format.gnumeric.xlsx" << QList<int>{5}
                                           << "Журнал!I3: формат «0» (числовой с 0 знаками";
    // A missed test written as 0 counts as a mark everywhere it is counted.
    QTest::newRow("lab 5, a zero for a missed test")
        << 5 << "laba5-zero.gnumeric.xlsx" << QList<int>{3, 4, 6, 8}
        << "Журнал!H9: ожидалось 3, в ячейке 4";
    QTest::newRow("lab 6, the report year unfixed")
        << 6 << "laba6-relative.gnumeric.xlsx" << QList<int>{5}
        << "Оборудование!H4: в формуле =B1-E4 ссылка Оборудование!B1 без знака $";
    QTest::newRow("lab 7, a total typed") << 7 << "laba7-typed.gnumeric.xlsx" << QList<int>{3, 5}
                                          << "Макулатура!D8: нет формулы с функцией СУММ";
    QTest::newRow("lab 9, the profit typed") << 9 << "laba9-typed.gnumeric.xlsx" << QList<int>{3, 6}
                                             << "Концерт!B8: число введено вручную вместо формулы";
    QTest::newRow("lab 6, no copy for 2026") << 6 << "laba6-nosheet.gnumeric.xlsx"
                                             << QList<int>{1, 9} << "нет листа «Оборудование 2026»";
    QTest::newRow("lab 4, a price typed") << 4 << "laba4-typed.gnumeric.xlsx" << QList<int>{3, 11}
                                          << "Прайс!C3: число введено вручную вместо формулы";
    QTest::newRow("lab 4, the rate unfixed")
        << 4 << "laba4-relative.gnumeric.xlsx" << QList<int>{3}
        << "Прайс!C2: в формуле =B2*Параметры!B1 ссылка Параметры!B1 без знака $";
    QTest::newRow("lab 4, shares without decimals")
        << 4 << "laba4-format.gnumeric.xlsx" << QList<int>{7}
        << "Прайс!E2: формат «0%» (процентный с 0 знаками после запятой), а нужен процентный с "
           "2 знаками после запятой";
    QTest::newRow("lab 4, no order sheet")
        << 4 << "laba4-nosheet.gnumeric.xlsx" << QList<int>{1, 9}
        << "нет листа «Заказ»; листы книги: «Параметры», «Прайс»";
    QTest::newRow("lab 4, no names")
        << 4 << "laba4-nonames.gnumeric.xlsx" << QList<int>{8} << "в книге нет имени «Курс»";
}

void TestLabCheck::solutions()
{
    QFETCH(int, number);
    QFETCH(QString, file);
    QFETCH(QList<int>, failed);
    QFETCH(QString, found);

    QString error;
    std::unique_ptr<Workbook> book = Workbook::open(kWorkbooks + u'/' + file, &error);
    QVERIFY2(book, qPrintable(error));
    // The description is loaded anew for each row, so no row depends on a lab object left over
    // from another.
    const QList<StepResult> results = LabChecker(lab(number)).check(*book);
    QCOMPARE(failedSteps(results), failed);
    // Only the beginning is compared, so a row may give as much of the message as it needs. The
    // step's number minus one is its index in the results.
    if (!failed.isEmpty()) {
        const QString first = results.at(failed.first() - 1).found;
        QVERIFY2(first.startsWith(found), qPrintable(first));
    }
    // Every step a file cannot show is the teacher's, and only those.
    for (const StepResult &result : results) {
        // A teacher's step has no verdict, so its text is all the report can show for it.
        if (result.status == StepResult::Status::Teacher)
            QVERIFY(!result.found.isEmpty());
    }
}

// A workbook with macros is checked like any other: its macro part is never even unpacked.
void TestLabCheck::macrosAreReadNeverRun()
{
    QList<Entry> parts =
        partsOf(readAll(kWorkbooks + QStringLiteral("/laba4-right.gnumeric.xlsx")));
    for (Entry &part : parts) {
        // Two replacements, in this order, turn the plain workbook's content type into
        // application/vnd.ms-excel.sheet.macroEnabled.main+xml. The second looks for the word
        // "excel." that the first has just put in, so swapping them would leave the old prefix.
        if (part.name == "[Content_Types].xml")
            part.data.replace("spreadsheetml.sheet.main+xml", "excel.sheet.macroEnabled.main+xml")
                .replace("application/vnd.openxmlformats-officedocument.excel.",
                         "application/vnd.ms-excel.");
    }
    // A "macro" that would be a zip bomb if anything unpacked it.
    parts << Entry{"xl/vbaProject.bin", QByteArray(20 * 1024 * 1024, 'A'), 0, -1};
    QString error;
    std::unique_ptr<Workbook> book = Workbook::fromBytes(zipOf(parts), &error);
    QVERIFY2(book, qPrintable(error));
    // The macro part must be noticed, and yet the steps must come out as they do for the same
    // workbook without it.
    QVERIFY(book->hasMacros());
    QCOMPARE(failedSteps(LabChecker(lab(4)).check(*book)), QList<int>{});
}

void TestLabCheck::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray right = readAll(kWorkbooks + QStringLiteral("/laba4-right.gnumeric.xlsx"));
    const QList<Entry> parts = partsOf(right);
    // The signature of an OLE compound file, the container of old .xls workbooks and also of
    // password-protected .xlsx ones.
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The name EncryptionInfo in UTF-16, 14 characters in 28 bytes. The length is given because
    // the zero bytes would otherwise end the string at its first letter.
    const QByteArray encryption =
        QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);

    QTest::newRow("empty") << QByteArray() << "Файл пуст.";
    QTest::newRow("text") << QByteArray("Товар;Цена\nТетрадь;38\n")
                          << "Это не книга электронной таблицы";
    // This row and the next differ only in the stream's name at the end, which is what must tell a
    // protected workbook from an old one.
    QTest::newRow("encrypted workbook")
        << ole + QByteArray(600, '\0') + encryption << "Книга защищена паролем";
    QTest::newRow("old .xls") << ole + QByteArray(600, '\0')
                              << "Книга сохранена в старом формате .xls";
    QTest::newRow("truncated") << right.left(right.size() / 2) << "Файл повреждён";
    // Only the archive's very last byte is gone, so the parts are whole and the damage has to be
    // noticed from the end of the file.
    QTest::newRow("one byte short") << right.left(right.size() - 1) << "Файл повреждён";
    QByteArray flipped = right;
    // XOR with 0x55 turns over four bits, so the byte differs from the original whatever it was.
    flipped[flipped.size() / 3] = char(flipped.at(flipped.size() / 3) ^ 0x55);
    QTest::newRow("a byte changed") << flipped << "Файл повреждён";
    QTest::newRow("zip of other things")
        << zipOf({{"readme.txt", "hello", 0, -1}}) << "Это архив zip, но не книга";
    // Its mimetype names a text document, so the archive is recognised as OpenDocument and still
    // refused.
    QTest::newRow("a text document")
        << zipOf({{"mimetype", "application/vnd.oasis.opendocument.text", 0, -1},
                  {"content.xml", "<x/>", 0, -1}})
        << "Это документ OpenDocument, но не электронная таблица.";
    QList<Entry> encrypted = parts;
    // One part with the flag is enough, though its data is packed as usual and would unpack.
    encrypted.first().flags = 1;
    QTest::newRow("an encrypted part") << zipOf(encrypted) << "Книга защищена паролем";
    // 100 MB of one letter packs into some 100 KB.
    QList<Entry> bomb = parts;
    bomb << Entry{"xl/worksheets/sheet9.xml", QByteArray(100 * 1024 * 1024, 'a'), 0, -1};
    QTest::newRow("zip bomb") << zipOf(bomb) << "Книга слишком велика для проверки";
    // A part that claims to be small and inflates past what it claims.
    QList<Entry> liar = parts;
    // 8 MB behind a claimed 1000 bytes: a reader that adds up only the claimed sizes would let
    // this part through.
    liar << Entry{"xl/worksheets/sheet9.xml", QByteArray(8 * 1024 * 1024, 'a'), 0, 1000};
    QTest::newRow("a part larger than it says") << zipOf(liar) << "Файл повреждён";
    QList<Entry> many;
    for (int k = 0; k < 5000; ++k)
        many << Entry{"p" + QByteArray::number(k) + ".xml", "x", 0, -1};
    QTest::newRow("too many parts") << zipOf(many) << "В файле слишком много частей";
    QList<Entry> broken = parts;
    for (Entry &part : broken) {
        // The zip around it is intact, checksum included, so the fault can come to light only when
        // the XML is parsed.
        if (part.name == "xl/workbook.xml")
            part.data = "<workbook><sheets><sheet name=\"a\"";
    }
    QTest::newRow("broken XML") << zipOf(broken) << "Файл повреждён: его содержимое";
    // A sheet of a million rows' worth of cells within the bounds: read, slowly or not, but read.
    QByteArray huge = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                      "spreadsheetml/2006/main\"><dimension ref=\"A1:XFD1048576\"/><sheetData>"
                      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>";
    // The sheet holds one cell, XFD1048576, but its dimension claims 1048576 rows by 16384
    // columns, over 17 billion cells. Memory reserved by that claim would run out.
    huge += "</sheetData></worksheet>";
    QList<Entry> far = parts;
    for (Entry &part : far) {
        if (part.name == "xl/worksheets/sheet1.xml")
            part.data = huge;
    }
    QTest::newRow("the last cell of a sheet") << zipOf(far) << QString();
}

void TestLabCheck::hostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    // The clock covers unpacking and parsing, and for a readable workbook the check as well.
    QElapsedTimer timer;
    timer.start();
    QString error;
    std::unique_ptr<Workbook> book = Workbook::fromBytes(bytes, &error);
    // An empty message marks a row that must open. The check's results are ignored there, because
    // the changed sheet need not pass; the run only has to come to its end.
    if (message.isEmpty()) {
        QVERIFY2(book, qPrintable(error));
        LabChecker(lab(4)).check(*book);
    } else {
        // A refusal has two sides: no workbook is returned, and the message begins as the row
        // says.
        QVERIFY(!book);
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }
    // Bounded time even in a sanitizer's build.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

// What may lie where a workbook is expected: each is told without a byte read from it.
void TestLabCheck::hostilePlaces_data()
{
    // A name beginning with a slash is used as it stands; any other is looked up in the temporary
    // folder that hostilePlaces() fills.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    QTest::newRow("a named pipe") << "pipe.xlsx"
                                  << "Это не файл, а устройство или канал.";
    QTest::newRow("a link to the pipe") << "link-to-pipe.xlsx"
                                        << "Это не файл, а устройство или канал.";
    QTest::newRow("a folder") << "folder.xlsx"
                              << "Это папка, а не файл книги.";
    QTest::newRow("a dangling link") << "dangling.xlsx"
                                     << "Файл не удалось открыть.";
    QTest::newRow("a loop of links") << "loop.xlsx"
                                     << "Файл не удалось открыть.";
    // Reading this device never reaches an end, so it must be refused by its type and not by its
    // size or content.
    QTest::newRow("a device") << "/dev/zero"
                              << "Это не файл, а устройство или канал.";
    // Links are not refused as such: one that leads to a real workbook must open.
    QTest::newRow("a link to a workbook") << "link-to-book.xlsx" << QString();
}

void TestLabCheck::hostilePlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, message);

    // Each row gets a new folder with every odd entry in it, removed when the object goes out of
    // scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    // Opening a pipe for reading waits until something opens it for writing, and nothing here
    // does. Code that opened it plainly would hang the test.
    QCOMPARE(mkfifo((root + "/pipe.xlsx").constData(), 0600), 0);
    // QFile::link() takes the target first and the name of the new link second.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("pipe.xlsx")),
                        dir.filePath(QStringLiteral("link-to-pipe.xlsx"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx")));
    // No entry called "nowhere" is ever made, so this link has no target.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                        dir.filePath(QStringLiteral("dangling.xlsx"))));
    // The link's target is the link itself, so following it never arrives at a file.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("loop.xlsx")),
                        dir.filePath(QStringLiteral("loop.xlsx"))));
    QVERIFY(QFile::link(kWorkbooks + QStringLiteral("/laba4-right.libreoffice.xlsx"),
                        dir.filePath(QStringLiteral("link-to-book.xlsx"))));

    QString error;
    const QString path = name.startsWith(u'/') ? name : dir.filePath(name);
    std::unique_ptr<Workbook> book = Workbook::open(path, &error);
    if (message.isEmpty()) {
        QVERIFY2(book, qPrintable(error));
    } else {
        QVERIFY(!book);
        // The whole message is compared here, unlike in hostileFiles(), where its beginning is
        // enough.
        QCOMPARE(error, message);
    }
}

void TestLabCheck::changedInputPutBack()
{
    QString error;
    std::unique_ptr<Workbook> book =
        Workbook::open(kWorkbooks + QStringLiteral("/laba4-right.libreoffice.xlsx"), &error);
    QVERIFY2(book, qPrintable(error));
    // The sheet is called «Прайс»; asking for it in lower case shows that the lookup ignores case.
    const int price = book->sheetIndex(QStringLiteral("прайс"));
    const int order = book->sheetIndex(QStringLiteral("Заказ"));
    // Rows and columns count from 0, so 1, 2 is C2. Its value is the price 68 times the rate 12.8.
    QCOMPARE(book->cell(price, 1, 2).number, 870.4);
    // Sets B1 of the first sheet, the rate, to 10. C2 must follow at once as 68 × 10 = 680.
    book->setNumber(0, 0, 1, 10);
    QCOMPARE(book->cell(price, 1, 2).number, 680.0);
    // The order's D8 reaches the rate through other formulas and scales with it: 7520.96 × 10 /
    // 12.8 = 5875.75. The tolerance allows for rounding in the arithmetic.
    QVERIFY(qAbs(book->cell(order, 7, 3).number - 7520.96 * 10 / 12.8) < 0.001);
    // The check puts the input back, and the values with it.
    LabChecker(lab(4)).check(*book);
    // What comes back must be the 10 set above and not the file's 12.8: the check restores the
    // value it found when it began.
    QCOMPARE(book->cell(0, 0, 1).number, 10.0);
    // With the file's own rate back in place, the total must return too, which shows that the
    // formulas were recalculated and not left as they were.
    book->setNumber(0, 0, 1, 12.8);
    QVERIFY(qAbs(book->cell(order, 7, 3).number - 7520.96) < 0.001);
}

void TestLabCheck::numberFormats_data()
{
    // The kind travels as an int, and numberFormats() casts the result to match.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouping");

    using K = NumberFormat::Kind;
    QTest::newRow("general") << "General" << int(K::General) << 0 << false;
    // The tag holds a sign between the $ and the hyphen, so it names a currency. In the language
    // tags further down the hyphen follows the $ directly.
    QTest::newRow("Excel's roubles") << "#,##0.00\\ [$₽-419]" << int(K::Currency) << 2 << true;
    QTest::newRow("quoted р.") << "#,##0\"р.\"" << int(K::Currency) << 0 << true;
    QTest::newRow("dollars") << "[$$-409]#,##0.00" << int(K::Currency) << 2 << true;
    QTest::newRow("percent") << "0%" << int(K::Percent) << 0 << false;
    QTest::newRow("percent, one decimal") << "0.0%" << int(K::Percent) << 1 << false;
    QTest::newRow("date") << "dd.mm.yyyy" << int(K::Date) << 0 << false;
    // The escaped commas and spaces are dropped before the kind is chosen, so only the date
    // letters are left to decide it.
    QTest::newRow("long date with a language")
        << "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy" << int(K::Date) << 0 << false;
    // The quoted "г." is no currency sign and does not reach the plain text, so the unquoted
    // letters make this a date.
    QTest::newRow("Russian long date") << "d mmmm yyyy \"г.\"" << int(K::Date) << 0 << false;
    QTest::newRow("thousands") << "#,##0" << int(K::Number) << 0 << true;
    QTest::newRow("two decimals") << "0.00" << int(K::Number) << 2 << false;
    // Reading stops at the semicolon, so neither [Red] nor the second section has a say.
    QTest::newRow("negatives in red") << "#,##0.00;[Red]-#,##0.00" << int(K::Number) << 2 << true;
    QTest::newRow("a language tag is no currency") << "[$-419]0.00" << int(K::Number) << 2 << false;
    QTest::newRow("text") << "@" << int(K::Text) << 0 << false;
    // The tag is a lone $ without a closing bracket, which names no currency. Reading ends there,
    // and 0.0 before it still counts as one decimal.
    QTest::newRow("unclosed bracket") << "0.0[$" << int(K::Number) << 1 << false;
}

void TestLabCheck::numberFormats()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(int, decimals);
    QFETCH(bool, grouping);

    const NumberFormat format = NumberFormat::classify(code);
    QCOMPARE(int(format.kind), kind);
    QCOMPARE(format.decimals, decimals);
    QCOMPARE(format.grouping, grouping);
}

void TestLabCheck::descriptionErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    const QByteArray head = "[lab]\nnumber = 4\ncaption = Ссылки\n[step]\nname = Шаг\n";
    QTest::newRow("no lab") << QByteArray("[step]\nname = a\n")
                            << "строка 1: раздел [step] до раздела [lab].";
    QTest::newRow("unknown key") << head + "colour = red\n"
                                 << "строка 6: неизвестный ключ «colour»";
    QTest::newRow("range without a sheet") << head + "value = B2 5\n"
                                           << "строка 6: неверный диапазон «B2»";
    // B2:B4 covers three cells, and the numbers must match them one for one; only two are given.
    QTest::newRow("too few numbers") << head + "value = Лист!B2:B4 1; 2\n"
                                     << "строка 6: в ключе value 2 чисел на 3 ячеек.";
    QTest::newRow("bad number") << head + "value = Лист!B2 1,2,3\n"
                                << "строка 6: неверное значение";
    QTest::newRow("absolute without $") << head + "absolute = Лист!B2 Лист!C1\n"
                                        << "строка 6: неверное значение";
    QTest::newRow("unknown format") << head + "format = Лист!B2 money\n"
                                    << "строка 6: неверное значение";
    // 1048576 is the last row of a sheet, so this is the first one past it.
    QTest::newRow("past the sheet") << head + "formula = Лист!A1048577\n"
                                    << "строка 6: неверный диапазон";
    // The head alone makes a step with a name but neither checks nor a note for the teacher.
    QTest::newRow("a step checks nothing") << head << "шаг «Шаг» ничего не проверяет.";
    // In UTF-8 the byte cf must be followed by a continuation byte, and f0 is not one.
    QTest::newRow("not UTF-8") << QByteArray("[lab]\nnumber = 4\ncaption = \xcf\xf0\xe0\xe9\xf1\n")
                               << "файл не в кодировке UTF-8.";
    // 300 KB is over kMaxFileSize, and since the bytes go straight to parse(), the limit has to
    // hold there and not only when a file is loaded.
    QTest::newRow("too large") << head + QByteArray(300 * 1024, '#') << "файл больше 256 КБ.";
}

void TestLabCheck::descriptionErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    QString message;
    // No file of this name is read; the name is handed over so that the message can begin with it.
    QVERIFY(!LabDescription::parse(text, QStringLiteral("laba4.check.ini"), &message));
    QVERIFY2(message.startsWith(QStringLiteral("Файл laba4.check.ini")), qPrintable(message));
    QVERIFY2(message.contains(error), qPrintable(message));
}

// Every lab's description beside its page reads, numbered as its file is named.
void TestLabCheck::courseDescriptions()
{
    const QStringList files = QDir(kLabs).entryList({QStringLiteral("laba*.check.ini")});
    // Without this a wrong folder would give an empty list, and the loop would pass without
    // reading anything.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QString error;
        const std::optional<LabDescription> description =
            LabDescription::load(kLabs + u'/' + name, &error);
        QVERIFY2(description, qPrintable(error));
        // Rebuilds the file's name from the number inside it. The program finds a description by
        // such a name, so the two must agree.
        QCOMPARE(QStringLiteral("laba%1.check.ini").arg(description->number), name);
    }
}

// The teacher's tool as scripts run it: its exit code and what it prints for one file.
void TestLabCheck::commandLine_data()
{
    // Only standard output is compared with the printed column. Rows whose message goes to stderr
    // leave it empty and rest on the exit code.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");

    const QString right = kWorkbooks + QStringLiteral("/laba4-right.libreoffice.xlsx");
    const QString lab4 = kLabs + QStringLiteral("/laba4.check.ini");
    QTest::newRow("all passed") << QStringList{"4", right, "--lab", lab4} << 0
                                << "✓ 3. Цены в рублях: формула со ссылкой на курс";
    QTest::newRow("a step failed")
        << QStringList{"4", kWorkbooks + QStringLiteral("/laba4-format.gnumeric.xlsx"), "--lab",
                       lab4}
        << 1 << "✗ 7. Форматы:";
    // The description itself is passed as the workbook. It exists and can be read, so the refusal
    // must come from its content and appear in the report.
    QTest::newRow("not a workbook") << QStringList{"4", lab4, "--lab", lab4} << 2
                                    << "✗ Файл не прочитан как книга: Это не книга";
    // Lab 3 is asked for with lab 4's description, which stops the program before it opens the
    // workbook.
    QTest::newRow("another lab's description")
        << QStringList{"3", right, "--lab", lab4} << 2 << QString();
    // A lab number without any path gets the usage text.
    QTest::newRow("no files") << QStringList{"4"} << 2 << QString();
}

void TestLabCheck::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);

    QProcess check;
    // The arguments go to the program as a list, with no shell between, so spaces in a path need
    // no quoting.
    check.start(QStringLiteral(CHECK_PROGRAM), arguments);
    // Fails the test if the program has not ended within 60 seconds.
    QVERIFY(check.waitForFinished(60000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    QCOMPARE(check.exitCode(), exitCode);
    QVERIFY2(out.contains(printed), qPrintable(out));
}

// A folder of the class's files: a table of files by steps, and the same as CSV.
void TestLabCheck::teachersTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"laba4-right.gnumeric.xlsx", "laba4-relative.gnumeric.xlsx"})
        QVERIFY(QFile::copy(kWorkbooks + u'/' + QLatin1StringView(name),
                            dir.filePath(QLatin1StringView(name))));
    // Begins like a zip archive but holds nothing more of one, so it must appear in the table as
    // damaged while the other files are still checked.
    QFile junk(dir.filePath(QStringLiteral("broken.xlsx")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("PK\x03\x04 not really");
    junk.close();
    // Excel's lock file beside an open workbook is no student's work.
    QFile lock(dir.filePath(QStringLiteral("~$laba4-right.gnumeric.xlsx")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    // The CSV goes into the folder being checked. It does not disturb the list, which is made
    // before the CSV is written and takes only workbooks' extensions.
    const QString csv = dir.filePath(QStringLiteral("report.csv"));
    QProcess check;
    check.start(QStringLiteral(CHECK_PROGRAM),
                {QStringLiteral("4"), dir.path(), QStringLiteral("--csv"), csv,
                 QStringLiteral("--lab"), kLabs + QStringLiteral("/laba4.check.ini")});
    QVERIFY(check.waitForFinished(60000));
    // One unreadable file is enough for 2, although another file has a failed step, which alone
    // would give 1.
    QCOMPARE(check.exitCode(), 2);
    const QStringList lines = QString::fromUtf8(check.readAllStandardOutput()).split(u'\n');
    // Finds a file's line by its beginning. simplified() reduces the column padding to single
    // spaces, so the expected text does not depend on the longest name. Without such a line the
    // result is empty.
    const auto row = [&](const QString &file) {
        for (const QString &line : lines) {
            if (line.startsWith(file))
                return line.simplified();
        }
        return QString();
    };
    // Twelve steps, the last of them the teacher's: it shows as a dot and is left out of the 11.
    QCOMPARE(row(QStringLiteral("laba4-right.gnumeric.xlsx")),
             QStringLiteral("laba4-right.gnumeric.xlsx ✓ ✓ ✓ ✓ ✓ ✓ ✓ ✓ ✓ ✓ ✓ • 11/11"));
    QCOMPARE(row(QStringLiteral("laba4-relative.gnumeric.xlsx")),
             QStringLiteral("laba4-relative.gnumeric.xlsx ✓ ✓ ✗ ✓ ✓ ✓ ✓ ✓ ✓ ✓ ✓ • 10/11"));
    QVERIFY(
        row(QStringLiteral("broken.xlsx")).contains(QStringLiteral("не прочитан: Файл повреждён")));
    // The lock file must have no row at all, not even one that calls it unreadable.
    QVERIFY(row(QStringLiteral("~$")).isEmpty());

    QFile table(csv);
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QByteArray bytes = table.readAll();
    // A byte order mark first, so that a spreadsheet opens it as UTF-8.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Drops the three bytes of the mark, so the first record starts with the heading itself.
    const QStringList records = QString::fromUtf8(bytes.mid(3)).split(u'\n', Qt::SkipEmptyParts);
    // A header and three files; the lock file would have made it five.
    QCOMPARE(records.size(), 4);
    QVERIFY(records.at(0).startsWith(QStringLiteral("Файл;1. В книге есть листы")));
    // The files are sorted by name, so broken.xlsx is record 1 and this one is record 2. Its
    // failed step is quoted because csvField() found a character in the text that needs it.
    QVERIFY2(records.at(2).startsWith(
                 QStringLiteral("laba4-relative.gnumeric.xlsx;✓;✓;\"✗ Прайс!C2: в формуле")),
             qPrintable(records.at(2)));
    // The last two fields are the passed and the checkable steps, the same 10 of 11 as in the
    // table.
    QVERIFY(records.at(2).endsWith(QStringLiteral(";10;11")));
}

// Starts the tests with a QCoreApplication, so they need no display. The moc file has to be
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestLabCheck)
#include "tst_labcheck.moc"
