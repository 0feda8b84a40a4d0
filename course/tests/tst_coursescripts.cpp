// The course pages' scripts in the real web engine, on the pages as the course root has them:
// every self-test graded by sets of answers, the glossary's filter, the demonstration player.
#include "extrasections.h"
#include "formulacases.h"
#include "pagemap.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

const QString kRoot = QStringLiteral(COURSE_ROOT);
const QString kSource = QStringLiteral(COURSE_SOURCE);

// A page loaded in the web engine, whose script can be run and waited for.
class Page
{
public:
    // A page of the course root, or any file by its absolute path.
    explicit Page(const QString &path)
    {
        QSignalSpy loaded(&m_page, &QWebEnginePage::loadFinished);
        m_page.load(QUrl::fromLocalFile(path.startsWith(kSource) ? path : kRoot + path));
        m_ok = loaded.wait(30000) && loaded.first().first().toBool();
    }
    bool loaded() const { return m_ok; }

    QVariant run(const QString &script)
    {
        QVariant result;
        bool done = false;
        m_page.runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&done] { return done; }, 10000))
            qWarning("the page's script gave no answer: %s", qPrintable(script.left(80)));
        return result;
    }

private:
    QWebEnginePage m_page;
    bool m_ok = false;
};

// A page shown in a view of the course pane's size, for what depends on the window: layout.
class ShownPage
{
public:
    ShownPage(const QString &path, QSize size)
    {
        m_view.resize(size);
        m_view.show();
        load(path);
    }
    bool load(const QString &path)
    {
        QSignalSpy loaded(&m_view, &QWebEngineView::loadFinished);
        m_view.load(QUrl::fromLocalFile(kRoot + path));
        m_ok = loaded.wait(30000) && loaded.first().first().toBool();
        return m_ok;
    }
    bool loaded() const { return m_ok; }
    void resize(QSize size) { m_view.resize(size); }
    QVariant run(const QString &script)
    {
        QVariant result;
        bool done = false;
        m_view.page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&done] { return done; }, 10000))
            qWarning("the page's script gave no answer: %s", qPrintable(script.left(80)));
        return result;
    }

private:
    QWebEngineView m_view;
    bool m_ok = false;
};

// Where the player's parts lie in the window, in CSS pixels, and the stage's scale.
const char *kPlayerBoxes = R"js(
(function () {
  var box = function (sel) {
    var b = document.querySelector(sel).getBoundingClientRect();
    return {left: b.left, top: b.top, right: b.right, bottom: b.bottom};
  };
  return {width: innerWidth, height: innerHeight, fonts: document.fonts.status,
          scale: document.querySelector('.demo-stage').getBoundingClientRect().width / CourseDemo.W,
          overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
          screen: box('.demo-screen'), caption: box('.demo-caption'), bar: box('.demo-bar')};
})())js";

// Marks the answers of every question of the page's quiz by a strategy, then grades it:
// "right" marks exactly the right options, "none" nothing, "wrong" one option that is not right
// (where all options are right, the first one alone: a set short of the key), "first right" only
// the first right option.
const char *kMarkAndGrade = R"(
(function (strategy) {
  var form = document.querySelector('form.quiz');
  var single = 0;
  Array.from(form.querySelectorAll('fieldset.question')).forEach(function (q) {
    var right = CourseQuiz.parseAnswer(q.getAttribute('data-answer'));
    var inputs = Array.from(q.querySelectorAll('input'));
    if (right.length === 1) single++;
    inputs.forEach(function (i) { i.checked = false; });
    inputs.forEach(function (i) {
      var isRight = right.indexOf(i.value) >= 0;
      if (strategy === 'right') i.checked = isRight;
      if (strategy === 'first right') i.checked = i.value === right[0];
    });
    if (strategy === 'wrong') {
      var wrong = inputs.filter(function (i) { return right.indexOf(i.value) < 0; });
      (wrong.length ? wrong[0] : inputs[0]).checked = true;
    }
  });
  var g = CourseQuiz.grade(form);
  return {right: g.right, total: g.total, unanswered: g.unanswered.length, single: single};
}))";

