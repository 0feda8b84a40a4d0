#include "tableexport.h"

#include "bankerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

// A named pipe, a device or a socket under the name, links followed: the export would put the
// table somewhere it is not kept (or, as root, replace a device with a file).
void refuseSpecial(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
        !S_ISDIR(info.st_mode)) {
        throw BankError(QStringLiteral("Не удалось записать файл %1: это не обычный файл, а "
                                       "канал, устройство или сокет.")
                            .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace

namespace TableExport {

QString inert(const QString &text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

// A comma is quoted as well: a spreadsheet program that guesses the separator (Gnumeric does)
// would otherwise split a decimal "0,78" into two fields; quoted, it still reads as a number.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && text.trimmed() == text)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csv(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &field : row)
            fields << csvField(field);
        lines << fields.join(QLatin1Char(';'));
    }
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    refuseSpecial(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        throw BankError(QStringLiteral("Не удалось записать файл %1: %2.")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void writeWorkbook(const QString &path, const char *sheetName, const QStringList &header,
                   const std::function<double(int column)> &columnWidth,
                   const std::function<void(lxw_workbook *, lxw_worksheet *)> &fill)
{
    refuseSpecial(path);
    const QString shown = QDir::toNativeSeparators(path);
    // libxlsxwriter writes the named file itself: a new one beside the target first.
    QTemporaryFile temporary(QFileInfo(path).absolutePath() +
                             QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!temporary.open()) {
        throw BankError(
            QStringLiteral("Не удалось записать файл %1: %2.").arg(shown, temporary.errorString()));
    }
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

    lxw_workbook *workbook = workbook_new(temporaryName.constData());
    if (!workbook)
        throw BankError(QStringLiteral("Не удалось создать книгу %1.").arg(shown));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (int column = 0; column < header.size(); ++column) {
        worksheet_write_string(sheet, 0, lxw_col_t(column), header[column].toUtf8().constData(),
                               bold);
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), columnWidth(column),
                             nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    fill(workbook, sheet);
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        throw BankError(QStringLiteral("Не удалось записать книгу %1: %2.")
                            .arg(shown, QString::fromUtf8(lxw_strerror(result))));
    }
    // rename() replaces a file of that name in one step.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        throw BankError(QStringLiteral("Не удалось записать файл %1: %2.")
                            .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    }
    temporary.setAutoRemove(false);
}

} // namespace TableExport
