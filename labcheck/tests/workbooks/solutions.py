# The labs' solutions as a student would leave them, a right one and the typical wrong ones,
# written as data: a sheet is its cells ("=" starts a formula) and its number formats by range.
import copy


def rows(start_row, column_letters, table):
    cells = {}
    for k, row in enumerate(table):
        for letter, value in zip(column_letters, row):
            if value is not None:
                cells["%s%d" % (letter, start_row + k)] = value
    return cells


def column(letter, first, last, make):
    return {"%s%d" % (letter, r): make(r) for r in range(first, last + 1)}


def variant(book, change):
    other = copy.deepcopy(book)
    change(other)
    return other


def sheet(book, name):
    for n, s in book["sheets"]:
        if n == name:
            return s
    raise KeyError(name)


def drop_sheet(book, name):
    book["sheets"] = [(n, s) for n, s in book["sheets"] if n != name]


def set_format(book, name, rng, code):
    s = sheet(book, name)
    s["formats"] = [(r, c) for r, c in s["formats"] if r != rng] + [(rng, code)]


# Lab 4: prices in roubles from a rate on another sheet, by an absolute reference and by names.
lab4_price = {
    "cells": {
        **rows(1, "ABCDE", [["Товар", "Цена, юаней", "Цена, ₽", "Цена со скидкой, ₽", "Доля в сумме"]]),
        **rows(2, "AB", [["Плата Arduino-совместимая", 68], ["Набор датчиков", 145],
                         ["Сервопривод", 22], ["Набор проводов", 18.5],
                         ["Аккумулятор 18650", 35], ["Светодиодная лента, 1 м", 27]]),
        "A8": "Итого",
        **column("C", 2, 7, lambda r: "=B%d*Курс" % r),
        **column("D", 2, 7, lambda r: "=C%d*(1-Скидка)" % r),
        **column("E", 2, 7, lambda r: "=C%d/$C$8" % r),
        "B8": "=SUM(B2:B7)", "C8": "=SUM(C2:C7)", "D8": "=SUM(D2:D7)", "E8": "=SUM(E2:E7)",
    },
    "formats": [("E2:E8", "0.00%"), ("C2:D8", "#,##0.00")],
}
lab4_order = {
    "cells": {
        **rows(1, "ABCD", [["Товар", "Цена, ₽", "Количество", "Сумма, ₽"]]),
        **column("A", 2, 7, lambda r: "=Прайс!A%d" % r),
        **column("B", 2, 7, lambda r: "=Прайс!D%d" % r),
        **rows(2, "C", [[2], [1], [4], [3], [4], [2]]),
        **column("D", 2, 7, lambda r: "=B%d*C%d" % (r, r)),
        "A8": "Итого", "D8": "=SUM(D2:D7)",
    },
    "formats": [("B2:B7,D2:D8", "#,##0.00")],
}
lab4 = {
    "sheets": [
        ("Параметры", {"cells": {"A1": "Курс юаня, ₽", "B1": 12.8, "A2": "Скидка", "B2": 0.05},
                       "formats": [("B2", "0%")]}),
        ("Прайс", lab4_price),
        ("Заказ", lab4_order),
    ],
    "names": [("Курс", "Параметры!$B$1"), ("Скидка", "Параметры!$B$2")],
}

SOLUTIONS = {
    4: {
        "right": lab4,
        # The price of the sensors typed as the number it showed.
        "typed": variant(lab4, lambda b: sheet(b, "Прайс")["cells"].update({"C3": 1856})),
        # Each price typed with the rate's cell unfixed, no name used.
        "relative": variant(lab4, lambda b: sheet(b, "Прайс")["cells"].update(
            column("C", 2, 7, lambda r: "=B%d*Параметры!B1" % r))),
        "format": variant(lab4, lambda b: set_format(b, "Прайс", "E2:E8", "0%")),
        "nosheet": variant(lab4, lambda b: drop_sheet(b, "Заказ")),
        # Fixed by "$" marks, but the names never defined.
        "nonames": variant(lab4, lambda b: (
            b.update({"names": []}),
            sheet(b, "Прайс")["cells"].update({
                **column("C", 2, 7, lambda r: "=B%d*Параметры!$B$1" % r),
                **column("D", 2, 7, lambda r: "=C%d*(1-Параметры!$B$2)" % r)}))),
    },
}


