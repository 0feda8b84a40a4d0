#include "labchecker.h"
#include "labdescription.h"
#include "numberformat.h"
#include "workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <zlib.h>

namespace {

const QString kWorkbooks = QStringLiteral(WORKBOOKS_DIR);
const QString kLabs = QStringLiteral(LABS_DIR);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void put(QByteArray &out, quint32 value, int width)
{
    for (int k = 0; k < width; ++k)
        out.append(char((value >> (8 * k)) & 0xff));
}

struct Entry
{
    QByteArray name;
    QByteArray data;
    quint32 flags = 0;
    // The size the directory claims, when it lies.
    qint64 claimedSize = -1;
};

// A zip archive made here byte by byte, deflated by zlib, so that a test can put into it what no
// spreadsheet program would write.
QByteArray zipOf(const QList<Entry> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &e : entries) {
        QByteArray packed(int(compressBound(uLong(e.data.size())) + 64), Qt::Uninitialized);
        z_stream s{};
        deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(e.data.constData()));
        s.avail_in = uInt(e.data.size());
        s.next_out = reinterpret_cast<Bytef *>(packed.data());
        s.avail_out = uInt(packed.size());
        deflate(&s, Z_FINISH);
        packed.resize(qsizetype(s.total_out));
        deflateEnd(&s);
        const quint32 crc =
            crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size()));
        const quint32 size = quint32(e.claimedSize >= 0 ? e.claimedSize : e.data.size());
        const qint64 offset = out.size();
        for (QByteArray *header : {&out, &directory}) {
            const bool central = header == &directory;
            put(*header, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                put(*header, 20, 2);
            put(*header, 20, 2);
            put(*header, e.flags, 2);
            put(*header, 8, 2);
            put(*header, 0, 4);
            put(*header, crc, 4);
            put(*header, quint32(packed.size()), 4);
            put(*header, size, 4);
            put(*header, quint32(e.name.size()), 2);
            put(*header, 0, 2);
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
    while (at + 30 <= zip.size() && zip.mid(at, 4) == QByteArray("PK\x03\x04", 4)) {
        const auto le = [&](qint64 p, int w) {
            quint32 v = 0;
            for (int k = w - 1; k >= 0; --k)
                v = (v << 8) | quint8(zip.at(p + k));
            return v;
        };
        const quint32 method = le(at + 8, 2);
        const qint64 packed = le(at + 18, 4);
        const qint64 size = le(at + 22, 4);
        const qint64 nameLength = le(at + 26, 2);
        const qint64 data = at + 30 + nameLength + le(at + 28, 2);
        Entry e;
        e.name = zip.mid(at + 30, nameLength);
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

QList<int> failedSteps(const QList<StepResult> &results)
{
    QList<int> failed;
    for (int k = 0; k < results.size(); ++k) {
        if (results.at(k).status == StepResult::Status::Failed)
            failed << k + 1;
    }
    return failed;
}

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

class TestLabCheck : public QObject
{
    Q_OBJECT

private slots:
    void solutions_data();
    void solutions();
    void macrosAreReadNeverRun();
    void hostileFiles_data();
    void hostileFiles();
    void changedInputPutBack();
    void numberFormats_data();
    void numberFormats();
    void descriptionErrors_data();
    void descriptionErrors();
    void courseDescriptions();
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
    for (const char *writer : {"gnumeric.xlsx", "libreoffice.xlsx", "libreoffice.ods"}) {
        const QString file = QStringLiteral("laba4-right.") + QLatin1StringView(writer);
        QTest::newRow(qPrintable(file)) << 4 << file << QList<int>{} << none;
    }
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
    const QList<StepResult> results = LabChecker(lab(number)).check(*book);
    QCOMPARE(failedSteps(results), failed);
    if (!failed.isEmpty()) {
        const QString first = results.at(failed.first() - 1).found;
        QVERIFY2(first.startsWith(found), qPrintable(first));
    }
    // Every step a file cannot show is the teacher's, and only those.
    for (const StepResult &result : results) {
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
    QVERIFY(book->hasMacros());
    QCOMPARE(failedSteps(LabChecker(lab(4)).check(*book)), QList<int>{});
}

void TestLabCheck::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray right = readAll(kWorkbooks + QStringLiteral("/laba4-right.gnumeric.xlsx"));
    const QList<Entry> parts = partsOf(right);
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const QByteArray encryption =
        QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);

    QTest::newRow("empty") << QByteArray() << "Файл пуст.";
    QTest::newRow("text") << QByteArray("Товар;Цена\nТетрадь;38\n")
                          << "Это не книга электронной таблицы";
    QTest::newRow("encrypted workbook")
        << ole + QByteArray(600, '\0') + encryption << "Книга защищена паролем";
    QTest::newRow("old .xls") << ole + QByteArray(600, '\0')
                              << "Книга сохранена в старом формате .xls";
    QTest::newRow("truncated") << right.left(right.size() / 2) << "Файл повреждён";
    QTest::newRow("one byte short") << right.left(right.size() - 1) << "Файл повреждён";
    QByteArray flipped = right;
    flipped[flipped.size() / 3] = char(flipped.at(flipped.size() / 3) ^ 0x55);
    QTest::newRow("a byte changed") << flipped << "Файл повреждён";
    QTest::newRow("zip of other things")
        << zipOf({{"readme.txt", "hello", 0, -1}}) << "Это архив zip, но не книга";
    QTest::newRow("a text document")
        << zipOf({{"mimetype", "application/vnd.oasis.opendocument.text", 0, -1},
                  {"content.xml", "<x/>", 0, -1}})
        << "Это документ OpenDocument, но не электронная таблица.";
    QList<Entry> encrypted = parts;
    encrypted.first().flags = 1;
    QTest::newRow("an encrypted part") << zipOf(encrypted) << "Книга защищена паролем";
    // 100 MB of one letter packs into some 100 KB.
    QList<Entry> bomb = parts;
    bomb << Entry{"xl/worksheets/sheet9.xml", QByteArray(100 * 1024 * 1024, 'a'), 0, -1};
    QTest::newRow("zip bomb") << zipOf(bomb) << "Книга слишком велика для проверки";
    // A part that claims to be small and inflates past what it claims.
    QList<Entry> liar = parts;
    liar << Entry{"xl/worksheets/sheet9.xml", QByteArray(8 * 1024 * 1024, 'a'), 0, 1000};
    QTest::newRow("a part larger than it says") << zipOf(liar) << "Файл повреждён";
    QList<Entry> many;
    for (int k = 0; k < 5000; ++k)
        many << Entry{"p" + QByteArray::number(k) + ".xml", "x", 0, -1};
    QTest::newRow("too many parts") << zipOf(many) << "В файле слишком много частей";
    QList<Entry> broken = parts;
    for (Entry &part : broken) {
        if (part.name == "xl/workbook.xml")
            part.data = "<workbook><sheets><sheet name=\"a\"";
    }
    QTest::newRow("broken XML") << zipOf(broken) << "Файл повреждён: его содержимое";
    // A sheet of a million rows' worth of cells within the bounds: read, slowly or not, but read.
    QByteArray huge = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                      "spreadsheetml/2006/main\"><dimension ref=\"A1:XFD1048576\"/><sheetData>"
                      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>";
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

    QElapsedTimer timer;
    timer.start();
    QString error;
    std::unique_ptr<Workbook> book = Workbook::fromBytes(bytes, &error);
    if (message.isEmpty()) {
        QVERIFY2(book, qPrintable(error));
        LabChecker(lab(4)).check(*book);
    } else {
        QVERIFY(!book);
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }
    // Bounded time even in a sanitizer's build.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

void TestLabCheck::changedInputPutBack()
{
    QString error;
    std::unique_ptr<Workbook> book =
        Workbook::open(kWorkbooks + QStringLiteral("/laba4-right.libreoffice.xlsx"), &error);
    QVERIFY2(book, qPrintable(error));
    const int price = book->sheetIndex(QStringLiteral("прайс"));
    const int order = book->sheetIndex(QStringLiteral("Заказ"));
    QCOMPARE(book->cell(price, 1, 2).number, 870.4);
    book->setNumber(0, 0, 1, 10);
    QCOMPARE(book->cell(price, 1, 2).number, 680.0);
    QVERIFY(qAbs(book->cell(order, 7, 3).number - 7520.96 * 10 / 12.8) < 0.001);
    // The check puts the input back, and the values with it.
    LabChecker(lab(4)).check(*book);
    QCOMPARE(book->cell(0, 0, 1).number, 10.0);
    book->setNumber(0, 0, 1, 12.8);
    QVERIFY(qAbs(book->cell(order, 7, 3).number - 7520.96) < 0.001);
}

void TestLabCheck::numberFormats_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouping");

    using K = NumberFormat::Kind;
    QTest::newRow("general") << "General" << int(K::General) << 0 << false;
    QTest::newRow("Excel's roubles") << "#,##0.00\\ [$₽-419]" << int(K::Currency) << 2 << true;
    QTest::newRow("quoted р.") << "#,##0\"р.\"" << int(K::Currency) << 0 << true;
    QTest::newRow("dollars") << "[$$-409]#,##0.00" << int(K::Currency) << 2 << true;
    QTest::newRow("percent") << "0%" << int(K::Percent) << 0 << false;
    QTest::newRow("percent, one decimal") << "0.0%" << int(K::Percent) << 1 << false;
    QTest::newRow("date") << "dd.mm.yyyy" << int(K::Date) << 0 << false;
    QTest::newRow("long date with a language")
        << "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy" << int(K::Date) << 0 << false;
    QTest::newRow("Russian long date") << "d mmmm yyyy \"г.\"" << int(K::Date) << 0 << false;
    QTest::newRow("thousands") << "#,##0" << int(K::Number) << 0 << true;
    QTest::newRow("two decimals") << "0.00" << int(K::Number) << 2 << false;
    QTest::newRow("negatives in red") << "#,##0.00;[Red]-#,##0.00" << int(K::Number) << 2 << true;
    QTest::newRow("a language tag is no currency") << "[$-419]0.00" << int(K::Number) << 2 << false;
    QTest::newRow("text") << "@" << int(K::Text) << 0 << false;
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
    QTest::newRow("too few numbers") << head + "value = Лист!B2:B4 1; 2\n"
                                     << "строка 6: в ключе value 2 чисел на 3 ячеек.";
    QTest::newRow("bad number") << head + "value = Лист!B2 1,2,3\n"
                                << "строка 6: неверное значение";
    QTest::newRow("absolute without $") << head + "absolute = Лист!B2 Лист!C1\n"
                                        << "строка 6: неверное значение";
    QTest::newRow("unknown format") << head + "format = Лист!B2 money\n"
                                    << "строка 6: неверное значение";
    QTest::newRow("past the sheet") << head + "formula = Лист!A1048577\n"
                                    << "строка 6: неверный диапазон";
    QTest::newRow("a step checks nothing") << head << "шаг «Шаг» ничего не проверяет.";
    QTest::newRow("not UTF-8") << QByteArray("[lab]\nnumber = 4\ncaption = \xcf\xf0\xe0\xe9\xf1\n")
                               << "файл не в кодировке UTF-8.";
    QTest::newRow("too large") << head + QByteArray(300 * 1024, '#') << "файл больше 256 КБ.";
}

void TestLabCheck::descriptionErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    QString message;
    QVERIFY(!LabDescription::parse(text, QStringLiteral("laba4.check.ini"), &message));
    QVERIFY2(message.startsWith(QStringLiteral("Файл laba4.check.ini")), qPrintable(message));
    QVERIFY2(message.contains(error), qPrintable(message));
}

// Every lab's description beside its page reads, numbered as its file is named.
void TestLabCheck::courseDescriptions()
{
    const QStringList files = QDir(kLabs).entryList({QStringLiteral("laba*.check.ini")});
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QString error;
        const std::optional<LabDescription> description =
            LabDescription::load(kLabs + u'/' + name, &error);
        QVERIFY2(description, qPrintable(error));
        QCOMPARE(QStringLiteral("laba%1.check.ini").arg(description->number), name);
    }
}

QTEST_GUILESS_MAIN(TestLabCheck)
#include "tst_labcheck.moc"
