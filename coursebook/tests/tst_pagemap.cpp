/*
 * Checks the menu table from courseMenu() and the page list from pageItems() against expected
 * values written out here, without opening a window. The checks go from counts and order over the
 * whole menu to each submenu, then to the rule that yields a path from an item's position, then to
 * single rows found by name. pageItems() gives each page its place, the captions of the submenus
 * around it from the outermost in, and several tests group or find items by it. The last test
 * turns paths into addresses with coursePageUrl().
 */
#include "pagemap.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The page map against the course's tables: counts, names, captions and paths, checked by the
// rules the paths follow and by the rows that break them.
class TestPageMap : public QObject
{
    Q_OBJECT

private:
    // Matches a whole caption at any depth of the place, not the item's own caption. For "ФУНКЦИИ"
    // it returns the eight pages of the theory submenu and leaves out the video page of that name,
    // whose place is "ВИДЕОМАТЕРИАЛ", "СОСТАВЛЕНИЕ ФОРМУЛ".
    static QList<PageItem> itemsUnder(const QString &submenuCaption)
    {
        QList<PageItem> found;
        for (const PageItem &item : pageItems()) {
            if (item.place.contains(submenuCaption))
                found.append(item);
        }
        return found;
    }

    // Finds a row by its exact name, case included. An unknown name gives nullptr, which the
    // callers check before reading the row. The first match wins, so the lookup relies on names
    // being unique, as namesAndPathsAreUnique() requires.
    static const MenuRow *row(const char *name)
    {
        for (const MenuRow &row : courseMenu()) {
            if (qstrcmp(row.name, name) == 0)
                return &row;
        }
        return nullptr;
    }

private slots:
    void countsByKind()
    {
        int pages = 0, launches = 0, exits = 0, submenus = 0;
        for (const MenuRow &row : courseMenu()) {
            pages += row.kind == MenuKind::Page;
            launches += row.kind == MenuKind::Launch;
            exits += row.kind == MenuKind::Exit;
            submenus += row.kind == MenuKind::Submenu;
        }
        // 122 is 75 theory pages, 36 video pages, 10 laboratory pages and the glossary; submenus()
        // counts the first three separately.
        QCOMPARE(pages, 122);
        QCOMPARE(launches, 6);
        QCOMPARE(exits, 1);
        // Four submenus on the menu bar, eleven theory chapters and eight video groups make 23.
        QCOMPARE(submenus, 4 + 11 + 8);
        QCOMPARE(pageItems().size(), 122);
    }

    void menuBar()
    {
        QStringList names, captions;
        for (const MenuRow &row : courseMenu()) {
            if (row.level == 0) {
                names << QString::fromUtf8(row.name);
                captions << QString::fromUtf8(row.caption);
            }
        }
        QCOMPARE(names, (QStringList{"N1", "N2", "N3", "N6", "N5", "N4", "N90"}));
        QCOMPARE(captions, (QStringList{"ТЕОРИЯ", "ВИДЕОМАТЕРИАЛ", "ЛАБОРАТОРНЫЕ РАБОТЫ", "ЗАДАНИЯ",
                                        "ИТОГОВОЕ ТЕСТИРОВАНИЕ", "СЛОВАРЬ ТЕРМИНОВ", "ВЫХОД"}));
    }