# Lab 3: a shop's week, after the notebooks were corrected and the markers' row inserted.
lab3_goods = [["Тетрадь 48 л.", 38, 55, 52], ["Ручка гелевая", 24, 35, 65],
              ["Карандаш простой", 9, 15, 80], ["Маркер текстовый", 21, 34, 30],
              ["Ластик", 12, 20, 35], ["Линейка 30 см", 18, 29, 22],
              ["Альбом для рисования", 85, 120, 14], ["Клей-карандаш", 31, 48, 27],
              ["Папка-скоросшиватель", 14, 22, 50]]
lab3 = {"sheets": [("Продажи", {
    "cells": {
        **rows(1, "ABCDEF", [["Товар", "Закупочная цена, ₽", "Цена продажи, ₽", "Продано, шт.",
                              "Выручка, ₽", "Прибыль, ₽"]]),
        **rows(2, "ABCD", lab3_goods),
        **column("E", 2, 10, lambda r: "=C%d*D%d" % (r, r)),
        **column("F", 2, 10, lambda r: "=(C%d-B%d)*D%d" % (r, r, r)),
        "A11": "Итого", "D11": "=SUM(D2:D10)", "E11": "=SUM(E2:E10)", "F11": "=SUM(F2:F10)",
        "A12": "Доля прибыли в выручке", "F12": "=F11/E11",
    },
    "formats": [("E2:F11", "#,##0"), ("F12", "0.00%")],
})]}

# Lab 5: the class's marks after Volkov rewrote his fourth test; a blank is a missed test.
lab5_marks = [["Алексеев Д.", 5, 4, 5, 5, 4], ["Борисова А.", 4, 4, None, 5, 4],
              ["Волков И.", 3, 2, 3, 4, 3], ["Григорьева М.", 5, 5, 5, 4, 5],
              ["Дмитриев С.", 3, 3, 4, 3, 2], ["Егорова П.", 4, 5, 4, 5, None],
              ["Жуков Н.", 3, None, 4, None, 4], ["Зайцева В.", 5, 4, 4, 5, 5],
              ["Ильин Т.", 4, 3, 3, 4, 3], ["Козлова Е.", 2, 3, 2, 3, 3]]
lab5_cells = {
    "A1": "Отметки по алгебре, 7 «Б», I четверть",
    **rows(2, "ABCDEFGHIJ", [["Ученик", "С/р 1", "С/р 2", "С/р 3", "С/р 4", "С/р 5", "Сумма",
                              "Отметок", "Средний балл", "Итог"]]),
    **rows(3, "ABCDEF", lab5_marks),
    **column("G", 3, 12, lambda r: "=SUM(B%d:F%d)" % (r, r)),
    **column("H", 3, 12, lambda r: "=COUNT(B%d:F%d)" % (r, r)),
    **column("I", 3, 12, lambda r: "=ROUND(AVERAGE(B%d:F%d),2)" % (r, r)),
    **column("J", 3, 12, lambda r: '=IF(I%d>=3,"зачёт","незачёт")' % r),
    **rows(13, "A", [["Средний балл"], ["Наименьшая"], ["Наибольшая"], ["Написали работу"]]),
    "A18": "Получили зачёт", "B18": '=COUNTIF(J3:J12,"зачёт")',
}
for letter in "BCDEF":
    lab5_cells.update({"%s13" % letter: "=ROUND(AVERAGE(%s3:%s12),2)" % (letter, letter),
                       "%s14" % letter: "=MIN(%s3:%s12)" % (letter, letter),
                       "%s15" % letter: "=MAX(%s3:%s12)" % (letter, letter),
                       "%s16" % letter: "=COUNT(%s3:%s12)" % (letter, letter)})
lab5 = {"sheets": [("Журнал", {"cells": lab5_cells,
                               "formats": [("I3:I12", "0.00"), ("B13:F13", "0.00")]})]}

# Lab 6: depreciation, the equipment of 2025 and its copy for 2026.
lab6_items = [["Компьютер учителя", 96000, 6000, 5, 2019, 1], ["Проектор", 72000, 4000, 4, 2022, 2],
              ["Интерактивная доска", 240000, 20000, 8, 2020, 0],
              ["Лазерный принтер", 38000, 2000, 4, 2023, 3], ["3D-принтер", 185000, 15000, 5, 2024, 2],
              ["Ноутбуки (10 шт.)", 650000, 50000, 6, 2021, 1], ["Документ-камера", 27000, 1000, 4, 2021, 0]]


