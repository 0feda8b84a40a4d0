/*
 * Loads an .xlsx or .ods workbook into an orcus document and lets a checker read its cells and
 * names, put a number in a cell and see what the formulas make of it. Data goes from a path
 * through open() to fromBytes(), which tests the bytes, unpacks them with WorkbookPackage and
 * hands the result to an orcus filter. The loaded values are the saved ones; setNumber()
 * recomputes just the formulas that depend on the changed cell. Formulas the engine fails on are
 * remembered in a shared set of stale keys, which cell() consults when it reports a formula.
 */
#include "workbook.h"

#include "labdescription.h"
#include "workbookpackage.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <ixion/address.hpp>
#include <ixion/cell.hpp>
#include <ixion/exceptions.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <ixion/named_expressions_iterator.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ss = orcus::spreadsheet;

namespace {

// The number formats every spreadsheet knows by number without storing their code.
QString builtInFormat(std::size_t id)
{
    // Ids in one group share a code, so 18 to 21 all come out as "h:mm:ss" and can't be told apart
    // by the result. Id 0 and ids not listed here give a null string, which the caller sees as no
    // known format.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
    case 6:
        return QStringLiteral("#,##0 \"₽\"");
    case 7:
    case 8:
        return QStringLiteral("#,##0.00 \"₽\"");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 14:
        return QStringLiteral("dd.mm.yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
    case 19:
    case 20:
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("dd.mm.yyyy h:mm");
    case 37:
    case 38:
        return QStringLiteral("#,##0 ;-#,##0 ");
    case 39:
    case 40:
        return QStringLiteral("#,##0.00;-#,##0.00");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

} // namespace

// State behind the public class. The members are destroyed in reverse order of declaration, so the
// resolver and the factory, which both refer to the document, go before it; keep the document
// declared first.
struct Workbook::Private
{
    // The sheet size is 1048576 rows by 16384 columns, so the last valid zero-based indexes are
    // 1048575 and 16383. The range test in cell() uses the same two numbers and must change
    // together with these.
    Private() : document(ss::range_size_t{1048576, 16384}), factory(document) {}

    ss::document document;
    ss::import_factory factory;
    // Null until fromBytes() has finished loading. cell() and names() dereference it to print
    // formulas.
    std::unique_ptr<ixion::formula_name_resolver> resolver;
    QList<WorkbookPackage::Alias> aliases;
    bool macros = false;
    // ods numbers a cell's format by its place in the list of formats; xlsx by the format's id.
    bool formatsByPlace = false;
    // Keys of formula cells whose value could not be recomputed, filled by setNumber() and by
    // cell(). It has a meaning for formula cells alone, as cell() looks at it just in that branch.
    QSet<quint64> stale;
    // Keys of cells for which cell() has already tried to replace an error result by computing it.
    // It limits the attempt to one for each cell.
    QSet<quint64> computed;
    // Set once setNumber() has registered the formulas of the whole book, so the full scan is done
    // a single time.
    bool registered = false;

    // Packs an address into one number without overlap: a column below 16384 needs 14 bits, a row
    // below 1048576 fills bits 20 to 39, and the sheet starts at bit 48. Sheet 1, row 2, column 3
    // gives 2^48 + 2 * 2^20 + 3. Larger rows or columns could collide with other cells.
    static quint64 key(int sheet, int row, int column)
    {
        return (quint64(sheet) << 48) | (quint64(row) << 20) | quint64(column);
    }
    // Puts the real names back into text printed by the engine. The replacement is plain substring
    // matching in list order, so an alias that is the beginning of another one has to come after
    // it in the list.
    QString unaliased(QString text) const
    {
        for (const WorkbookPackage::Alias &a : aliases)
            text.replace(a.alias, a.name);
        return text;
    }
    QString numberFormat(int sheet, int row, int column) const;
};

// Goes from the cell to its cell format and from there to the format's code. The sheet index must
// exist, since the sheet pointer is used untested; cell() checks the range before it calls this.
QString Workbook::Private::numberFormat(int sheet, int row, int column) const
{
    const ss::sheet *s = document.get_sheet(ss::sheet_t(sheet));
    const ss::styles &styles = document.get_styles();
    const ss::cell_format_t *format = styles.get_cell_format(s->get_cell_format(row, column));
    if (!format)
        return QString();
    const std::size_t id = format->number_format;
    if (formatsByPlace) {
        const ss::number_format_t *f = styles.get_number_format(id);
        return f ? QString::fromUtf8(f->format_string.data(), qsizetype(f->format_string.size()))
                 : QString();
    }
    // xlsx keeps the format's number; the formats it stores carry the same number.
    for (std::size_t k = 0; k < styles.get_number_format_count(); ++k) {
        // A code stored in the file wins over the built-in table. With id 14 and a stored
        // "yyyy-mm-dd" the result is that code; with id 14 and nothing stored, or an empty code,
        // it is "dd.mm.yyyy" from builtInFormat().
        const ss::number_format_t *f = styles.get_number_format(k);
        if (f && f->identifier == id && !f->format_string.empty())
            return QString::fromUtf8(f->format_string.data(), qsizetype(f->format_string.size()));
    }
    return builtInFormat(id);
}

Workbook::Workbook() : m_impl(std::make_unique<Private>()) {}

Workbook::~Workbook() = default;

// Checks and reads through one descriptor, so the file that was tested is the file that is read,
// even if the path is replaced in between. The error pointer must not be null, as each refusal
// writes through it.
std::unique_ptr<Workbook> Workbook::open(const QString &path, QString *error)
{
    // Opened without waiting, so that a named pipe in place of the file cannot stall the check;
    // what is not a plain file is refused before a byte is read.
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("Файл не удалось открыть.");
        return nullptr;
    }
    // Zeroed so that a failed fstat leaves a mode of 0. S_ISDIR is then false and the message
    // below is chosen from a defined value.
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = S_ISDIR(info.st_mode) ? QStringLiteral("Это папка, а не файл книги.")
                                       : QStringLiteral("Это не файл, а устройство или канал.");
        return nullptr;
    }
    // Refused by its reported size, before memory is spent on the contents. A file of exactly
    // kMaxFileSize passes.
    if (info.st_size > kMaxFileSize) {
        ::close(fd);
        *error = QStringLiteral("Файл слишком велик для книги лабораторной работы (больше %1 МБ).")
                     .arg(kMaxFileSize / (1024 * 1024));
        return nullptr;
    }
    // From a successful open on, QFile owns the descriptor and closes it when it goes out of
    // scope; if that open fails, the descriptor is still ours and is closed by hand.
    QFile file;
    QByteArray bytes;
    // One byte more than the limit is asked for, so a file that grew after fstat yields an
    // oversized array, which fromBytes() refuses instead of parsing a truncated book.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        bytes = file.read(kMaxFileSize + 1);
    else
        ::close(fd);
    // read() returns an empty or short array on failure and gives no other sign, so the error
    // state has to be asked for separately.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Файл не удалось прочитать.");
        return nullptr;
    }
    return fromBytes(bytes, error);
}