    void submenus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("firstPath");
        QTest::addColumn<QString>("lastPath");
        // The eleven chapters hold 74 pages together, while N1 counts 75, because the introduction
        // lies directly under "ТЕОРИЯ". N1 and N2 count pages at any depth below them, so their
        // first and last paths span all their submenus.
        const struct
        {
            const char *name, *caption;
            int pages;
            const char *first, *last;
        } rows[] = {
            {"N8", "УПРАВЛЕНИЕ ФАЙЛАМИ", 9, "/teoria/1/1.8.html", "/teoria/1/t1.html"},
            {"N9", "СТРУКТУРА ДОКУМЕНТОВ", 6, "/teoria/2/2.1.html", "/teoria/2/t2.html"},
            {"N10", "ПОСТРОЕНИЕ ТАБЛИЦ", 8, "/teoria/3/3.1.html", "/teoria/3/t3.html"},
            {"N11", "ТАБЛИЧНЫЕ ВЫЧИСЛЕНИЯ", 6, "/teoria/4/4.1.html", "/teoria/4/t4.html"},
            {"N12", "ПОСТРОЕНИЕ И ВЫЧИСЛЕНИЕ ДИАГРАММ", 6, "/teoria/5/5.1.html",
             "/teoria/5/t5.html"},
            {"N13", "ФУНКЦИИ", 8, "/teoria/6/6.1.html", "/teoria/6/t6.html"},
            {"N14", "ОБМЕН ДАННЫМИ", 4, "/teoria/7/7.1.html", "/teoria/7/t7.html"},
            {"N15", "ОБРАБОТКА СПИСКОВ", 8, "/teoria/8/8.1.html", "/teoria/8/t8.html"},
            {"N16", "АНАЛИЗ ДАННЫХ", 4, "/teoria/9/9.1.html", "/teoria/9/t9.html"},
            {"N17", "БАЗЫ ДАННЫХ", 7, "/teoria/10/10.1.html", "/teoria/10/t10.html"},
            {"Excel1", "КОНФИГУРИРОВАНИЕ ПРОГРАММЫ Excel", 8, "/teoria/11/11.1.html",
             "/teoria/11/t11.html"},
            {"N94", "ОСНОВЫ EXCEL", 4, "/video/1_1.html", "/video/1_4.html"},
            {"N95", "СОСТАВЛЕНИЕ ФОРМУЛ", 3, "/video/2_1.html", "/video/2_3.html"},
            {"N96", "РАБОТА С ЛИСТОМ", 8, "/video/3_1.html", "/video/3_8.html"},
            {"N97", "ОФОРМЛЕНИЕ ТАБЛИЦЫ", 4, "/video/4_1.html", "/video/4_4.html"},
            {"N98", "ДИАГРАММЫ", 4, "/video/5_1.html", "/video/5_4.html"},
            {"N99", "ГРАФИЧЕСКОЕ ОФОРМЛЕНИЕ", 4, "/video/6_1.html", "/video/6_4.html"},
            {"N100", "УПРАВЛЕНИЕ ДАННЫМИ", 5, "/video/7_1.html", "/video/7_5.html"},
            {"N101", "МАКРОСЫ", 4, "/video/8_1.html", "/video/8_4.html"},
            {"N3", "ЛАБОРАТОРНЫЕ РАБОТЫ", 10, "/lab/laba1.html", "/lab/laba10.html"},
            {"N1", "ТЕОРИЯ", 75, "/teoria/1/0.html", "/teoria/11/t11.html"},
            {"N2", "ВИДЕОМАТЕРИАЛ", 36, "/video/1_1.html", "/video/8_4.html"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString(r.name) << QString::fromUtf8(r.caption) << r.pages
                                  << QString(r.first) << QString(r.last);
    }

    void submenus()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, pages);
        QFETCH(QString, firstPath);
        QFETCH(QString, lastPath);