def lab6_equipment(year):
    return {"cells": {
        "A1": "Отчётный год", "B1": year,
        **rows(3, "ABCDEFGHIJ", [["Оборудование", "Стоимость, ₽", "Ликвидационная стоимость, ₽",
                                  "Срок, лет", "Год покупки", "Ремонтов за год",
                                  "Амортизация за год, ₽", "Лет в работе",
                                  "Остаточная стоимость на начало года, ₽", "Состояние"]]),
        **rows(4, "ABCDEF", lab6_items),
        **column("G", 4, 10, lambda r: "=SLN(B%d,C%d,D%d)" % (r, r, r)),
        **column("H", 4, 10, lambda r: "=$B$1-E%d" % r),
        **column("I", 4, 10, lambda r: "=B%d-G%d*MIN(H%d,D%d)" % (r, r, r, r)),
        **column("J", 4, 10, lambda r: '=IF(H%d>=D%d,"списать",IF(AND(H%d>=D%d/2,F%d>=2),'
                                         '"на проверку","в работе"))' % (r, r, r, r, r)),
        "A11": "Итого", "B11": "=SUM(B4:B10)", "G11": "=SUM(G4:G10)", "I11": "=SUM(I4:I10)",
        **rows(13, "A", [["списать"], ["на проверку"], ["в работе"]]),
        **column("B", 13, 15, lambda r: "=COUNTIF($J$4:$J$10,A%d)" % r),
    }, "formats": [("B4:C11,G4:G11,I4:I11", "#,##0")]}


lab6_schedule = {"cells": {
    **rows(1, "AB", [["Начальная стоимость, ₽", 185000], ["Ликвидационная стоимость, ₽", 15000],
                     ["Срок службы, лет", 5]]),
    **rows(5, "ABCDE", [["Год", "Стоимость на начало года, ₽", "Амортизация за год, ₽",
                         "Накопленный износ, ₽", "Остаточная стоимость на конец года, ₽"]]),
    "A6": 2024, **column("A", 7, 10, lambda r: "=A%d+1" % (r - 1)),
    "B6": "=B1", **column("B", 7, 10, lambda r: "=E%d" % (r - 1)),
    **column("C", 6, 10, lambda r: "=SLN($B$1,$B$2,$B$3)"),
    "D6": "=C6", **column("D", 7, 10, lambda r: "=D%d+C%d" % (r - 1, r)),
    **column("E", 6, 10, lambda r: "=$B$1-D%d" % r),
    "A11": "Итого", "C11": "=SUM(C6:C10)",
}, "formats": [("B1:B2", "#,##0"), ("B6:E11", "#,##0")]}
lab6 = {"sheets": [("График", lab6_schedule), ("Оборудование", lab6_equipment(2025)),
                   ("Оборудование 2026", lab6_equipment(2026))]}

SOLUTIONS.update({
    3: {
        "right": lab3,
        # One of the copied formulas replaced by the number it showed.
        "typed": variant(lab3, lambda b: sheet(b, "Продажи")["cells"].update({"E4": 1200})),
        # The total added cell by cell.
        "plus": variant(lab3, lambda b: sheet(b, "Продажи")["cells"].update(
            {"E11": "=" + "+".join("E%d" % r for r in range(2, 11))})),
        "format": variant(lab3, lambda b: set_format(b, "Продажи", "F12", "0.0%")),
    },
    5: {
        "right": lab5,
        # A missed test written as 0.
        "zero": variant(lab5, lambda b: sheet(b, "Журнал")["cells"].update({"C9": 0})),
        # The average not rounded: 3,67 shows, 3,6666… is kept.
        "average": variant(lab5, lambda b: sheet(b, "Журнал")["cells"].update(
            column("I", 3, 12, lambda r: "=AVERAGE(B%d:F%d)" % (r, r)))),
        "format": variant(lab5, lambda b: set_format(b, "Журнал", "I3:I12", "0")),
    },
    6: {
        "right": lab6,
        # Each row's year typed with the report year's cell unfixed.
        "relative": variant(lab6, lambda b: sheet(b, "Оборудование")["cells"].update(
            column("H", 4, 10, lambda r: "=B1-E%d" % r))),
        "nosheet": variant(lab6, lambda b: drop_sheet(b, "Оборудование 2026")),
    },
})