// The checks run from cheap to costly: size, leading bytes, package, full parse. The first to fail
// sets the message and returns null, and a half-filled book is freed by its unique_ptr.
std::unique_ptr<Workbook> Workbook::fromBytes(const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty()) {
        *error = QStringLiteral("Файл пуст.");
        return nullptr;
    }
    if (bytes.size() > kMaxFileSize) {
        *error = QStringLiteral("Файл слишком велик для книги лабораторной работы (больше %1 МБ).")
                     .arg(kMaxFileSize / (1024 * 1024));
        return nullptr;
    }
    // The searched name is in UTF-16, 14 letters of two bytes each, hence the length 28. It is
    // given explicitly because the text contains zero bytes, which would end an ordinary C string
    // after the first letter.
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // A workbook saved with a password is such a compound file holding "EncryptionInfo".
        const QByteArray encrypted =
            QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
        *error = bytes.contains(encrypted)
                     ? QStringLiteral("Книга защищена паролем. Снимите пароль (Файл → Сведения → "
                                      "Защита книги) и сохраните её снова.")
                     : QStringLiteral("Книга сохранена в старом формате .xls. Сохраните её в "
                                      "формате .xlsx (Файл → Сохранить как).");
        return nullptr;
    }
    if (!bytes.startsWith("PK\x03\x04")) {
        *error = QStringLiteral("Это не книга электронной таблицы: сохраните работу в формате "
                                ".xlsx или .ods.");
        return nullptr;
    }
    WorkbookPackage package;
    if (!package.read(bytes, error))
        return nullptr;
    std::unique_ptr<Workbook> book(new Workbook);
    Private &d = *book->m_impl;
    d.aliases = package.aliases();
    d.macros = package.hasMacros();
    d.formatsByPlace = package.kind() == WorkbookPackage::Kind::Ods;
    // The values as the student's program computed and saved them; ixion computes only what an
    // input's change makes depend on it.
    d.factory.set_recalc_formula_cells(false);
    // With skip, a formula the engine can't parse does not abort the loading of the whole book.
    d.factory.set_formula_error_policy(ss::formula_error_policy_t::skip);
    // The string view below points into this array without copying, so the array must live until
    // the filter has finished reading.
    const QByteArray stored = package.storedZip();
    try {
        const std::string_view stream(stored.constData(), std::size_t(stored.size()));
        if (package.kind() == WorkbookPackage::Kind::Ods) {
            orcus::orcus_ods filter(&d.factory);
            filter.read_stream(stream);
        } else {
            orcus::orcus_xlsx filter(&d.factory);
            filter.read_stream(stream);
        }
    } catch (const std::exception &) {
        *error = QStringLiteral("Файл повреждён: его содержимое не читается как книга.");
        return nullptr;
    }
    if (d.document.get_sheet_count() == 0) {
        *error = QStringLiteral("В книге нет ни одного листа.");
        return nullptr;
    }
    // Made after the load, and tied to the model context of this book's document by pointer. The
    // excel_a1 syntax applies to ods books as well, so formulas print in one notation for both
    // kinds.
    d.resolver = ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1,
                                                   &d.document.get_model_context());
    return book;
}