        const MenuRow *submenu = row(name.toLatin1().constData());
        QVERIFY(submenu);
        QCOMPARE(submenu->kind, MenuKind::Submenu);
        QCOMPARE(QString::fromUtf8(submenu->caption), caption);
        // "ФУНКЦИИ" is also a page item under "ВИДЕОМАТЕРИАЛ", so the place is matched by
        // position, not by caption alone.
        QList<PageItem> items;
        for (const PageItem &item : pageItems()) {
            // place[level] is the caption of the submenu at that depth: N13 has level 1, so an
            // item with place "ТЕОРИЯ", "ФУНКЦИИ" matches at index 1. The size test comes first
            // because the introduction's place has one entry and the glossary's none, and index 1
            // would lie past their end.
            if (item.place.size() > submenu->level && item.place[submenu->level] == caption)
                items.append(item);
        }
        // Checked before first() and last(), which need a list that isn't empty: every row expects
        // at least three pages, so finding none stops here.
        QCOMPARE(items.size(), pages);
        QCOMPARE(items.first().path, firstPath);
        QCOMPARE(items.last().path, lastPath);
    }

    void everyChapterEndsWithItsSelfTest()
    {
        for (int chapter = 1; chapter <= 11; ++chapter) {
            const QString selfTest = QStringLiteral("/teoria/%1/t%1.html").arg(chapter);
            const auto items = pageItems();
            const auto it = std::find_if(items.begin(), items.end(),
                                         [&](const PageItem &i) { return i.path == selfTest; });
            QVERIFY2(it != items.end(), qPrintable(selfTest));
            QCOMPARE(it->caption, QStringLiteral("ТЕСТИРОВАНИЕ"));
            // The self-test is last when the list ends there or the next item has another place.
            // The end is tested first so that it[1] is read only when a next item exists.
            QVERIFY(it + 1 == items.end() || it[1].place != it->place);
        }
    }

    // Within a chapter the sections follow the menu order, but for chapter 1, whose first item
    // opens section 8, and chapter 11, which has no section 7. Video and laboratory numbers
    // follow the menu order without exception.
    void pathsFollowTheMenuOrder()
    {
        const QList<PageItem> items = pageItems();
        auto submenuOf = [](const PageItem &item) { return item.place.join(QLatin1Char('/')); };
        // Sizes are counted in a pass of their own, since a self-test is known only by being last
        // in its submenu, and the main loop must know that when it reaches the item.
        QHash<QString, int> size;
        for (const PageItem &item : items)
            ++size[submenuOf(item)];
        QHash<QString, int> position;
        // The index in these two lists gives the number in the path, so their order is part of the
        // check: "СОСТАВЛЕНИЕ ФОРМУЛ" at index 1 stands for group 2 and the files /video/2_1.html
        // to /video/2_3.html.
        static const QStringList groups{
            "ОСНОВЫ EXCEL", "СОСТАВЛЕНИЕ ФОРМУЛ",     "РАБОТА С ЛИСТОМ",    "ОФОРМЛЕНИЕ ТАБЛИЦЫ",
            "ДИАГРАММЫ",    "ГРАФИЧЕСКОЕ ОФОРМЛЕНИЕ", "УПРАВЛЕНИЕ ДАННЫМИ", "МАКРОСЫ"};
        static const QStringList chapters{"УПРАВЛЕНИЕ ФАЙЛАМИ",
                                          "СТРУКТУРА ДОКУМЕНТОВ",
                                          "ПОСТРОЕНИЕ ТАБЛИЦ",
                                          "ТАБЛИЧНЫЕ ВЫЧИСЛЕНИЯ",
                                          "ПОСТРОЕНИЕ И ВЫЧИСЛЕНИЕ ДИАГРАММ",
                                          "ФУНКЦИИ",
                                          "ОБМЕН ДАННЫМИ",
                                          "ОБРАБОТКА СПИСКОВ",
                                          "АНАЛИЗ ДАННЫХ",
                                          "БАЗЫ ДАННЫХ",
                                          "КОНФИГУРИРОВАНИЕ ПРОГРАММЫ Excel"};
        for (const PageItem &item : items) {
            const int k = ++position[submenuOf(item)];
            // They must be skipped before place is read: N7 has no second entry for at(1), and
            // N4's place is empty, so even first() would fail. N7 is counted under "ТЕОРИЯ" alone
            // and shifts no chapter's positions.
            if (item.name == QLatin1String("N7") || item.name == QLatin1String("N4"))
                continue; // the introduction and the glossary, checked by name below
            QString expected;
            if (item.place.first() == QStringLiteral("ТЕОРИЯ")) {
                // indexOf() gives -1 for an unknown caption, which becomes 0 and fails the check;
                // "ФУНКЦИИ" at index 5 becomes chapter 6.
                const int chapter = int(chapters.indexOf(item.place.at(1))) + 1;
                QVERIFY2(chapter > 0, qPrintable(item.place.at(1)));
                int section = k;
                // In chapter 1, positions 1, 2 and 8 give sections 8, 1 and 7, and position 9 is
                // the self-test. In chapter 11, position 6 gives 6, position 7 gives 8, and
                // position 8 is the self-test, so the 9 computed for it is not used.
                if (chapter == 1)
                    section = k == 1 ? 8 : k - 1;
                else if (chapter == 11 && k >= 7)
                    section = k + 1;
                // The last position takes the self-test's name, whatever section was computed.
                // Otherwise chapter 3 at position 5 gives /teoria/3/3.5.html.
                expected = k == size[submenuOf(item)]
                               ? QStringLiteral("/teoria/%1/t%1.html").arg(chapter)
                               : QStringLiteral("/teoria/%1/%1.%2.html").arg(chapter).arg(section);
            } else if (item.place.first() == QStringLiteral("ВИДЕОМАТЕРИАЛ")) {
                const int group = int(groups.indexOf(item.place.at(1))) + 1;
                QVERIFY2(group > 0, qPrintable(item.place.at(1)));
                expected = QStringLiteral("/video/%1_%2.html").arg(group).arg(k);
            } else {
                // Pages left over must belong to the laboratory menu; another top-level menu with
                // pages would fail here until it gets a rule of its own.
                QCOMPARE(item.place.first(), QStringLiteral("ЛАБОРАТОРНЫЕ РАБОТЫ"));
                expected = QStringLiteral("/lab/laba%1.html").arg(k);
                QCOMPARE(item.caption, QStringLiteral("Лабораторная работа №%1").arg(k));
            }
            QCOMPARE(item.path, expected);
        }
    }

    void pageItemRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("place");
        const QStringList theory{"ТЕОРИЯ"};
        const QStringList video{"ВИДЕОМАТЕРИАЛ"};
        // submenu is null for a page directly under its top menu, and theory picks which of the
        // two menus that is.
        const struct
        {
            const char *name, *caption, *path, *submenu;
            bool theory;
        } rows[] = {
            {"N7", "ВВЕДЕНИЕ", "/teoria/1/0.html", nullptr, true},
            {"N18", "ОРГАНИЗАЦИЯ ДАННЫХ", "/teoria/1/1.8.html", "УПРАВЛЕНИЕ ФАЙЛАМИ", true},
            {"N19", "СОЗДАНИЕ НОВОГО ДОКУМЕНТА", "/teoria/1/1.1.html", "УПРАВЛЕНИЕ ФАЙЛАМИ", true},
            {"N25", "ДОПОЛНИТЕЛЬНЫЕ СВЕДЕНИЯ О ФАЙЛАХ", "/teoria/1/1.7.html", "УПРАВЛЕНИЕ ФАЙЛАМИ",
             true},
            {"N37", "ФОРМАТИРОВАНИЕ ЧИСЕЛ", "/teoria/3/3.5.html", "ПОСТРОЕНИЕ ТАБЛИЦ", true},
            {"N57", "ВЫЧИСЛЕНИЕ ВЕЛИЧИНЫ ЛИНЕЙНОЙ АМОРТИЗАЦИИ", "/teoria/6/6.5.html", "ФУНКЦИИ",
             true},
            {"Excel2", "ИМПОРТ РИСУНКОВ В Excel", "/teoria/7/7.1.html", "ОБМЕН ДАННЫМИ", true},
            {"Query1", "ОБОЛОЧКА Query", "/teoria/10/10.2.html", "БАЗЫ ДАННЫХ", true},
            {"N87", "ИЗМЕНЕНИЕ ЦВЕТОВ", "/teoria/11/11.6.html", "КОНФИГУРИРОВАНИЕ ПРОГРАММЫ Excel",
             true},
            {"N88", "ШАБЛОНЫ ТАБЛИЦ", "/teoria/11/11.8.html", "КОНФИГУРИРОВАНИЕ ПРОГРАММЫ Excel",
             true},
            {"EXCEL4", "ИЗ ЧЕГО СОСТОИТ EXCEL", "/video/1_1.html", "ОСНОВЫ EXCEL", false},
            {"N105", "ВВОД ДАННЫХ", "/video/1_3.html", "ОСНОВЫ EXCEL", false},
            {"N109", "ФУНКЦИИ", "/video/2_3.html", "СОСТАВЛЕНИЕ ФОРМУЛ", false},
            {"N141", "ВВОД ДАННЫХ", "/video/7_2.html", "УПРАВЛЕНИЕ ДАННЫМИ", false},
            {"N102", "ЗАПИСЬ МАКРОСА", "/video/8_1.html", "МАКРОСЫ", false},
            {"N146", "НАЗНАЧЕНИЕ МАКРОСУ КОМАНДЫ МЕНЮ,КНОПКИ,КОМБИНАЦИИ КЛАВИШ", "/video/8_4.html",
             "МАКРОСЫ", false},
        };
        for (const auto &r : rows) {
            // The expected place is rebuilt outermost first: N109 gets "ВИДЕОМАТЕРИАЛ",
            // "СОСТАВЛЕНИЕ ФОРМУЛ", while N7 keeps "ТЕОРИЯ" alone.
            QStringList place = r.theory ? theory : video;
            if (r.submenu)
                place << QString::fromUtf8(r.submenu);
            QTest::newRow(r.name) << QString(r.name) << QString::fromUtf8(r.caption)
                                  << QString(r.path) << place;
        }
        QTest::newRow("N110") << "N110"
                              << "Лабораторная работа №1"
                              << "/lab/laba1.html" << QStringList{"ЛАБОРАТОРНЫЕ РАБОТЫ"};
        QTest::newRow("N119") << "N119"
                              << "Лабораторная работа №10"
                              << "/lab/laba10.html" << QStringList{"ЛАБОРАТОРНЫЕ РАБОТЫ"};
        QTest::newRow("N4") << "N4"
                            << "СЛОВАРЬ ТЕРМИНОВ"
                            << "/teoria/slov.html" << QStringList{};
    }

    void pageItemRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, path);
        QFETCH(QStringList, place);
        const QList<PageItem> items = pageItems();
        // Items are looked up by name because captions repeat: N105 and N141 are both "ВВОД
        // ДАННЫХ" and differ in path and place.
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const PageItem &i) { return i.name == name; });
        QVERIFY(it != items.end());
        QCOMPARE(it->caption, caption);
        QCOMPARE(it->path, path);
        QCOMPARE(it->place, place);
    }

    void namesAndPathsAreUnique()
    {
        QSet<QString> names, paths;
        static const QRegularExpression itemName(
            QStringLiteral("^(N\\d+|Excel[12]|EXCEL4|Query1)$"));
        for (const MenuRow &row : courseMenu()) {
            const QString name = QString::fromUtf8(row.name);
            QVERIFY2(itemName.match(name).hasMatch(), row.name);
            QVERIFY2(!names.contains(name), row.name);
            names.insert(name);
            QVERIFY(row.caption && *row.caption);
            // Comparing the two conditions works both ways: a Page or Launch row without a target
            // fails, and so does a Submenu or Exit row with one.
            QCOMPARE(row.target == nullptr,
                     row.kind == MenuKind::Submenu || row.kind == MenuKind::Exit);
        }
        // Only lowercase Latin letters, digits, underscore, dot and slash may occur, after a
        // leading slash. A capital letter, a space or a Cyrillic letter fails, so no page path
        // needs percent-encoding in an address.
        static const QRegularExpression pagePath(QStringLiteral("^/[a-z0-9_./]+\\.html$"));
        for (const PageItem &item : pageItems()) {
            QVERIFY2(pagePath.match(item.path).hasMatch(), qPrintable(item.path));
            QVERIFY2(!paths.contains(item.path), qPrintable(item.path));
            paths.insert(item.path);
        }
    }

    void duplicateCaptionsOpenDifferentPages_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("count");
        QTest::newRow("ТЕСТИРОВАНИЕ") << "ТЕСТИРОВАНИЕ" << 11;
        QTest::newRow("ВВОД ДАННЫХ") << "ВВОД ДАННЫХ" << 2;
        // The count is 1 because submenu rows are not page items; only the video page N109 has
        // this caption there.
        QTest::newRow("ФУНКЦИИ") << "ФУНКЦИИ" << 1;
    }

    void duplicateCaptionsOpenDifferentPages()
    {
        QFETCH(QString, caption);
        QFETCH(int, count);
        // A set drops repeats, so two items with one caption that opened the same page would leave
        // the count short.
        QSet<QString> paths;
        for (const PageItem &item : pageItems()) {
            if (item.caption == caption)
                paths.insert(item.path);
        }
        QCOMPARE(paths.size(), count);
        // "ФУНКЦИИ" names a submenu of the theory as well as the video page item.
        if (caption == QStringLiteral("ФУНКЦИИ"))
            QCOMPARE(itemsUnder(caption).size(), 8);
    }

    void launchItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("level");
        // Launch targets have neither the leading slash nor the .html of page paths. The five
        // tasks lie one level down, while N5 stands on the menu bar at level 0.
        QTest::newRow("N147") << "N147"
                              << "Задание 1"
                              << "zad/1/drill" << 1;
        QTest::newRow("N210") << "N210"
                              << "Задание 2"
                              << "zad/2/drill" << 1;
        QTest::newRow("N310") << "N310"
                              << "Задание 3"
                              << "zad/3/drill" << 1;
        QTest::newRow("N410") << "N410"
                              << "Задание 4"
                              << "zad/4/drill" << 1;
        QTest::newRow("N510") << "N510"
                              << "Задание 5"
                              << "zad/5/drill" << 1;
        QTest::newRow("N5") << "N5"
                            << "ИТОГОВОЕ ТЕСТИРОВАНИЕ"
                            << "test/test" << 0;
    }

    void launchItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, program);
        QFETCH(int, level);
        const MenuRow *launch = row(name.toLatin1().constData());
        QVERIFY(launch);
        QCOMPARE(launch->kind, MenuKind::Launch);
        QCOMPARE(QString::fromUtf8(launch->caption), caption);
        QCOMPARE(QString::fromUtf8(launch->target), program);
        QCOMPARE(launch->level, level);
    }

    // A page path becomes an address of the course scheme that keeps every character of the
    // path in the path.
    void address_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // the decoded path of the address
        QTest::newRow("plain") << "/teoria/3/3.5.html"
                               << "/teoria/3/3.5.html";
        // Two slashes at the start of a URL reference introduce a host, so "//lab" left alone
        // could be read as a host named lab; runs of slashes must shrink to one.
        QTest::newRow("repeated separators") << "//lab//laba10.html"
                                             << "/lab/laba10.html";
        // An address with a host needs a path that begins with a slash, so one must be added.
        QTest::newRow("no leading separator") << "video/1_1.html"
                                              << "/video/1_1.html";
        // Here %20 is three literal characters of the path, not an escaped space, and # and ? must
        // not begin a fragment or a query.
        QTest::newRow("URL characters") << "/a b#c%20d?e&f/1.html"
                                        << "/a b#c%20d?e&f/1.html";
        QTest::newRow("Cyrillic") << "/курс/страница.html"
                                  << "/курс/страница.html";
    }
    void address()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QUrl url = coursePageUrl(path);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("course"));
        QCOMPARE(url.host(), QStringLiteral("course"));
        // Full decoding undoes the percent-encoding once. An unescaped %20 would come back as a
        // space and differ from the expected text, so the percent sign itself has to be encoded.
        QCOMPARE(url.path(QUrl::FullyDecoded), expected);
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
        // Every page item's path keeps its form.
        for (const PageItem &item : pageItems())
            QCOMPARE(coursePageUrl(item.path).path(), item.path);
    }
};

QTEST_GUILESS_MAIN(TestPageMap)
#include "tst_pagemap.moc"