# Lab 7: waste paper by class, after 9А's October was raised and 6А inserted.
lab7 = {"sheets": [("Макулатура", {"cells": {
    "A1": "Сбор макулатуры, кг",
    **rows(2, "ABCD", [["Класс", "Сентябрь", "Октябрь", "Всего"]]),
    **rows(3, "ABC", [["5А", 140, 160], ["6А", 84, 96], ["6Б", 115, 125], ["7А", 170, 154],
                      ["8В", 90, 102], ["9А", 66, 108]]),
    **column("D", 3, 8, lambda r: "=SUM(B%d:C%d)" % (r, r)),
    "A9": "Итого", "B9": "=SUM(B3:B8)", "C9": "=SUM(C3:C8)", "D9": "=SUM(D3:D8)",
}, "formats": []})]}

# Lab 9: the list with the corrected rucksacks, and the concert's model after the last goal seek.
lab9_sales = [[46034, "Книги", "Атлас мира", "Иванова", 4, 850],
              [46036, "Канцтовары", "Набор маркеров", "Петров", 12, 240],
              [46039, "Игры", "Пазл 500 деталей", "Сидорова", 5, 620],
              [46043, "Книги", "Энциклопедия животных", "Петров", 3, 1450],
              [46047, "Канцтовары", "Тетрадь 96 л.", "Иванова", 40, 95],
              [46050, "Игры", "Настольная игра «Города»", "Иванова", 2, 1890],
              [46056, "Книги", "Задачник по физике", "Сидорова", 10, 410],
              [46059, "Канцтовары", "Пенал", "Сидорова", 8, 350],
              [46062, "Книги", "Англо-русский словарь", "Иванова", 6, 720],
              [46066, "Игры", "Шахматы", "Петров", 3, 1650],
              [46070, "Канцтовары", "Ручки гелевые, набор", "Петров", 25, 180],
              [46075, "Игры", "Пазл 1000 деталей", "Сидорова", 4, 890],
              [46079, "Книги", "Атлас мира", "Петров", 5, 850],
              [46083, "Канцтовары", "Рюкзак школьный", "Иванова", 4, 2400],
              [46086, "Книги", "Энциклопедия животных", "Сидорова", 2, 1450],
              [46091, "Игры", "Настольная игра «Города»", "Петров", 4, 1890],
              [46095, "Канцтовары", "Тетрадь 96 л.", "Сидорова", 60, 95],
              [46099, "Книги", "Задачник по физике", "Иванова", 15, 410],
              [46104, "Игры", "Шахматы", "Иванова", 2, 1650],
              [46108, "Канцтовары", "Набор маркеров", "Сидорова", 10, 240]]
lab9 = {"sheets": [
    ("Сводная", {"cells": {"A3": "Сумма по полю Сумма, ₽", "A5": "Игры"}, "formats": []}),
    ("Список", {"cells": {
        **rows(1, "ABCDEFG", [["Дата", "Отдел", "Товар", "Продавец", "Кол-во", "Цена, ₽", "Сумма, ₽"]]),
        **rows(2, "ABCDEF", lab9_sales),
        **column("G", 2, 21, lambda r: "=E%d*F%d" % (r, r)),
    }, "formats": [("A2:A21", "dd.mm.yyyy"), ("F2:G21", "#,##0")]}),
    ("Концерт", {"cells": {
        **rows(1, "AB", [["Цена билета, ₽", 310], ["Расходы на одного зрителя, ₽", 150],
                         ["Постоянные расходы, ₽", 24000], ["Число зрителей", 150]]),
        **rows(6, "AB", [["Выручка, ₽", "=B1*B4"], ["Расходы, ₽", "=B3+B2*B4"],
                         ["Прибыль, ₽", "=B6-B7"]]),
        "D1": 120, "D2": 170, "D3": 310,
    }, "formats": []}),
]}

SOLUTIONS.update({
    7: {"right": lab7,
        # The total typed over the formula once the numbers looked right.
        "typed": variant(lab7, lambda b: sheet(b, "Макулатура")["cells"].update({"D8": 174}))},
    9: {"right": lab9,
        # The profit typed as the goal seek left it.
        "typed": variant(lab9, lambda b: sheet(b, "Концерт")["cells"].update({"B8": 0}))},
})