// The value the player's calculator gives a formula typed into a cell of a sheet, as the table
// of formula cases writes it: a number, an error, a truth value, or a text in quotes.
const char *kFormulaResult = R"(
(function (cells, into, formula) {
  var D = CourseDemo, sheet = Object.assign({}, cells);
  sheet[into] = formula;
  var st = D.initialState({ sheets: [{ cells: sheet }] });
  var at = D.parseA1(into), v = new D.Calc(st).value(0, at.c, at.r);
  if (D.isErr(v)) return v.e;
  if (typeof v === 'boolean') return v ? 'ИСТИНА' : 'ЛОЖЬ';
  if (typeof v === 'number') return v;
  return '"' + v + '"';
}))";

} // namespace

namespace {

// The sections beyond the menu a self-test links to: each brings up to two questions more than
// the twelve a chapter's menu sections share.
int extraSectionsLinked(const QString &path)
{
    QFile file(kSource + path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString html = QString::fromUtf8(file.readAll());
    QSet<QString> menu;
    for (const PageItem &item : pageItems())
        menu << item.path;
    const QString folder = path.section(QLatin1Char('/'), 0, -2);
    static const QRegularExpression link(QStringLiteral("href=\"(\\d+\\.\\d+\\.html)\""));
    QSet<QString> extra;
    for (const QRegularExpressionMatch &match : link.globalMatch(html)) {
        const QString target = folder + QLatin1Char('/') + match.captured(1);
        if (!menu.contains(target))
            extra << target;
    }
    return int(extra.size());
}

} // namespace

class TestCourseScripts : public QObject
{
    Q_OBJECT
private slots:
    void selfTestsGrade_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("strategy");
        for (int chapter = 1; chapter <= 11; ++chapter) {
            const QString path = QStringLiteral("/teoria/%1/t%1.html").arg(chapter);
            for (const char *strategy : {"right", "none", "wrong", "first right"})
                QTest::newRow(qPrintable(path + QLatin1Char(' ') + QLatin1String(strategy)))
                    << path << QString::fromLatin1(strategy);
        }
    }
    void selfTestsGrade()
    {
        QFETCH(QString, path);
        QFETCH(QString, strategy);
        Page page(path);
        QVERIFY(page.loaded());
        const QVariantMap g =
            page.run(QString::fromLatin1(kMarkAndGrade) + "('" + strategy + "')").toMap();
        const int total = g.value("total").toInt();
        const int most = 12 + 2 * extraSectionsLinked(path);
        QVERIFY2(total >= 8 && total <= most, qPrintable(QString::number(total)));
        const int expected = strategy == "right"         ? total
                             : strategy == "first right" ? g.value("single").toInt()
                                                         : 0;
        QCOMPARE(g.value("right").toInt(), expected);
        QCOMPARE(g.value("unanswered").toInt(), strategy == "none" ? total : 0);
        QVERIFY(g.value("single").toInt() < total); // some questions take several answers

        // The button shows the same count on the page.
        const QString shown =
            page.run(QStringLiteral("document.querySelector('button.check').click();"
                                    "document.querySelector('p.result').textContent"))
                .toString();
        QVERIFY2(shown.contains(QStringLiteral("%1 из %2").arg(expected).arg(total)),
                 qPrintable(shown));
    }

