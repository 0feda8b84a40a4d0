// What the demonstrations' player draws, in the real web engine: small demonstrations played
// step by step through the player's own state and view, and the drawn window looked at.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

namespace {

const QString kRoot = QStringLiteral(COURSE_ROOT);

// Plays a demonstration's steps on a stage of its own and describes the window after each step:
// the ribbon's tabs (contextual ones marked with «*»), the row and column headers drawn (a «|»
// before one that follows hidden ones), the texts of the cells drawn, the name box's height and
// the menus' places on the stage.
const char *kPlay = R"js(
(function (demo) {
  var D = CourseDemo, screen = document.createElement('div');
  screen.className = 'demo-screen';
  screen.style.width = D.W + 'px';
  document.body.appendChild(screen);
  var view = new D.View(screen, demo), st = D.initialState(demo), out = [];
  D.problems.length = 0;
  demo.steps.forEach(function (s) {
    D.applyStep(st, s, new D.Run(demo, false, view), demo);
    view.render(st, 0);
    var app = view.app, list = function (sel, fn) { return Array.prototype.map.call(app.querySelectorAll(sel), fn); };
    out.push({
      tabs: list('.dm-tab', function (e) { return (e.classList.contains('dm-ctx') ? '*' : '') + e.textContent + (e.classList.contains('on') ? '!' : ''); }).join(','),
      rows: list('.dm-rh', function (e) { return (e.classList.contains('gap') ? '|' : '') + e.textContent; }).join(','),
      cols: list('.dm-ch', function (e) { return (e.classList.contains('gap') ? '|' : '') + e.textContent; }).join(','),
      texts: list('.dm-txt', function (e) { return e.textContent; }).join(','),
      nameBox: app.querySelector('.dm-namebox').textContent.replace('▾', ''),
      nameBoxHeight: app.querySelector('.dm-namebox > span').getBoundingClientRect().height,
      menus: list('.dm-mwrap > *', function (e) { return e.style.left + ' ' + e.style.top; }).join(';'),
      // Tops on the stage of the message bar, the formula bar and of cell A1 as the pointer aims at it.
      layout: [['bar', app.querySelector('.dm-msgbar')], ['fbar', app.querySelector('.dm-fbar')]]
        .filter(function (p) { return p[1]; })
        .map(function (p) { return p[0] + ' ' + Math.round(view.rectOf(p[1]).y); })
        .concat(['A1 ' + Math.round(view.targetRect('A1', st).y)]).join(', '),
      problems: D.problems.join('; ')
    });
  });
  screen.remove();
  return out;
})
)js";

} // namespace

class TestCoursePlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QSignalSpy loaded(&m_page, &QWebEnginePage::loadFinished);
        // Any demonstration's page brings the player's scripts and styles.
        m_page.load(QUrl::fromLocalFile(kRoot + QStringLiteral("/video/1_1.html")));
        QVERIFY(loaded.wait(30000) && loaded.first().first().toBool());
        QTRY_COMPARE(run(QStringLiteral("typeof CourseDemo.View")).toString(),
                     QStringLiteral("function"));
    }

    // Each row: a demonstration (its sheets and steps), the step looked at (1-based), what of the
    // drawn window is looked at, and what it must be (or, with a leading «~», contain).
    void drawn_data()
    {
        QTest::addColumn<QByteArray>("demo");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("expected");

        const QByteArray list = R"({"sheets": [{"cells": {"A1": "Регион", "A2": "Север",
            "A3": "Юг", "A4": "Север", "A5": "Центр", "B3": "скрытая"}}], "steps": [
            {"caption": "1"},
            {"do": "height", "row": "3", "to": 0, "instant": true, "caption": "2"},
            {"do": "height", "row": "5", "to": 0, "instant": true, "caption": "3"},
            {"do": "width", "col": "B", "to": 0, "instant": true, "caption": "4"},
            {"do": "height", "row": "3", "auto": true, "caption": "5"}]})";
        QTest::newRow("rows shown") << list << 1 << "rows"
                                    << "~1,2,3,4,5,6,";
        QTest::newRow("a hidden row's number is gone") << list << 2 << "rows"
                                                       << "~1,2,|4,5,6,";
        QTest::newRow("a hidden row's cells are not drawn") << list << 2 << "texts"
                                                            << "Регион,Север,Север,Центр";
        QTest::newRow("two hidden rows") << list << 3 << "rows"
                                         << "~1,2,|4,|6,7";
        QTest::newRow("a hidden column") << list << 4 << "cols"
                                         << "~A,|C,D";
        QTest::newRow("the row shown again") << list << 5 << "rows"
                                             << "~1,2,3,4,|6,7";
        QTest::newRow("its cells drawn again, not the hidden column's") << list << 5 << "texts"
                                                                        << "Регион,Север,Юг,Север";

        const QByteArray shapes = R"({"sheets": [{"cells": {"A1": "Месяц", "B1": "Итог",
            "A2": "Январь", "B2": "40", "A3": "Февраль", "B3": "50"}}],
            "menus": {"ctx": [{"text": "Заливка", "sub": true}, "Вырезать", "Копировать"]},
            "steps": [
            {"do": "shape", "shape": "rect", "from": "D2", "to": "F5", "id": "Прямоугольник со скруглёнными углами 1", "caption": "1"},
            {"do": "click", "target": "tab:Формат фигуры", "caption": "2"},
            {"do": "click", "target": "A2", "caption": "3"},
            {"do": "chart", "range": "A1:B3", "at": "D7", "to": "G11", "id": "Диаграмма 2", "caption": "4"},
            {"do": "click", "target": "obj:Прямоугольник со скруглёнными углами 1", "right": true, "menu": "ctx", "caption": "5"},
            {"do": "point", "target": "menu:Заливка", "menu": {"items": [{"palette": ["#FF0000", "#00B050"]}]}, "caption": "6"},
            {"do": "point", "target": "menu:#00B050", "caption": "7"},
            {"do": "table", "range": "A1:B3", "name": "Итоги", "caption": "8"},
            {"do": "click", "target": "B2", "caption": "9"},
            {"do": "click", "target": "C5", "caption": "10"}]})";
        const QString plain = QStringLiteral("Файл,Главная!,Вставка,Разметка страницы,Формулы,"
                                             "Данные,Рецензирование,Вид");
        QTest::newRow("a shape drawn: its tab")
            << shapes << 1 << "tabs" << QStringLiteral("~Вид,*Формат фигуры");
        QTest::newRow("the shape's tab opened")
            << shapes << 2 << "tabs" << QStringLiteral("~Вид,*Формат фигуры!");
        QTest::newRow("the shape's tab goes with it") << shapes << 3 << "tabs" << plain;
        QTest::newRow("a chart: its two tabs")
            << shapes << 4 << "tabs" << QStringLiteral("~Вид,*Конструктор диаграмм,*Формат");
        QTest::newRow("a long name in one line")
            << shapes << 5 << "nameBox" << QStringLiteral("Прямоугольник со скруглёнными углами 1");
        QTest::newRow("a table's cell: its tab")
            << shapes << 9 << "tabs" << QStringLiteral("~Вид,*Конструктор таблиц");
        QTest::newRow("a cell out of the table") << shapes << 10 << "tabs" << plain;

        // The message bar stands between the ribbon and the formula bar and moves the sheet down.
        const QByteArray bar = R"({"sheets": [{"cells": {"A1": "Товар"}}], "steps": [
            {"caption": "1"},
            {"do": "bar", "text": "ПРЕДУПРЕЖДЕНИЕ  Запуск макросов отключен.", "button": "Включить содержимое", "caption": "2"},
            {"do": "click", "target": "bar:btn", "then": [{"do": "bar", "op": "close"}], "caption": "3"}]})";
        QTest::newRow("no bar") << bar << 1 << "layout"
                                << "fbar 134, A1 186";
        QTest::newRow("the bar") << bar << 2 << "layout"
                                 << "bar 134, fbar 164, A1 216";
        QTest::newRow("the bar closed") << bar << 3 << "layout"
                                        << "fbar 134, A1 186";

        m_shapes = shapes;
    }
    void drawn()
    {
        QFETCH(QByteArray, demo);
        QFETCH(int, step);
        QFETCH(QString, part);
        QFETCH(QString, expected);
        const QVariantList frames = play(demo);
        QVERIFY(frames.size() >= step);
        const QVariantMap frame = frames.at(step - 1).toMap();
        QCOMPARE(frame.value("problems").toString(), QString());
        const QString got = frame.value(part).toString();
        if (expected.startsWith(QLatin1Char('~')))
            QVERIFY2(got.contains(expected.mid(1)), qPrintable(got));
        else
            QCOMPARE(got, expected);
    }

    // The name box keeps a name longer than itself on one line.
    void longNameOnOneLine()
    {
        const QVariantList frames = play(m_shapes);
        QVERIFY(frames.size() >= 5);
        const double high = frames.at(4).toMap().value("nameBoxHeight").toDouble();
        const double plain = frames.at(2).toMap().value("nameBoxHeight").toDouble();
        QVERIFY2(high > 0 && qAbs(high - plain) < 1,
                 qPrintable(QStringLiteral("%1 against %2").arg(high).arg(plain)));
    }

    // A menu opened by a right click stays where it opened while the pointer goes into its
    // submenu and over the submenu's colours.
    void contextMenuStays()
    {
        const QVariantList frames = play(m_shapes);
        QVERIFY(frames.size() >= 7);
        const QStringList opened = frames.at(4).toMap().value("menus").toString().split(';');
        QCOMPARE(opened.size(), 1);
        for (int step : {6, 7}) {
            const QStringList menus =
                frames.at(step - 1).toMap().value("menus").toString().split(';');
            QCOMPARE(menus.size(), 2);
            QCOMPARE(menus.first(), opened.first());
            QVERIFY(menus.last() != opened.first());
        }
    }

private:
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
    QVariantList play(const QByteArray &demo)
    {
        const QJsonDocument parsed = QJsonDocument::fromJson(demo);
        if (!parsed.isObject())
            qWarning("not a demonstration: %s", demo.constData());
        return run(QString::fromUtf8(kPlay) + QLatin1Char('(') +
                   QString::fromUtf8(parsed.toJson(QJsonDocument::Compact)) + QLatin1Char(')'))
            .toList();
    }

    QWebEnginePage m_page;
    QByteArray m_shapes;
};

QTEST_MAIN(TestCoursePlayer)
#include "tst_courseplayer.moc"
