// Writes a stand-in page for every page item of the course menu that the course root does not
// have yet, at the item's page path, so that no menu item leads nowhere while the course is being
// written. Pages that are there stay as they are. Usage: makecourse <course root>
#include "pagemap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

const QString kGlossaryPath = QStringLiteral("/teoria/slov.html");

// A link from one page path to another, relative so that the course root can move.
QString linkFrom(const QString &fromPath, const QString &toPath)
{
    return QDir(QFileInfo(fromPath).path()).relativeFilePath(toPath);
}

QString what(const PageItem &item)
{
    if (item.path == kGlossaryPath)
        return QString();
    if (item.path.startsWith(QStringLiteral("/video/")))
        return QStringLiteral("Здесь будет видеофрагмент этой темы с пояснениями диктора.");
    if (item.path.startsWith(QStringLiteral("/lab/")))
        return QStringLiteral("Здесь будут цель работы, порядок её выполнения и контрольные "
                              "вопросы.");
    if (QFileInfo(item.path).fileName().startsWith(QLatin1Char('t')))
        return QStringLiteral("Здесь будут вопросы для самопроверки по главе.");
    return QStringLiteral("Здесь будет теоретический материал этого раздела с примерами.");
}

QString glossary()
{
    static const char *const terms[][2] = {
        {"Книга", "файл Excel, состоящий из рабочих листов."},
        {"Рабочий лист", "таблица из строк и столбцов, в которой хранятся данные."},
        {"Ячейка", "пересечение строки и столбца; её адрес составляют буква столбца и номер "
                   "строки, например B3."},
        {"Формула", "выражение, которое начинается со знака «=» и вычисляет значение ячейки."},
        {"Функция", "готовая формула с именем, например СУММ или СРЗНАЧ."},
        {"Ссылка", "адрес ячейки или диапазона в формуле; бывает относительной и абсолютной."},
        {"Диаграмма", "графическое представление данных таблицы."},
        {"Фильтр", "отбор строк списка, удовлетворяющих условию."},
        {"Макрос", "записанная последовательность команд, выполняемая одной командой."},
    };
    QString html = QStringLiteral("<dl>\n");
    for (const auto &term : terms)
        html += QStringLiteral("<dt>%1</dt><dd>%2</dd>\n")
                    .arg(QString::fromUtf8(term[0]).toHtmlEscaped(),
                         QString::fromUtf8(term[1]).toHtmlEscaped());
    return html + QStringLiteral("</dl>\n");
}

QString page(const QList<PageItem> &items, qsizetype index)
{
    const PageItem &item = items[index];
    const QString caption = item.caption.toHtmlEscaped();
    QStringList place = item.place;
    place.append(item.caption);
    for (QString &step : place)
        step = step.toHtmlEscaped();

    QStringList links;
    if (index > 0)
        links << QStringLiteral("<a rel=\"prev\" href=\"%1\">&larr; %2</a>")
                     .arg(linkFrom(item.path, items[index - 1].path),
                          items[index - 1].caption.toHtmlEscaped());
    if (item.path != kGlossaryPath)
        links << QStringLiteral("<a href=\"%1\">Словарь терминов</a>")
                     .arg(linkFrom(item.path, kGlossaryPath));
    if (index + 1 < items.size())
        links << QStringLiteral("<a rel=\"next\" href=\"%1\">%2 &rarr;</a>")
                     .arg(linkFrom(item.path, items[index + 1].path),
                          items[index + 1].caption.toHtmlEscaped());

    const QString body = item.path == kGlossaryPath
                             ? glossary()
                             : QStringLiteral("<p>%1</p>\n").arg(what(item).toHtmlEscaped());
    return QStringLiteral(R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>%1</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 0; background: #f6f8f6; color: #1c2a22; }
header { background: #217346; color: #fff; padding: 10px 24px; font-size: 14px; }
main { padding: 8px 24px 24px; }
h1 { color: #10482a; font-size: 26px; }
nav.links { border-top: 1px solid #c8d0c8; padding-top: 12px; font-size: 14px; }
nav.links a { margin-right: 24px; color: #217346; }
dt { font-weight: bold; margin-top: 8px; }
</style>
</head>
<body>
<header>%2</header>
<main>
<h1>%1</h1>
<p>Электронный табличный процессор MS Excel &mdash; страница %3 из %4.</p>
%5<nav class="links">%6</nav>
</main>
</body>
</html>
)")
        .arg(caption, place.join(QStringLiteral(" &rsaquo; ")), QString::number(index + 1),
             QString::number(items.size()), body, links.join(QLatin1Char('\n')));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makecourse <course root>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QList<PageItem> items = pageItems();
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QString fileName = root + items[k].path;
        if (QFileInfo::exists(fileName))
            continue;
        QFile file(fileName);
        if (!QDir().mkpath(QFileInfo(fileName).path()) ||
            !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(page(items, k).toUtf8()) < 0 || !file.flush()) {
            std::fprintf(stderr, "makecourse: cannot write %s\n", qPrintable(fileName));
            return 1;
        }
    }
    return 0;
}
