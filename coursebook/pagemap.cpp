#include "pagemap.h"

#include <QRegularExpression>

namespace {

using enum MenuKind;

// The order of the rows is the order of the menu; the menu and the demo course are both built
// from this table.
const MenuRow kCourseMenu[] = {
    {0, Submenu, "N1", "ТЕОРИЯ", nullptr},
    {1, Page, "N7", "ВВЕДЕНИЕ", "/teoria/1/0.html"},
    {1, Submenu, "N8", "УПРАВЛЕНИЕ ФАЙЛАМИ", nullptr},
    {2, Page, "N18", "ОРГАНИЗАЦИЯ ДАННЫХ", "/teoria/1/1.8.html"},
    {2, Page, "N19", "СОЗДАНИЕ НОВОГО ДОКУМЕНТА", "/teoria/1/1.1.html"},
    {2, Page, "N20", "ЗАГРУЗКА РАБОЧЕГО ДОКУМЕНТА", "/teoria/1/1.2.html"},
    {2, Page, "N21", "СОХРАНЕНИЕ ДОКУМЕНТА", "/teoria/1/1.3.html"},
    {2, Page, "N22", "АВТОСОХРАНЕНИЕ", "/teoria/1/1.4.html"},
    {2, Page, "N23", "СОЗДАНИЕ РЕЗЕРВНЫХ КОПИЙ", "/teoria/1/1.5.html"},
    {2, Page, "N24", "ЗАЩИТА ДАННЫХ", "/teoria/1/1.6.html"},
    {2, Page, "N25", "ДОПОЛНИТЕЛЬНЫЕ СВЕДЕНИЯ О ФАЙЛАХ", "/teoria/1/1.7.html"},
    {2, Page, "N26", "ТЕСТИРОВАНИЕ", "/teoria/1/t1.html"},
    {1, Submenu, "N9", "СТРУКТУРА ДОКУМЕНТОВ", nullptr},
    {2, Page, "N27", "УПРАВЛЕНИЕ РАБОЧИМИ ЛИСТАМИ", "/teoria/2/2.1.html"},
    {2, Page, "N28", "ДОБАВЛЕНИЕ РАБОЧИХ ЛИСТОВ", "/teoria/2/2.2.html"},
    {2, Page, "N29", "ПЕРЕМЕЩЕНИЕ РАБОЧИХ ЛИСТОВ", "/teoria/2/2.3.html"},
    {2, Page, "N30", "ПЕРЕИМЕНОВАНИЕ РАБОЧИХ ЛИСТОВ", "/teoria/2/2.4.html"},
    {2, Page, "N31", "КОРРЕКЦИЯ РАБОЧИХ ЛИСТОВ", "/teoria/2/2.5.html"},
    {2, Page, "N32", "ТЕСТИРОВАНИЕ", "/teoria/2/t2.html"},
    {1, Submenu, "N10", "ПОСТРОЕНИЕ ТАБЛИЦ", nullptr},
    {2, Page, "N33", "МАРКИРОВАНИЕ ЯЧЕЕК", "/teoria/3/3.1.html"},
    {2, Page, "N34", "ОТМЕНА ОПЕРАЦИЙ", "/teoria/3/3.2.html"},
    {2, Page, "N35", "КОПИРОВАНИЕ ДАННЫХ", "/teoria/3/3.3.html"},
    {2, Page, "N36", "УДАЛЕНИЕ ДАННЫХ", "/teoria/3/3.4.html"},
    {2, Page, "N37", "ФОРМАТИРОВАНИЕ ЧИСЕЛ", "/teoria/3/3.5.html"},
    {2, Page, "N38", "ВЫРАВНИВАНИЕ ДАННЫХ", "/teoria/3/3.6.html"},
    {2, Page, "N39", "УСТАНОВКА ШРИФТОВ", "/teoria/3/3.7.html"},
    {2, Page, "N40", "ТЕСТИРОВАНИЕ", "/teoria/3/t3.html"},
    {1, Submenu, "N11", "ТАБЛИЧНЫЕ ВЫЧИСЛЕНИЯ", nullptr},
    {2, Page, "N41", "ВВОД ФОРМУЛ", "/teoria/4/4.1.html"},
    {2, Page, "N42", "СЛОЖНЫЕ ФОРМУЛЫ", "/teoria/4/4.2.html"},
    {2, Page, "N43", "РЕДАКТИРОВАНИЕ ФОРМУЛ", "/teoria/4/4.3.html"},
    {2, Page, "N44", "ИНФОРМАЦИОННЫЕ СВЯЗИ", "/teoria/4/4.4.html"},
    {2, Page, "N45", "ГРУППОВЫЕ ИМЕНА", "/teoria/4/4.5.html"},
    {2, Page, "N46", "ТЕСТИРОВАНИЕ", "/teoria/4/t4.html"},
    {1, Submenu, "N12", "ПОСТРОЕНИЕ И ВЫЧИСЛЕНИЕ ДИАГРАММ", nullptr},
    {2, Page, "N47", "ПОСТРОЕНИЕ ДИАГРАММ", "/teoria/5/5.1.html"},
    {2, Page, "N48", "ТИПЫ ДИАГРАММ", "/teoria/5/5.2.html"},
    {2, Page, "N49", "НАДПИСИ НА ОСЯХ", "/teoria/5/5.3.html"},
    {2, Page, "N50", "ДОПОЛНИТЕЛЬНЫЕ ОБЪЕКТЫ", "/teoria/5/5.4.html"},
    {2, Page, "N51", "АКТУАЛИЗАЦИЯ ДИАГРАММ", "/teoria/5/5.5.html"},
    {2, Page, "N52", "ТЕСТИРОВАНИЕ", "/teoria/5/t5.html"},
    {1, Submenu, "N13", "ФУНКЦИИ", nullptr},
    {2, Page, "N53", "КОНСТРУКТОР ФУНКЦИЙ", "/teoria/6/6.1.html"},
    {2, Page, "N54", "РЕДАКТИРОВАНИЕ ФУНКЦИЙ", "/teoria/6/6.2.html"},
    {2, Page, "N55", "ВЫЧИСЛЕНИЕ СУММЫ", "/teoria/6/6.3.html"},
    {2, Page, "N56", "ВЫЧИСЛЕНИЕ СРЕДНЕГО ЗНАЧЕНИЯ", "/teoria/6/6.4.html"},
    {2, Page, "N57", "ВЫЧИСЛЕНИЕ ВЕЛИЧИНЫ ЛИНЕЙНОЙ АМОРТИЗАЦИИ", "/teoria/6/6.5.html"},
    {2, Page, "N58", "КОМБИНИРОВАНИЕ ФУНКЦИЙ", "/teoria/6/6.6.html"},
    {2, Page, "N59", "ТЕКСТОВЫЙ РЕЖИМ ИНДИКАЦИИ ФУНКЦИЙ", "/teoria/6/6.7.html"},
    {2, Page, "N60", "ТЕСТИРОВАНИЕ", "/teoria/6/t6.html"},
    {1, Submenu, "N14", "ОБМЕН ДАННЫМИ", nullptr},
    {2, Page, "Excel2", "ИМПОРТ РИСУНКОВ В Excel", "/teoria/7/7.1.html"},
    {2, Page, "N61", "РЕДАКТИРОВАНИЕ РИСУНКОВ", "/teoria/7/7.2.html"},
    {2, Page, "N62", "ВКЛЮЧЕНИЕ ТАБЛИЦЫ В ТЕКСТ", "/teoria/7/7.3.html"},
    {2, Page, "N63", "ТЕСТИРОВАНИЕ", "/teoria/7/t7.html"},
    {1, Submenu, "N15", "ОБРАБОТКА СПИСКОВ", nullptr},
    {2, Page, "N64", "СОЗДАНИЕ СПИСКОВ", "/teoria/8/8.1.html"},
    {2, Page, "N65", "ВВОД СПИСКА", "/teoria/8/8.2.html"},
    {2, Page, "N66", "ПОИСК ЭЛЕМЕНТА", "/teoria/8/8.3.html"},
    {2, Page, "N67", "РЕДАКТИРОВАНИЕ СПИСКОВ", "/teoria/8/8.4.html"},
    {2, Page, "N68", "АВТОФИЛЬТР", "/teoria/8/8.5.html"},
    {2, Page, "N69", "КОМБИНИРОВАННАЯ ФИЛЬТРАЦИЯ", "/teoria/8/8.6.html"},
    {2, Page, "N70", "СОРТИРОВКА СПИСКОВ", "/teoria/8/8.7.html"},
    {2, Page, "N71", "ТЕСТИРОВАНИЕ", "/teoria/8/t8.html"},
    {1, Submenu, "N16", "АНАЛИЗ ДАННЫХ", nullptr},
    {2, Page, "N72", "ОПОРНЫЕ ТАБЛИЦЫ", "/teoria/9/9.1.html"},
    {2, Page, "N73", "РЕДАКТИРОВАНИЕ ОПОРНЫХ ТАБЛИЦ", "/teoria/9/9.2.html"},
    {2, Page, "N74", "НАХОЖДЕНИЕ ЗНАЧЕНИЙ", "/teoria/9/9.3.html"},
    {2, Page, "N75", "ТЕСТИРОВАНИЕ", "/teoria/9/t9.html"},
    {1, Submenu, "N17", "БАЗЫ ДАННЫХ", nullptr},
    {2, Page, "N76", "ЗАПУСК ПРОГРАММЫ ОБРАБОТКИ БАЗ ДАННЫХ", "/teoria/10/10.1.html"},
    {2, Page, "Query1", "ОБОЛОЧКА Query", "/teoria/10/10.2.html"},
    {2, Page, "N77", "ЗАГРУЗКА ВНЕШНЕГО НАБОРА ДАННЫХ", "/teoria/10/10.3.html"},
    {2, Page, "N78", "КРИТЕРИИ ВЫБОРА ДАННЫХ", "/teoria/10/10.4.html"},
    {2, Page, "N79", "КОМБИНИРОВАННЫЕ ЗАПРОСЫ", "/teoria/10/10.5.html"},
    {2, Page, "N80", "ОБМЕН ДАННЫМИ С ВНЕШНЕЙ БАЗОЙ", "/teoria/10/10.6.html"},
    {2, Page, "N81", "ТЕСТИРОВАНИЕ", "/teoria/10/t10.html"},
    {1, Submenu, "Excel1", "КОНФИГУРИРОВАНИЕ ПРОГРАММЫ Excel", nullptr},
    {2, Page, "N82", "СОЗДАНИЕ ПИКТОГРАФИЧЕСКОГО МЕНЮ", "/teoria/11/11.1.html"},
    {2, Page, "N83", "ИЗМЕНЕНИЕ ВИДА ОКНА", "/teoria/11/11.2.html"},
    {2, Page, "N84", "ИЗМЕНЕНИЕ ВИДА ЛИСТА", "/teoria/11/11.3.html"},
    {2, Page, "N85", "УСТАНОВКА ШРИФТА", "/teoria/11/11.4.html"},
    {2, Page, "N86", "УСТАНОВКА НАЦИОНАЛЬНЫХ ПАРАМЕТРОВ", "/teoria/11/11.5.html"},
    {2, Page, "N87", "ИЗМЕНЕНИЕ ЦВЕТОВ", "/teoria/11/11.6.html"},
    {2, Page, "N88", "ШАБЛОНЫ ТАБЛИЦ", "/teoria/11/11.8.html"},
    {2, Page, "N89", "ТЕСТИРОВАНИЕ", "/teoria/11/t11.html"},
    {0, Submenu, "N2", "ВИДЕОМАТЕРИАЛ", nullptr},
    {1, Submenu, "N94", "ОСНОВЫ EXCEL", nullptr},
    {2, Page, "EXCEL4", "ИЗ ЧЕГО СОСТОИТ EXCEL", "/video/1_1.html"},
    {2, Page, "N104", "РАБОТАЕМ С МЕНЮ", "/video/1_2.html"},
    {2, Page, "N105", "ВВОД ДАННЫХ", "/video/1_3.html"},
    {2, Page, "N106", "ВВОД ДРОБЕЙ И ДАТ", "/video/1_4.html"},
    {1, Submenu, "N95", "СОСТАВЛЕНИЕ ФОРМУЛ", nullptr},
    {2, Page, "N107", "ЭЛЕМЕНТАРНАЯ ФОРМУЛА", "/video/2_1.html"},
    {2, Page, "N108", "ПОРЯДОК ВЫПОЛНЕНИЯ ОПЕРАЦИЙ", "/video/2_2.html"},
    {2, Page, "N109", "ФУНКЦИИ", "/video/2_3.html"},
    {1, Submenu, "N96", "РАБОТА С ЛИСТОМ", nullptr},
    {2, Page, "N120", "ОТКРЫВАЕМ КНИГУ", "/video/3_1.html"},
    {2, Page, "N121", "ПОИСК ФАЙЛА", "/video/3_2.html"},
    {2, Page, "N122", "ПЕРЕМЕЩЕНИЕ ДАННЫХ С ПОМОЩЬЮ МЫШИ", "/video/3_3.html"},
    {2, Page, "N123", "ССЫЛКИ", "/video/3_4.html"},
    {2, Page, "N124", "КОПИРОВАНИЕ ФОРМУЛ", "/video/3_5.html"},
    {2, Page, "N125", "ВСТАВКА И УДАЛЕНИЕ СТРОК И СТОЛБЦОВ", "/video/3_6.html"},
    {2, Page, "N126", "ИЗМЕНЕНИЕ ШИРИНЫ И ВЫСОТЫ ЯЧЕЕК", "/video/3_7.html"},
    {2, Page, "N127", "РАБОТА С ЛИСТАМИ КНИГИ", "/video/3_8.html"},
    {1, Submenu, "N97", "ОФОРМЛЕНИЕ ТАБЛИЦЫ", nullptr},
    {2, Page, "N128", "ВЫРАВНИВАНИЕ СОДЕРЖИМОГО ЯЧЕЙКИ", "/video/4_1.html"},
    {2, Page, "N129", "ОБЪЕДИНЕНИЕ ЯЧЕЕК", "/video/4_2.html"},
    {2, Page, "N130", "ИЗМЕНЕНИЕ ШРИФТА", "/video/4_3.html"},
    {2, Page, "N131", "ОБРАМЛЕНИЕ И ГРАНИЦЫ", "/video/4_4.html"},
    {1, Submenu, "N98", "ДИАГРАММЫ", nullptr},
    {2, Page, "N132", "СОЗДАНИЕ ДИАГРАММЫ", "/video/5_1.html"},
    {2, Page, "N133", "УДАЛЕНИЕ И КОПИРОВАНИЕ ДИАГРАММ", "/video/5_2.html"},
    {2, Page, "N134", "ИЗМЕНЕНИЕ ДАННЫХ ДИАГРАММЫ", "/video/5_3.html"},
    {2, Page, "N135", "СОЗДАНИЕ ДИАГРАММЫ НА ОТДЕЛЬНОМ ЛИСТЕ", "/video/5_4.html"},
    {1, Submenu, "N99", "ГРАФИЧЕСКОЕ ОФОРМЛЕНИЕ", nullptr},
    {2, Page, "N136", "СПОСОБЫ РИСОВАНИЯ", "/video/6_1.html"},
    {2, Page, "N137", "КОПИРОВАНИЕ ГРАФИЧЕСКИХ ОБЪЕКТОВ", "/video/6_2.html"},
    {2, Page, "N138", "РИСОВАНИЕ СТРЕЛОК", "/video/6_3.html"},
    {2, Page, "N139", "НАДПИСИ", "/video/6_4.html"},
    {1, Submenu, "N100", "УПРАВЛЕНИЕ ДАННЫМИ", nullptr},
    {2, Page, "N140", "СОЗДАНИЕ БАЗЫ ДАННЫХ", "/video/7_1.html"},
    {2, Page, "N141", "ВВОД ДАННЫХ", "/video/7_2.html"},
    {2, Page, "N142", "СОРТИРОВКА ДАННЫХ", "/video/7_3.html"},
    {2, Page, "N143", "ПОИСК ДАННЫХ", "/video/7_4.html"},
    {2, Page, "N144", "ФИЛЬТРАЦИЯ ДАННЫХ", "/video/7_5.html"},
    {1, Submenu, "N101", "МАКРОСЫ", nullptr},
    {2, Page, "N102", "ЗАПИСЬ МАКРОСА", "/video/8_1.html"},
    {2, Page, "N103", "ВЫПОЛНЕНИЕ МАКРОСА", "/video/8_2.html"},
    {2, Page, "N145", "ОТОБРАЖЕНИЕ ПРОГРАММЫ МАКРОСА", "/video/8_3.html"},
    {2, Page, "N146", "НАЗНАЧЕНИЕ МАКРОСУ КОМАНДЫ МЕНЮ,КНОПКИ,КОМБИНАЦИИ КЛАВИШ",
     "/video/8_4.html"},
    {0, Submenu, "N3", "ЛАБОРАТОРНЫЕ РАБОТЫ", nullptr},
    {1, Page, "N110", "Лабораторная работа №1", "/lab/laba1.html"},
    {1, Page, "N111", "Лабораторная работа №2", "/lab/laba2.html"},
    {1, Page, "N112", "Лабораторная работа №3", "/lab/laba3.html"},
    {1, Page, "N113", "Лабораторная работа №4", "/lab/laba4.html"},
    {1, Page, "N114", "Лабораторная работа №5", "/lab/laba5.html"},
    {1, Page, "N115", "Лабораторная работа №6", "/lab/laba6.html"},
    {1, Page, "N116", "Лабораторная работа №7", "/lab/laba7.html"},
    {1, Page, "N117", "Лабораторная работа №8", "/lab/laba8.html"},
    {1, Page, "N118", "Лабораторная работа №9", "/lab/laba9.html"},
    {1, Page, "N119", "Лабораторная работа №10", "/lab/laba10.html"},
    {0, Submenu, "N6", "ЗАДАНИЯ", nullptr},
    {1, Launch, "N147", "Задание 1", "zad/1/drill"},
    {1, Launch, "N210", "Задание 2", "zad/2/drill"},
    {1, Launch, "N310", "Задание 3", "zad/3/drill"},
    {1, Launch, "N410", "Задание 4", "zad/4/drill"},
    {1, Launch, "N510", "Задание 5", "zad/5/drill"},
    {0, Launch, "N5", "ИТОГОВОЕ ТЕСТИРОВАНИЕ", "test/test"},
    {0, Page, "N4", "СЛОВАРЬ ТЕРМИНОВ", "/teoria/slov.html"},
    {0, Exit, "N90", "ВЫХОД", nullptr},
};

} // namespace

std::span<const MenuRow> courseMenu()
{
    return kCourseMenu;
}

QList<PageItem> pageItems()
{
    QList<PageItem> items;
    QStringList place;
    for (const MenuRow &row : kCourseMenu) {
        place.resize(row.level);
        if (row.kind == Submenu)
            place.append(QString::fromUtf8(row.caption));
        else if (row.kind == Page)
            items.append({QString::fromUtf8(row.name), QString::fromUtf8(row.caption),
                          QString::fromUtf8(row.target), place});
    }
    return items;
}

QUrl coursePageUrl(const QString &pagePath)
{
    static const QRegularExpression repeatedSlashes(QStringLiteral("/{2,}"));
    QString path = QLatin1Char('/') + pagePath;
    path.replace(repeatedSlashes, QStringLiteral("/"));
    QUrl url;
    url.setScheme(QLatin1String(kCourseScheme));
    url.setHost(QLatin1String(kCourseHost));
    url.setPath(path, QUrl::DecodedMode);
    return url;
}
