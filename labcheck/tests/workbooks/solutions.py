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