    // The script's own checks of the grader and the filter, kept beside the course's source.
    void scriptChecks()
    {
        Page page(kSource + QStringLiteral("/tools/selftest.html"));
        QVERIFY(page.loaded());
        QString status;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(status = page.run(QStringLiteral("document.getElementById('status').textContent"))
                           .toString())
                 .startsWith(QStringLiteral("НЕ ЗАПУЩЕНО")),
            10000);
        QVERIFY2(
            status.startsWith(QStringLiteral("ПРОЙДЕНО")),
            qPrintable(
                status +
                page.run(QStringLiteral("document.getElementById('log').textContent")).toString()));
    }

    void glossaryFilter()
    {
        Page page(QStringLiteral("/teoria/slov.html"));
        QVERIFY(page.loaded());
        const int all = page.run(QStringLiteral("CourseGlossary.filter('')")).toInt();
        QVERIFY2(all >= 150, qPrintable(QString::number(all)));
        // "ё" and "е" are one letter to the filter, and case does not count.
        const int counted = page.run(QStringLiteral("CourseGlossary.filter('СЧЕТ')")).toInt();
        QVERIFY(counted > 0 && counted < all);
        QCOMPARE(page.run(QStringLiteral("CourseGlossary.filter('счёт')")).toInt(), counted);
        QCOMPARE(page.run(QStringLiteral("CourseGlossary.filter('нет такого слова')")).toInt(), 0);
        QVERIFY(page.run(QStringLiteral("document.body.innerText"))
                    .toString()
                    .contains(QStringLiteral("Ничего не найдено")));
    }

    // The player computes the formulas the drill's engine computes, to the same values
    // (tst_formulaengine reads the same table).
    void sharedFormulas_data() { addFormulaCaseRows(QStringLiteral(FORMULA_CASES)); }
    void sharedFormulas()
    {
        QFETCH(QString, formula);
        QFETCH(QString, result);
        if (!m_playerPage) {
            m_playerPage = std::make_unique<Page>(QStringLiteral("/video/1_1.html"));
            QTRY_VERIFY(m_playerPage->run(QStringLiteral("typeof CourseDemo.Calc")).toString() ==
                        "function");
        }
        const FormulaCases table = readFormulaCases(QStringLiteral(FORMULA_CASES));
        QJsonObject cells;
        for (const auto &[cell, typed] : table.sheet)
            cells.insert(cell, typed);
        const QJsonArray arguments{cells, table.into, formula};
        const QVariant got = m_playerPage->run(
            QString::fromUtf8(kFormulaResult) +
            QStringLiteral(".apply(null, %1)")
                .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))));
        QVERIFY2(matchesResult(result, got), qPrintable(got.toString()));
    }

    // The sections beyond the menu as the build copied them into the course root: the page
    // opens under its caption, its pictures are drawn, and every page it links to is there.
    void extraSectionsInRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        for (const ExtraSection &section : kExtraSections)
            QTest::newRow(section.path)
                << QString::fromUtf8(section.path) << QString::fromUtf8(section.caption);
    }
    void extraSectionsInRoot()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QVERIFY2(QFileInfo::exists(kSource + path), "no page in the course's source");
        QVERIFY2(QFileInfo::exists(kRoot + path), "not copied into the course root");
        Page page(path);
        QVERIFY(page.loaded());
        QCOMPARE(page.run(QStringLiteral("document.title")).toString(), caption);
        QTRY_VERIFY(page.run(QStringLiteral("document.readyState")).toString() == "complete");
        QCOMPARE(page.run(QStringLiteral(
                              "Array.from(document.images).filter(function (i) {"
                              "  return !i.complete || i.naturalWidth === 0; })"
                              ".map(function (i) { return i.getAttribute('src'); }).join(' ')"))
                     .toString(),
                 QString());
        const QStringList links =
            page.run(QStringLiteral("Array.from(document.querySelectorAll('a[href]'))"
                                    ".map(function (a) { return a.href; })"
                                    ".filter(function (h) { return h.indexOf('file:') === 0; })"))
                .toStringList();
        QVERIFY(!links.isEmpty());
        for (const QString &link : links) {
            const QString file = QUrl(link).toLocalFile();
            QVERIFY2(QFileInfo::exists(file) ||
                         !QFileInfo::exists(kSource + file.mid(kRoot.size())),
                     qPrintable(link + QStringLiteral(" is in the source, not in the root")));
        }
    }

    void playerSteps_data()
    {
        QTest::addColumn<QString>("path");
        QStringList demos;
        for (const PageItem &item : pageItems()) {
            if (item.path.startsWith(QLatin1String("/video/")) &&
                QFileInfo::exists(kRoot + item.path))
                demos << item.path;
        }
        // The demonstrations beyond the menu, which the sections beyond it link to.
        for (const ExtraSection &section : kExtraSections) {
            QFile file(kSource + QString::fromUtf8(section.path));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QRegularExpression link(QStringLiteral("href=\"(?:\\.\\./)+(video/[^\"#]+)"));
            for (const auto &m : link.globalMatch(QString::fromUtf8(file.readAll()))) {
                const QString demo = QLatin1Char('/') + m.captured(1);
                if (!demos.contains(demo))
                    demos << demo;
            }
        }
        for (const QString &demo : demos)
            QTest::newRow(qPrintable(demo)) << demo;
    }
    // Every demonstration starts paused on its first frame, reaches its last step with no
    // problem met on the way, steps back, starts again, plays and pauses. At the course pane's
    // size the whole simulated window, its caption and the controls are in view without
    // scrolling, at a legible scale, and the controls stay put from step to step (the caption's
    // room is the longest caption's).
    void playerSteps()
    {
        QFETCH(QString, path);
        // One view of the pane's size for all the pages: a new one for each costs seconds.
        if (!m_paneView)
            m_paneView = std::make_unique<ShownPage>(path, QSize(1015, 650));
        else
            m_paneView->load(path);
        ShownPage &page = *m_paneView;
        QVERIFY(page.loaded());
        QTRY_VERIFY(page.run(QStringLiteral("typeof CoursePlayer")).toString() == "object");
        QVariantMap state = page.run(QStringLiteral("CoursePlayer.state()")).toMap();
        const int total = state.value("total").toInt();
        QVERIFY2(total >= 8 && total <= 25, qPrintable(QString::number(total)));
        QCOMPARE(state.value("index").toInt(), 0); // paused on its first frame
        QVERIFY(!state.value("playing").toBool());
        QCOMPARE(page.run(QStringLiteral("CoursePlayer.problems().length")).toInt(), 0);

        QTRY_COMPARE(page.run(QString::fromLatin1(kPlayerBoxes)).toMap().value("fonts").toString(),
                     QStringLiteral("loaded"));
        QVariantMap boxes;
        QTRY_VERIFY_WITH_TIMEOUT(
            (boxes = page.run(QString::fromLatin1(kPlayerBoxes)).toMap()).value("width").toInt() >=
                1000,
            5000);
        const double width = boxes.value("width").toDouble();
        const double height = boxes.value("height").toDouble();
        QVERIFY2(height >= 640 && height <= 650, qPrintable(QString::number(height)));
        for (const char *part : {"screen", "caption", "bar"}) {
            const QVariantMap b = boxes.value(QLatin1String(part)).toMap();
            QVERIFY2(b.value("top").toDouble() >= 0 && b.value("left").toDouble() >= 0 &&
                         b.value("right").toDouble() <= width &&
                         b.value("bottom").toDouble() <= height,
                     qPrintable(QStringLiteral("%1: %2 %3 %4 %5 in %6 × %7")
                                    .arg(QLatin1String(part))
                                    .arg(b.value("left").toDouble())
                                    .arg(b.value("top").toDouble())
                                    .arg(b.value("right").toDouble())
                                    .arg(b.value("bottom").toDouble())
                                    .arg(width)
                                    .arg(height)));
        }
        const double scale = boxes.value("scale").toDouble();
        QVERIFY2(scale >= 0.75, qPrintable(QString::number(scale)));
        QCOMPARE(boxes.value("overflow").toInt(), 0);

        // The steps whose controls stand elsewhere than on the first step's frame.
        const QString moved =
            page.run(QStringLiteral(
                         "(function (bottom) { var moved = [];"
                         "  for (var i = 0; i < CoursePlayer.state().total; i++) {"
                         "    CoursePlayer.step(i);"
                         "    var b = document.querySelector('.demo-bar').getBoundingClientRect();"
                         "    if (Math.abs(b.bottom - bottom) > 0.5) moved.push(i + 1);"
                         "  } return moved.join(', '); })(%1)")
                         .arg(boxes.value("bar").toMap().value("bottom").toDouble()))
                .toString();
        QCOMPARE(moved, QString());

        page.run(QStringLiteral("CoursePlayer.step(%1)").arg(total - 1));
        QCOMPARE(page.run(QStringLiteral("CoursePlayer.state().index")).toInt(), total - 1);
        QCOMPARE(page.run(QStringLiteral("CoursePlayer.problems().join('; ')")).toString(),
                 QString());
        QCOMPARE(page.run(QStringLiteral("CoursePlayer.prev().index")).toInt(), total - 2);
        QCOMPARE(page.run(QStringLiteral("CoursePlayer.restart().index")).toInt(), 0);
        QVERIFY(page.run(QStringLiteral("CoursePlayer.play().playing")).toBool());
        QVERIFY(!page.run(QStringLiteral("CoursePlayer.pause().playing")).toBool());
    }

    // The player follows the window: full size where there is room, smaller where the window is
    // low, never wider than the page, and never below a legible scale (the page scrolls then).
    void playerFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("minScale");
        QTest::addColumn<double>("maxScale");
        QTest::addColumn<bool>("fits");
        QTest::newRow("the course pane") << QSize(1015, 650) << 0.75 << 0.95 << true;
        QTest::newRow("a tall window") << QSize(1280, 1024) << 0.99 << 1.0 << true;
        QTest::newRow("a maximised window") << QSize(1920, 1040) << 0.99 << 1.0 << true;
        QTest::newRow("a low window") << QSize(1015, 560) << 0.6 << 0.75 << true;
        QTest::newRow("too low to fit") << QSize(1015, 400) << 0.6 << 0.6 << false;
        QTest::newRow("a narrow window") << QSize(600, 900) << 0.55 << 0.65 << true;
    }
    void playerFollowsTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(double, minScale);
        QFETCH(double, maxScale);
        QFETCH(bool, fits);
        // Opened at the pane's size and then resized, as the course window is.
        ShownPage page(QStringLiteral("/video/1_1.html"), QSize(1015, 650));
        QVERIFY(page.loaded());
        QTRY_VERIFY(page.run(QStringLiteral("typeof CoursePlayer")).toString() == "object");
        page.resize(size);
        QVariantMap boxes;
        QTRY_VERIFY_WITH_TIMEOUT(
            (boxes = page.run(QString::fromLatin1(kPlayerBoxes)).toMap()).value("width").toInt() <=
                    size.width() &&
                boxes.value("height").toInt() > size.height() - 20 &&
                boxes.value("height").toInt() <= size.height() &&
                boxes.value("fonts").toString() == QLatin1String("loaded"),
            5000);
        QTest::qWait(100); // the resize event's fit
        boxes = page.run(QString::fromLatin1(kPlayerBoxes)).toMap();
        const double scale = boxes.value("scale").toDouble();
        QVERIFY2(scale >= minScale - 0.005 && scale <= maxScale + 0.005,
                 qPrintable(QString::number(scale)));
        QCOMPARE(boxes.value("overflow").toInt(), 0);
        const double bottom = boxes.value("bar").toMap().value("bottom").toDouble();
        QCOMPARE(bottom <= boxes.value("height").toDouble(), fits);
        // Caption and controls as wide as the stage: one block, whatever the scale.
        const QVariantMap screen = boxes.value("screen").toMap();
        const QVariantMap bar = boxes.value("bar").toMap();
        QCOMPARE(qRound(bar.value("left").toDouble()), qRound(screen.value("left").toDouble()));
        QCOMPARE(qRound(bar.value("right").toDouble()), qRound(screen.value("right").toDouble()));
    }

private:
    std::unique_ptr<Page> m_playerPage;
    std::unique_ptr<ShownPage> m_paneView;
};

QTEST_MAIN(TestCourseScripts)
#include "tst_coursescripts.moc"