// The position in the list is the sheet index that cell() and setNumber() take; sheetIndex()
// relies on this.
QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (std::size_t k = 0; k < m_impl->document.get_sheet_count(); ++k) {
        const std::string_view name = m_impl->document.get_sheet_name(ss::sheet_t(k));
        names << QString::fromUtf8(name.data(), qsizetype(name.size()));
    }
    return names;
}

// Ignores case and outer spaces, so " лист1 " finds "Лист1". The first match wins. The -1 for no
// match may go straight into cell(), which answers it with a default cell.
int Workbook::sheetIndex(const QString &name) const
{
    const QStringList names = sheetNames();
    for (int k = 0; k < names.size(); ++k) {
        if (names.at(k).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return k;
    }
    return -1;
}

// Although const, this can change the book: a formula with an error result may be computed on its
// first read, and the outcome is kept in the document and in the key sets. An address outside the
// book gives a default cell.
Workbook::Cell Workbook::cell(int sheet, int row, int column) const
{
    Cell cell;
    if (sheet < 0 || sheet >= int(m_impl->document.get_sheet_count()) || row < 0 ||
        row >= 1048576 || column < 0 || column >= 16384)
        return cell;
    const ixion::model_context &context = m_impl->document.get_model_context();
    const ixion::abs_address_t address(sheet, row, column);
    cell.numberFormat = m_impl->numberFormat(sheet, row, column);
    switch (context.get_celltype(address)) {
    case ixion::celltype_t::numeric:
        cell.kind = Cell::Kind::Number;
        cell.number = context.get_numeric_value(address);
        break;
    // A boolean is reported as a number, 1 for true and 0 for false.
    case ixion::celltype_t::boolean:
        cell.kind = Cell::Kind::Number;
        cell.number = context.get_numeric_value(address);
        break;
    case ixion::celltype_t::string: {
        cell.kind = Cell::Kind::Text;
        const std::string_view text = context.get_string_value(address);
        cell.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
        break;
    }
    case ixion::celltype_t::formula: {
        ixion::formula_cell *formula =
            m_impl->document.get_model_context().get_formula_cell(address);
        // The formula text is set before the value is looked at, so it is present even when the
        // cell ends up as Empty or Error.
        cell.formula = m_impl->unaliased(QString::fromStdString(ixion::print_formula_tokens(
            context, address, *m_impl->resolver, formula->get_tokens()->get())));
        cell.stale = m_impl->stale.contains(Private::key(sheet, row, column));
        try {
            // This policy makes a missing result throw instead of waiting for it; the outer catch
            // then reports the cell as Empty.
            ixion::formula_result result =
                formula->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
            // A value the reader could not take from the file (a text result, as Gnumeric and
            // ods keep it) is computed here; one the engine cannot compute is not told as found.
            if (result.get_type() == ixion::formula_result::result_type::error &&
                !m_impl->computed.contains(Private::key(sheet, row, column))) {
                // Marked before the attempt, so a genuine error is computed once. For =1/0 the
                // first read computes, gets an error again and reports it; later reads go straight
                // to the cached error.
                m_impl->computed.insert(Private::key(sheet, row, column));
                try {
                    formula->reset();
                    formula->interpret(m_impl->document.get_model_context(), address);
                } catch (const std::exception &) {
                    m_impl->stale.insert(Private::key(sheet, row, column));
                }
                // The earlier result was taken before the computation, so it has to be fetched
                // again.
                result =
                    formula->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
                cell.stale = m_impl->stale.contains(Private::key(sheet, row, column));
            }
            switch (result.get_type()) {
            case ixion::formula_result::result_type::value:
                cell.kind = Cell::Kind::Number;
                cell.number = result.get_value();
                break;
            case ixion::formula_result::result_type::string:
                cell.kind = Cell::Kind::Text;
                cell.text = QString::fromStdString(result.get_string());
                break;
            case ixion::formula_result::result_type::error: {
                cell.kind = Cell::Kind::Error;
                const std::string_view name = ixion::get_formula_error_name(result.get_error());
                cell.text = QString::fromUtf8(name.data(), qsizetype(name.size()));
                break;
            }
            // A matrix has no single value to report, so the cell is an Error with no text from
            // the result.
            case ixion::formula_result::result_type::matrix:
                cell.kind = Cell::Kind::Error;
                break;
            }
        } catch (const std::exception &) {
            // A formula saved without its value.
            cell.kind = Cell::Kind::Empty;
        }
        break;
    }
    // Other cell types, such as an empty cell, keep the default kind but still carry their number
    // format.
    default:
        break;
    }
    return cell;
}

// Lists the names of workbook scope with what they stand for. A name for a single cell gets a
// sheet-qualified address; anything else, such as a range or an expression, is printed as a
// formula.
QList<Workbook::Name> Workbook::names() const
{
    QList<Name> names;
    const ixion::model_context &context = m_impl->document.get_model_context();
    for (auto it = context.get_named_expressions_iterator(); it.has(); it.next()) {
        const auto named = it.get();
        QString text;
        const ixion::formula_tokens_t &tokens = named.expression->tokens;
        if (tokens.size() == 1 && tokens.front()->get_opcode() == ixion::fop_single_ref) {
            // A name for one cell, told with its sheet whichever sheet the name was made on.
            const ixion::address_t ref = tokens.front()->get_single_ref();
            // Relative parts are offsets from the cell where the name was defined: an offset of 2
            // rows from origin row 3 gives row 5. Absolute parts are taken as they are.
            const ixion::abs_address_t at = ref.to_abs(named.expression->origin);
            const std::string sheet = context.get_sheet_name(at.sheet);
            text = QString::fromStdString(sheet) + u'!' +
                   SheetRange::cellName(at.row, at.column, ref.abs_row, ref.abs_column);
        } else {
            text = QString::fromStdString(ixion::print_formula_tokens(
                context, named.expression->origin, *m_impl->resolver, tokens));
        }
        names.append({m_impl->unaliased(QString::fromStdString(*named.name)), text});
    }
    return names;
}

bool Workbook::hasMacros() const
{
    return m_impl->macros;
}

// True for xlsx and false for ods, following the package kind noted in fromBytes(). cell() fills
// in numberFormat in either case.
bool Workbook::knowsFormats() const
{
    return !m_impl->formatsByPlace;
}

// Writes the number, then recomputes the formulas that depend on it, directly or through others.
// Unlike cell(), it does not test the address, so the caller must pass an existing sheet and a row
// and column within it.
void Workbook::setNumber(int sheet, int row, int column, double value)
{
    Private &d = *m_impl;
    ixion::model_context &context = d.document.get_model_context();
    if (!d.registered) {
        // The formula engine learns which cell listens to which only once it is asked to.
        for (std::size_t s = 0; s < d.document.get_sheet_count(); ++s) {
            // A sheet without data has no valid range and is skipped.
            const ixion::abs_range_t range = d.document.get_sheet(ss::sheet_t(s))->get_data_range();
            if (!range.valid())
                continue;
            for (ixion::row_t r = range.first.row; r <= range.last.row; ++r) {
                for (ixion::col_t c = range.first.column; c <= range.last.column; ++c) {
                    const ixion::abs_address_t at(ixion::sheet_t(s), r, c);
                    if (context.get_celltype(at) == ixion::celltype_t::formula)
                        ixion::register_formula_cell(context, at, context.get_formula_cell(at));
                }
            }
        }
        d.registered = true;
    }
    const ixion::abs_address_t address(sheet, row, column);
    // The listeners must be removed while the formula still exists, because its tokens tell which
    // cells it listened to. Once the number replaces it, they could no longer be found.
    if (context.get_celltype(address) == ixion::celltype_t::formula)
        ixion::unregister_formula_cell(context, address);
    context.set_numeric_cell(address, value);
    ixion::abs_range_set_t modified{ixion::abs_range_t(address)};
    // The order puts a formula after those it uses. With B1 =A1*2 and C1 =B1+1, setting A1 to 5
    // computes B1 as 10 first and then C1 as 11; the reverse order would build C1 on an outdated
    // B1.
    const std::vector<ixion::abs_range_t> sorted =
        ixion::query_and_sort_dirty_cells(context, modified);
    ixion::abs_range_set_t failed;
    for (const ixion::abs_range_t &range : sorted) {
        ixion::formula_cell *formula = context.get_formula_cell(range.first);
        if (!formula)
            continue;
        // The cached result has to be dropped first, since interpret() does not compute a cell
        // that still holds one.
        formula->reset();
        try {
            formula->interpret(context, range.first);
        } catch (const std::exception &) {
            // The loop goes on after a failure, so formulas that do not depend on the failed one
            // still get their new values.
            failed.insert(range);
        }
    }
    // A formula the engine cannot compute leaves its value, and every value made from it, as
    // it was saved: those are not told as computed.
    if (!failed.empty()) {
        for (const ixion::abs_range_t &range : failed)
            d.stale.insert(Private::key(range.first.sheet, range.first.row, range.first.column));
        // The failed cells are marked in the loop above; this part follows their listeners onward.
        // If B1 fails and C1 uses B1, both keys become stale, and cell() reports both as such.
        ixion::abs_address_set_t sources;
        for (const ixion::abs_range_t &range : failed)
            sources.insert(range.first);
        for (const ixion::abs_address_t &at : ixion::query_dirty_cells(context, sources))
            d.stale.insert(Private::key(at.sheet, at.row, at.column));
    }
}
