// The course's pages against the course menu: every page item has its page in the source, with
// the item's caption as its title and heading and real teaching text, and no page of the
// course's folders is left out: a page not in the menu is a section beyond it, listed, or a
// demonstration a theory page links to.
#include "extrasections.h"
#include "pagemap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QString kSource = QStringLiteral(COURSE_SOURCE);

QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of the first element of that tag, markup inside it dropped and spaces folded.
QString firstText(const QString &html, const QString &tag)
{
    const QRegularExpression element(QStringLiteral("<%1\\b[^>]*>(.*?)</%1>").arg(tag),
                                     QRegularExpression::DotMatchesEverythingOption);
    QString text = element.match(html).captured(1);
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.simplified();
}

// The words a reader reads: the body's text without scripts, styles and markup.
int wordCount(const QString &html)
{
    QString text = html;
    text.remove(QRegularExpression(QStringLiteral("<(script|style)\\b.*?</\\1>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return int(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
}

} // namespace

class TestCoursePages : public QObject
{
    Q_OBJECT
private slots:
    void everyItemHasItsPage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        for (const PageItem &item : pageItems())
            QTest::newRow(qPrintable(item.path)) << item.path << item.caption;
    }
    void everyItemHasItsPage()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        const QString html = read(kSource + path);
        QVERIFY2(!html.isEmpty(), qPrintable(QStringLiteral("no page ") + path));
        QCOMPARE(firstText(html, QStringLiteral("title")), caption);
        QCOMPARE(firstText(html, QStringLiteral("h1")), caption);
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(!html.contains(QStringLiteral("Здесь будет"))); // no stand-in text
        // A section, a self-test or a laboratory work has pages to read; a demonstration's words
        // are mostly its steps' captions, with a paragraph beside the player.
        const int least = path.startsWith(QLatin1String("/video/")) ? 50 : 300;
        QVERIFY2(wordCount(html) >= least, qPrintable(QString::number(wordCount(html))));
    }

    // A section beyond the menu is a section like the menu's: caption, breadcrumb of its
    // chapter, teaching text, and the questions to think about with their answers.
    void everyExtraSectionHasItsPage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        for (const ExtraSection &section : kExtraSections)
            QTest::newRow(section.path)
                << QString::fromUtf8(section.path) << QString::fromUtf8(section.caption);
    }
    void everyExtraSectionHasItsPage()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        // The checker's list is the same: a section it does not know would go unchecked.
        const QString chapterPath = path.mid(QStringLiteral("/teoria/").size());
        QVERIFY2(read(kSource + QStringLiteral("/tools/check.py"))
                     .contains(QStringLiteral("(\"%1\", \"%2\")").arg(chapterPath, caption)),
                 "not in EXTRA_SECTIONS of check.py");
        const QString html = read(kSource + path);
        QVERIFY2(!html.isEmpty(), qPrintable(QStringLiteral("no page ") + path));
        QCOMPARE(firstText(html, QStringLiteral("title")), caption);
        QCOMPARE(firstText(html, QStringLiteral("h1")), caption);
        const QString chapter = chapterPath.section(QLatin1Char('/'), 0, 0);
        QVERIFY2(firstText(html, QStringLiteral("p"))
                     .startsWith(QStringLiteral("Теория → Глава %1. ").arg(chapter)),
                 qPrintable(firstText(html, QStringLiteral("p"))));
        QVERIFY(!html.contains(QStringLiteral("Здесь будет")));
        QVERIFY2(wordCount(html) >= 400, qPrintable(QString::number(wordCount(html))));
        QVERIFY(html.contains(QStringLiteral("<section class=\"think\">")));
        QVERIFY(html.contains(QStringLiteral("Показать ответ")));
        // Reached from its chapter's self-test, since the menu does not lead to it.
        const QString name = chapterPath.section(QLatin1Char('/'), 1);
        QVERIFY2(read(kSource + QStringLiteral("/teoria/%1/t%1.html").arg(chapter))
                     .contains(QStringLiteral("href=\"%1\"").arg(name)),
                 "the chapter's self-test does not link to it");
    }

    void noPageLeftOut()
    {
        QSet<QString> inMenu;
        for (const PageItem &item : pageItems())
            inMenu << item.path;
        for (const ExtraSection &section : kExtraSections)
            inMenu << QString::fromUtf8(section.path);
        // Demonstrations beyond the menu stand on the theory pages that link to them.
        const QRegularExpression demoLink(QStringLiteral("href=\"(?:\\.\\./)+video/([^\"#]+)"));
        QDirIterator pages(kSource + QStringLiteral("/teoria"), {QStringLiteral("*.html")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (pages.hasNext()) {
            const QString path = pages.next().mid(kSource.size());
            if (!inMenu.contains(path))
                continue;
            for (const auto &link : demoLink.globalMatch(read(kSource + path)))
                inMenu << QStringLiteral("/video/") + link.captured(1);
        }
        QStringList strays;
        for (const QString folder : {"teoria", "video", "lab"}) {
            QDirIterator it(kSource + QLatin1Char('/') + folder, {QStringLiteral("*.html")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next().mid(kSource.size());
                if (!inMenu.contains(path))
                    strays << path;
            }
        }
        QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestCoursePages)
#include "tst_coursepages.moc"
