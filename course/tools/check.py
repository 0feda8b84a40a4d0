#!/usr/bin/env python3
"""Проверка страниц курса по правилам из course/README.md.

    python3 course/tools/check.py            # разметка, ссылки, навигация, самотесты, рисунки
    python3 course/tools/check.py --browser  # и ещё: course.js в Chromium и ширина страниц в 1015 px
    python3 course/tools/check.py --strict   # ссылка на ещё не написанную страницу — ошибка
    python3 course/tools/check.py --quiz-report  # и сводка самотестов: длина и позиции верных ответов

Выход с кодом 1, если есть ошибки. Ссылки на страницы меню, которых пока нет, по умолчанию
только перечисляются как предупреждения.
"""

import argparse
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

import quizrules

COURSE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Меню теории: путь относительно teoria/ и заголовок страницы, в порядке меню.
MENU = [
    ("1/0.html", "ВВЕДЕНИЕ"),
    ("1/1.8.html", "ОРГАНИЗАЦИЯ ДАННЫХ"),
    ("1/1.1.html", "СОЗДАНИЕ НОВОГО ДОКУМЕНТА"),
    ("1/1.2.html", "ЗАГРУЗКА РАБОЧЕГО ДОКУМЕНТА"),
    ("1/1.3.html", "СОХРАНЕНИЕ ДОКУМЕНТА"),
    ("1/1.4.html", "АВТОСОХРАНЕНИЕ"),
    ("1/1.5.html", "СОЗДАНИЕ РЕЗЕРВНЫХ КОПИЙ"),
    ("1/1.6.html", "ЗАЩИТА ДАННЫХ"),
    ("1/1.7.html", "ДОПОЛНИТЕЛЬНЫЕ СВЕДЕНИЯ О ФАЙЛАХ"),
    ("1/t1.html", "ТЕСТИРОВАНИЕ"),
    ("2/2.1.html", "УПРАВЛЕНИЕ РАБОЧИМИ ЛИСТАМИ"),
    ("2/2.2.html", "ДОБАВЛЕНИЕ РАБОЧИХ ЛИСТОВ"),
    ("2/2.3.html", "ПЕРЕМЕЩЕНИЕ РАБОЧИХ ЛИСТОВ"),
    ("2/2.4.html", "ПЕРЕИМЕНОВАНИЕ РАБОЧИХ ЛИСТОВ"),
    ("2/2.5.html", "КОРРЕКЦИЯ РАБОЧИХ ЛИСТОВ"),
    ("2/t2.html", "ТЕСТИРОВАНИЕ"),
    ("3/3.1.html", "МАРКИРОВАНИЕ ЯЧЕЕК"),
    ("3/3.2.html", "ОТМЕНА ОПЕРАЦИЙ"),
    ("3/3.3.html", "КОПИРОВАНИЕ ДАННЫХ"),
    ("3/3.4.html", "УДАЛЕНИЕ ДАННЫХ"),
    ("3/3.5.html", "ФОРМАТИРОВАНИЕ ЧИСЕЛ"),
    ("3/3.6.html", "ВЫРАВНИВАНИЕ ДАННЫХ"),
    ("3/3.7.html", "УСТАНОВКА ШРИФТОВ"),
    ("3/t3.html", "ТЕСТИРОВАНИЕ"),
    ("4/4.1.html", "ВВОД ФОРМУЛ"),
    ("4/4.2.html", "СЛОЖНЫЕ ФОРМУЛЫ"),
    ("4/4.3.html", "РЕДАКТИРОВАНИЕ ФОРМУЛ"),
    ("4/4.4.html", "ИНФОРМАЦИОННЫЕ СВЯЗИ"),
    ("4/4.5.html", "ГРУППОВЫЕ ИМЕНА"),
    ("4/t4.html", "ТЕСТИРОВАНИЕ"),
    ("5/5.1.html", "ПОСТРОЕНИЕ ДИАГРАММ"),
    ("5/5.2.html", "ТИПЫ ДИАГРАММ"),
    ("5/5.3.html", "НАДПИСИ НА ОСЯХ"),
    ("5/5.4.html", "ДОПОЛНИТЕЛЬНЫЕ ОБЪЕКТЫ"),
    ("5/5.5.html", "АКТУАЛИЗАЦИЯ ДИАГРАММ"),
    ("5/t5.html", "ТЕСТИРОВАНИЕ"),
    ("6/6.1.html", "КОНСТРУКТОР ФУНКЦИЙ"),
    ("6/6.2.html", "РЕДАКТИРОВАНИЕ ФУНКЦИЙ"),
    ("6/6.3.html", "ВЫЧИСЛЕНИЕ СУММЫ"),
    ("6/6.4.html", "ВЫЧИСЛЕНИЕ СРЕДНЕГО ЗНАЧЕНИЯ"),
    ("6/6.5.html", "ВЫЧИСЛЕНИЕ ВЕЛИЧИНЫ ЛИНЕЙНОЙ АМОРТИЗАЦИИ"),
    ("6/6.6.html", "КОМБИНИРОВАНИЕ ФУНКЦИЙ"),
    ("6/6.7.html", "ТЕКСТОВЫЙ РЕЖИМ ИНДИКАЦИИ ФУНКЦИЙ"),
    ("6/t6.html", "ТЕСТИРОВАНИЕ"),
    ("7/7.1.html", "ИМПОРТ РИСУНКОВ В Excel"),
    ("7/7.2.html", "РЕДАКТИРОВАНИЕ РИСУНКОВ"),
    ("7/7.3.html", "ВКЛЮЧЕНИЕ ТАБЛИЦЫ В ТЕКСТ"),
    ("7/t7.html", "ТЕСТИРОВАНИЕ"),
    ("8/8.1.html", "СОЗДАНИЕ СПИСКОВ"),
    ("8/8.2.html", "ВВОД СПИСКА"),
    ("8/8.3.html", "ПОИСК ЭЛЕМЕНТА"),
    ("8/8.4.html", "РЕДАКТИРОВАНИЕ СПИСКОВ"),
    ("8/8.5.html", "АВТОФИЛЬТР"),
    ("8/8.6.html", "КОМБИНИРОВАННАЯ ФИЛЬТРАЦИЯ"),
    ("8/8.7.html", "СОРТИРОВКА СПИСКОВ"),
    ("8/t8.html", "ТЕСТИРОВАНИЕ"),
    ("9/9.1.html", "ОПОРНЫЕ ТАБЛИЦЫ"),
    ("9/9.2.html", "РЕДАКТИРОВАНИЕ ОПОРНЫХ ТАБЛИЦ"),
    ("9/9.3.html", "НАХОЖДЕНИЕ ЗНАЧЕНИЙ"),
    ("9/t9.html", "ТЕСТИРОВАНИЕ"),
    ("10/10.1.html", "ЗАПУСК ПРОГРАММЫ ОБРАБОТКИ БАЗ ДАННЫХ"),
    ("10/10.2.html", "ОБОЛОЧКА Query"),
    ("10/10.3.html", "ЗАГРУЗКА ВНЕШНЕГО НАБОРА ДАННЫХ"),
    ("10/10.4.html", "КРИТЕРИИ ВЫБОРА ДАННЫХ"),
    ("10/10.5.html", "КОМБИНИРОВАННЫЕ ЗАПРОСЫ"),
    ("10/10.6.html", "ОБМЕН ДАННЫМИ С ВНЕШНЕЙ БАЗОЙ"),
    ("10/t10.html", "ТЕСТИРОВАНИЕ"),
    ("11/11.1.html", "СОЗДАНИЕ ПИКТОГРАФИЧЕСКОГО МЕНЮ"),
    ("11/11.2.html", "ИЗМЕНЕНИЕ ВИДА ОКНА"),
    ("11/11.3.html", "ИЗМЕНЕНИЕ ВИДА ЛИСТА"),
    ("11/11.4.html", "УСТАНОВКА ШРИФТА"),
    ("11/11.5.html", "УСТАНОВКА НАЦИОНАЛЬНЫХ ПАРАМЕТРОВ"),
    ("11/11.6.html", "ИЗМЕНЕНИЕ ЦВЕТОВ"),
    ("11/11.8.html", "ШАБЛОНЫ ТАБЛИЦ"),
    ("11/t11.html", "ТЕСТИРОВАНИЕ"),
    ("slov.html", "СЛОВАРЬ ТЕРМИНОВ"),
]

# Разделы сверх меню: страницы глав, до которых доходят по цепочке «далее» от последнего раздела
# главы из меню и по ссылкам самотеста. В цепочке главы они идут после разделов меню, в этом
# порядке; у последнего из них нет ссылки «далее».
EXTRA_SECTIONS = [
    ("2/2.6.html", "ПРИМЕЧАНИЯ И ЗАМЕТКИ"),
    ("3/3.8.html", "УСЛОВНОЕ ФОРМАТИРОВАНИЕ"),
    ("3/3.9.html", "ПАРАМЕТРЫ СТРАНИЦЫ И ПЕЧАТЬ"),
    ("6/6.8.html", "ТЕКСТОВЫЕ ФУНКЦИИ"),
    ("6/6.9.html", "ФУНКЦИИ ДАТЫ И ВРЕМЕНИ"),
    ("6/6.10.html", "ПОИСК ЗНАЧЕНИЙ В ТАБЛИЦАХ"),
    ("7/7.4.html", "ТЕКСТ ПО СТОЛБЦАМ И МГНОВЕННОЕ ЗАПОЛНЕНИЕ"),
    ("8/8.8.html", "ПРОВЕРКА ВВОДИМЫХ ДАННЫХ"),
    ("8/8.9.html", "ПРОМЕЖУТОЧНЫЕ ИТОГИ И ГРУППИРОВКА"),
    ("11/11.9.html", "МАКРОСЫ"),
]


def chapter_order(chapter):
    """Разделы главы по порядку цепочки «назад/далее»: сначала пункты меню, затем разделы сверх меню."""
    order = []
    for path, _ in MENU + EXTRA_SECTIONS:
        ch, name = path.split("/", 1) if "/" in path else ("", path)
        if ch == chapter and name != "0.html" and not name.startswith("t"):
            order.append(name)
    return order

CHAPTERS = {
    "1": "Управление файлами",
    "2": "Структура документов",
    "3": "Построение таблиц",
    "4": "Табличные вычисления",
    "5": "Построение и вычисление диаграмм",
    "6": "Функции",
    "7": "Обмен данными",
    "8": "Обработка списков",
    "9": "Анализ данных",
    "10": "Базы данных",
    "11": "Конфигурирование программы Excel",
}

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
# Слово, которого не должно быть в файлах курса (собрано из частей, чтобы не встречалось и здесь).
MIN_SVG_FONT = 13


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag = tag
        self.attrs = dict(attrs)
        self.parent = parent
        self.children = []
        self.text = []

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def has_class(self, name):
        return name in self.classes()

    def all_text(self):
        parts = list(self.text)
        for c in self.children:
            parts.append(c.all_text())
        return "".join(parts)

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()

    def find_all(self, tag=None, cls=None):
        return [n for n in self.walk() if (tag is None or n.tag == tag) and (cls is None or n.has_class(cls))]

    def ancestors(self):
        n = self.parent
        while n is not None:
            yield n
            n = n.parent


class StrictParser(HTMLParser):
    """Строит дерево и требует, чтобы каждый открытый элемент был явно закрыт."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#root", [], None)
        self.stack = [self.root]
        self.errors = []

    def where(self):
        return "строка %d" % self.getpos()[0]

    def handle_starttag(self, tag, attrs):
        raw = self.get_starttag_text() or ""
        if re.search(r"\s[\w:-]+=(?![\"'])", raw):
            self.errors.append("%s: значение атрибута без кавычек в %s" % (self.where(), raw))
        node = Node(tag, attrs, self.stack[-1])
        self.stack[-1].children.append(node)
        if tag not in VOID:
            self.stack.append(node)

    def handle_startendtag(self, tag, attrs):
        node = Node(tag, attrs, self.stack[-1])
        self.stack[-1].children.append(node)
        if tag not in VOID:
            self.errors.append("%s: <%s/> — такой элемент нужно закрывать явно" % (self.where(), tag))

    def handle_endtag(self, tag):
        if tag in VOID:
            self.errors.append("%s: закрывающий тег у пустого элемента </%s>" % (self.where(), tag))
            return
        if len(self.stack) > 1 and self.stack[-1].tag == tag:
            self.stack.pop()
            return
        self.errors.append("%s: </%s> не закрывает открытый <%s>" % (self.where(), tag, self.stack[-1].tag))
        for i in range(len(self.stack) - 1, 0, -1):
            if self.stack[i].tag == tag:
                del self.stack[i:]
                break

    def handle_data(self, data):
        self.stack[-1].text.append(data)

    def close(self):
        super().close()
        for n in self.stack[1:]:
            self.errors.append("конец файла: <%s> не закрыт" % n.tag)


def norm_space(s):
    return re.sub(r"\s+", " ", s).strip()


class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, path, msg):
        self.errors.append("%s: %s" % (os.path.relpath(path, COURSE), msg))

    def warn(self, path, msg):
        self.warnings.append("%s: %s" % (os.path.relpath(path, COURSE), msg))


def parse_html(path, report):
    with open(path, encoding="utf-8") as f:
        raw = f.read()
    if not raw.startswith("<!DOCTYPE html>"):
        report.error(path, "файл должен начинаться с <!DOCTYPE html>")
    for m in re.finditer(r"&(?!#\d+;|#x[0-9a-fA-F]+;|[A-Za-z][A-Za-z0-9]*;)", raw):
        line = raw.count("\n", 0, m.start()) + 1
        report.error(path, "строка %d: знак & нужно писать как &amp;" % line)
    p = StrictParser()
    p.feed(raw)
    p.close()
    for e in p.errors:
        report.error(path, e)
    return raw, p.root


def check_links(path, root, report, strict):
    base = os.path.dirname(path)
    for node in root.walk():
        for attr in ("href", "src", "action", "data"):
            value = node.attrs.get(attr)
            if value is None:
                continue
            if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", value) or value.startswith("//"):
                report.error(path, "внешняя ссылка %s=\"%s\" — допускаются только ссылки внутри курса" % (attr, value))
                continue
            if value.startswith("/"):
                report.error(path, "абсолютный путь %s=\"%s\" — пишите путь относительно страницы" % (attr, value))
                continue
            target = value.split("#", 1)[0]
            if not target:
                continue
            full = os.path.normpath(os.path.join(base, target))
            if not full.startswith(COURSE + os.sep):
                report.error(path, "ссылка %s ведёт за пределы папки курса" % value)
            elif not os.path.exists(full):
                msg = "ссылка на несуществующий файл %s" % value
                if strict or not full.endswith(".html"):
                    report.error(path, msg)
                else:
                    report.warn(path, msg + " (страница ещё не написана?)")


def check_quiz(path, root, report):
    forms = root.find_all("form", "quiz")
    if not forms:
        report.error(path, "на странице самотеста нет <form class=\"quiz\">")
        return
    for form in forms:
        questions = form.find_all("fieldset", "question")
        # Разделы главы сверх меню приносят свои вопросы: до двух на каждый, к которому ведёт самотест.
        chapter = os.path.basename(os.path.dirname(path))
        in_menu = {p for p, _ in MENU}
        extra = {a.attrs.get("href") for a in root.find_all("a")
                 if re.match(r"^\d+\.\d+\.html$", a.attrs.get("href") or "")
                 and "%s/%s" % (chapter, a.attrs.get("href")) not in in_menu}
        most = 12 + 2 * len(extra)
        if not 8 <= len(questions) <= most:
            report.error(path, "в самотесте %d вопросов, нужно от 8 до %d" % (len(questions), most))
        multiple = 0
        names = set()
        for i, fs in enumerate(questions, 1):
            where = "вопрос %d" % i
            key = [v.strip() for v in (fs.attrs.get("data-answer") or "").split(",") if v.strip()]
            inputs = [n for n in fs.find_all("input") if n.attrs.get("type") in ("radio", "checkbox")]
            kinds = {n.attrs.get("type") for n in inputs}
            values = [n.attrs.get("value") for n in inputs]
            if not fs.find_all("legend"):
                report.error(path, where + ": нет <legend> с текстом вопроса")
            if len(inputs) < 2:
                report.error(path, where + ": меньше двух вариантов ответа")
            if len(kinds) != 1:
                report.error(path, where + ": варианты должны быть или все radio, или все checkbox")
            if len(set(values)) != len(values) or None in values:
                report.error(path, where + ": у каждого варианта должен быть свой value")
            qnames = {n.attrs.get("name") for n in inputs}
            if len(qnames) != 1 or None in qnames:
                report.error(path, where + ": все варианты вопроса должны иметь одно общее name")
            elif qnames & names:
                report.error(path, where + ": name %s уже занято другим вопросом" % qnames.pop())
            else:
                names |= qnames
            if not key:
                report.error(path, where + ": пустой data-answer")
            for k in key:
                if k not in values:
                    report.error(path, where + ": в data-answer значение «%s», которого нет среди вариантов" % k)
            if kinds == {"radio"} and len(key) != 1:
                report.error(path, where + ": у вопроса с radio должен быть ровно один верный ответ")
            if kinds == {"checkbox"}:
                multiple += 1
                if not fs.find_all("p", "hint"):
                    report.error(path, where + ": у вопроса с несколькими ответами нужна <p class=\"hint\">")
            for inp in inputs:
                if not any(a.tag == "label" for a in inp.ancestors()):
                    report.error(path, where + ": вариант %s не обёрнут в <label>" % inp.attrs.get("value"))
            explains = fs.find_all("p", "explain")
            if len(explains) != 1 or not norm_space(explains[0].all_text()):
                report.error(path, where + ": нужна ровно одна непустая <p class=\"explain\">")
        if multiple < 2:
            report.error(path, "в самотесте %d вопросов с несколькими ответами, нужно не меньше двух" % multiple)
        buttons = [b for b in form.find_all("button") if b.has_class("check")]
        if len(buttons) != 1 or norm_space(buttons[0].all_text()) != "Проверить":
            report.error(path, "нужна одна кнопка <button type=\"button\" class=\"check\">Проверить</button>")
        elif buttons[0].attrs.get("type") != "button":
            report.error(path, "у кнопки «Проверить» должен быть type=\"button\"")


def neighbours(order, i, step, written):
    """Ссылки, которые годятся на место соседа order[i] в сторону step: сам сосед, а пока он не
    написан — и следующий за ним написанный (или никакой, если дальше ничего нет)."""
    allowed = []
    j = i + step
    while 0 <= j < len(order):
        allowed.append(order[j])
        if written(order[j]):
            return allowed
        j += step
    allowed.append(None)
    return allowed


def check_nav(path, root, report, rel, order, strict=False):
    navs = root.find_all("nav", "pages")
    if len(navs) != 1:
        report.error(path, "нужен ровно один <nav class=\"pages\"> внизу страницы")
        return
    links = {}
    for a in navs[0].find_all("a"):
        for cls in ("prev", "next", "test", "gloss"):
            if a.has_class(cls):
                links[cls] = a.attrs.get("href")
    chapter, name = rel.split("/")

    def written(page):
        return strict or os.path.exists(os.path.join(os.path.dirname(path), page))

    expected = {"gloss": ["../slov.html"]}
    if name.startswith("t"):
        expected["prev"] = [order[0] if order else None]
    elif name == "0.html":
        expected["next"] = [order[0] if order else None]
    elif name not in order:
        report.error(path, "страницы %s нет ни в меню, ни в списке разделов сверх меню (EXTRA_SECTIONS)" % rel)
        return
    else:
        i = order.index(name)
        expected["prev"] = neighbours(order, i, -1, written) if i > 0 else [None]
        expected["next"] = neighbours(order, i, 1, written) if i + 1 < len(order) else [None]
        expected["test"] = ["t%s.html" % chapter]
    for cls in ("prev", "next", "test", "gloss"):
        want = expected.get(cls, [None])
        got = links.get(cls)
        if got not in want:
            report.error(path, "навигация: ссылка class=\"%s\" должна вести на %s, а ведёт на %s" % (cls, want[0] or "— (её не должно быть)", got or "— (её нет)"))


def check_extra_links(path, root, report, chapter):
    """Самотест главы ведёт к каждому её написанному разделу сверх меню: в меню их нет."""
    links = {a.attrs.get("href") for a in root.find_all("a")}
    for rel, caption in EXTRA_SECTIONS:
        ch, name = rel.split("/", 1)
        if ch == chapter and os.path.exists(os.path.join(COURSE, "teoria", rel)) and name not in links:
            report.error(path, "нет ссылки на раздел «%s» (%s): в меню его нет, самотест ведёт к нему" % (caption, name))


def check_sections_written(report, strict):
    """Раздел меню или сверх меню, которого ещё нет, — предупреждение (с --strict — ошибка)."""
    for rel, caption in MENU + EXTRA_SECTIONS:
        full = os.path.join(COURSE, "teoria", rel)
        if not os.path.exists(full):
            msg = "раздел «%s» ещё не написан" % caption
            (report.error if strict else report.warn)(full, msg)


# Самотесты глав, собранные при обходе: правила против угадывания смотрят на все главы сразу.
QUIZZES = []


def check_page(path, report, strict):
    raw, root = parse_html(path, report)
    rel_teoria = os.path.relpath(path, os.path.join(COURSE, "teoria")).replace(os.sep, "/")
    captions = dict(MENU + EXTRA_SECTIONS)
    html_nodes = root.find_all("html")
    if not html_nodes or html_nodes[0].attrs.get("lang") != "ru":
        report.error(path, "нужен <html lang=\"ru\">")
    if not any(m.attrs.get("charset", "").lower() == "utf-8" for m in root.find_all("meta")):
        report.error(path, "нужен <meta charset=\"utf-8\">")
    titles = root.find_all("title")
    h1s = root.find_all("h1")
    title = norm_space(titles[0].all_text()) if titles else ""
    if len(h1s) != 1:
        report.error(path, "на странице должен быть ровно один <h1>")
    elif norm_space(h1s[0].all_text()) != title:
        report.error(path, "<h1> «%s» не совпадает с <title> «%s»" % (norm_space(h1s[0].all_text()), title))
    if rel_teoria in captions and title != captions[rel_teoria]:
        report.error(path, "заголовок «%s», а в меню «%s»" % (title, captions[rel_teoria]))
    depth = rel_teoria.count("/") if not rel_teoria.startswith("..") else None
    if depth is not None:
        prefix = "../" * (depth + 1)
        css = [l.attrs.get("href") for l in root.find_all("link") if l.attrs.get("rel") == "stylesheet"]
        js = [s.attrs.get("src") for s in root.find_all("script")]
        if css != [prefix + "course.css"]:
            report.error(path, "нужна одна таблица стилей %scourse.css" % prefix)
        if prefix + "course.js" not in js:
            report.error(path, "нужен <script src=\"%scourse.js\" defer>" % prefix)
        if any(not s.attrs.get("src") for s in root.find_all("script")):
            report.error(path, "встроенные сценарии не нужны: всё нужное делает course.js")
        if any("style" in n.attrs for n in root.walk()):
            report.warn(path, "атрибут style: лучше класс из course.css")
    ids = [n.attrs["id"] for n in root.walk() if "id" in n.attrs]
    for dup in sorted({i for i in ids if ids.count(i) > 1}):
        report.error(path, "id «%s» повторяется" % dup)
    for img in root.find_all("img"):
        if not norm_space(img.attrs.get("alt", "")):
            report.error(path, "у <img src=\"%s\"> нет alt" % img.attrs.get("src"))
        fig = next((a for a in img.ancestors() if a.tag == "figure"), None)
        if fig is None or not fig.find_all("figcaption"):
            report.error(path, "<img src=\"%s\"> должен стоять в <figure> с <figcaption>" % img.attrs.get("src"))
    for table in root.find_all("table", "sheet"):
        heads = table.find_all("thead")
        if not heads or not heads[0].find_all("th"):
            report.error(path, "у table.sheet нет строки с буквами столбцов в <thead>")
        for tr in (table.find_all("tbody")[0].find_all("tr") if table.find_all("tbody") else []):
            first = next((c for c in tr.children if c.tag in ("th", "td")), None)
            if first is None or first.tag != "th":
                report.error(path, "в table.sheet каждая строка начинается с <th> с номером строки")
                break
    m = re.match(r"^(\d+)/(.+)$", rel_teoria)
    if m and m.group(1) in CHAPTERS:
        chapter = m.group(1)
        crumbs = root.find_all("p", "crumbs")
        want = "Теория → Введение" if m.group(2) == "0.html" else "Теория → Глава %s. %s" % (chapter, CHAPTERS[chapter])
        if len(crumbs) != 1 or norm_space(crumbs[0].all_text()) != want:
            report.error(path, "строка <p class=\"crumbs\"> должна быть «%s»" % want)
        order = chapter_order(chapter)
        check_nav(path, root, report, rel_teoria, order, strict)
        if m.group(2).startswith("t"):
            check_quiz(path, root, report)
            check_extra_links(path, root, report, chapter)
        elif m.group(2) != "0.html" and not root.find_all("section", "think"):
            report.error(path, "нет блока <section class=\"think\"> с вопросами для размышления")
    quizrules.check_answers(root, lambda msg: report.error(path, msg))
    if re.match(r"^\d+/t\d+\.html$", rel_teoria):
        QUIZZES.append((path, "Глава " + rel_teoria.split("/")[0], root))


def check_svg(path, report):
    with open(path, encoding="utf-8") as f:
        raw = f.read()
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as e:
        report.error(path, "SVG не разбирается как XML: %s" % e)
        return
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        report.error(path, "корневой элемент должен быть <svg xmlns=\"http://www.w3.org/2000/svg\">")
    if not root.get("viewBox") or not root.get("width") or not root.get("height"):
        report.error(path, "у <svg> нужны width, height и viewBox")
    for el in root.iter():
        tag = el.tag.split("}")[-1]
        if tag in ("image", "script", "foreignObject"):
            report.error(path, "элемент <%s> не допускается: только фигуры и текст" % tag)
        for name, value in el.attrib.items():
            if name.split("}")[-1] == "href" and not value.startswith("#"):
                report.error(path, "внешняя ссылка %s" % value)
    if re.search(r"url\((?!#)", raw) or "@import" in raw or re.search(r"data:", raw):
        report.error(path, "SVG не должен ссылаться на внешние ресурсы")
    for m in re.finditer(r"font-size\s*[:=]\s*\"?(\d+(?:\.\d+)?)", raw):
        if float(m.group(1)) < MIN_SVG_FONT:
            report.error(path, "шрифт %spx меньше %dpx" % (m.group(1), MIN_SVG_FONT))
    if len(raw.encode("utf-8")) > 40000:
        report.warn(path, "SVG больше 40 КБ — рисунок должен быть простым")

def run_browser(report, pages):
    chrome = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
    if not chrome:
        report.warnings.append("--browser: Chromium не найден, проверки в браузере пропущены")
        return
    base = [chrome, "--headless", "--disable-gpu", "--no-sandbox", "--virtual-time-budget=3000", "--dump-dom"]
    out = subprocess.run(base + ["file://" + os.path.join(COURSE, "tools", "selftest.html")],
                         capture_output=True, text=True, timeout=120).stdout
    m = re.search(r'<p id="status">([^<]*)</p>', out)
    status = html.unescape(m.group(1)) if m else "нет ответа"
    if not status.startswith("ПРОЙДЕНО"):
        log = re.search(r'<pre id="log">([^<]*)</pre>', out)
        report.errors.append("tools/selftest.html: %s\n%s" % (status, html.unescape(log.group(1)) if log else ""))
    # Ширина: копия курса, в каждую страницу добавлен замер прокрутки по горизонтали.
    probe = ("<script>addEventListener('load',function(){var d=document.documentElement;"
             "d.setAttribute('data-overflow',String(d.scrollWidth-d.clientWidth));});</script>")
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "course")
        shutil.copytree(COURSE, copy)
        for page in pages:
            target = os.path.join(copy, os.path.relpath(page, COURSE))
            with open(target, encoding="utf-8") as f:
                text = f.read()
            with open(target, "w", encoding="utf-8") as f:
                f.write(text.replace("</body>", probe + "</body>"))
            # 1000 px — ширина панели 1015 px за вычетом полосы прокрутки.
            dom = subprocess.run(base + ["--window-size=1000,900", "file://" + target],
                                 capture_output=True, text=True, timeout=120).stdout
            m = re.search(r'data-overflow="(-?\d+)"', dom)
            if not m:
                report.error(page, "страница не загрузилась в Chromium")
            elif int(m.group(1)) > 0:
                report.error(page, "прокрутка по горизонтали на %s px при ширине 1000 px" % m.group(1))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--strict", action="store_true", help="ссылка на ненаписанную страницу — ошибка")
    ap.add_argument("--browser", action="store_true", help="проверить course.js и ширину страниц в Chromium")
    ap.add_argument("--quiz-report", action="store_true", help="сводка самотестов по главам: длина и позиции верных ответов")
    args = ap.parse_args()
    report = Report()
    pages = []
    for dirpath, dirnames, filenames in os.walk(COURSE):
        dirnames.sort()
        for name in sorted(filenames):
            full = os.path.join(dirpath, name)
            # tools/ and tests/ hold the checkers, the tests and their harness pages, not the
            # course's pages: the build copies neither into the course root.
            if os.path.relpath(full, COURSE).split(os.sep)[0] in ("tools", "tests"):
                continue
            if name.endswith(".html"):
                pages.append(full)
                check_page(full, report, args.strict)
            elif name.endswith(".svg"):
                check_svg(full, report)
    check_sections_written(report, args.strict)
    quizrules.check_quizzes(QUIZZES, report.error, print if args.quiz_report else None)
    player = os.path.join(COURSE, "player")
    scripts = sorted(os.path.join("player", f) for f in os.listdir(player) if f.endswith(".js"))
    for name in ["course.css", "course.js"] + scripts:
        with open(os.path.join(COURSE, name), encoding="utf-8") as f:
            text = f.read()
        if re.search(r"https?://|localStorage\s*\.|document\.cookie\s*=|fetch\(|XMLHttpRequest", text):
            report.error(os.path.join(COURSE, name), "сетевые адреса и хранилища браузера не допускаются")
        # Файл сценария читают целиком: у каждого одна задача, и он не длиннее тысячи строк.
        if name.endswith(".js") and text.count("\n") > 1000:
            report.error(os.path.join(COURSE, name), "больше 1000 строк: разделите по задачам")
    if args.browser:
        run_browser(report, pages)
    for w in report.warnings:
        print("предупреждение: " + w)
    for e in report.errors:
        print("ОШИБКА: " + e)
    print("Страниц: %d, ошибок: %d, предупреждений: %d" % (len(pages), len(report.errors), len(report.warnings)))
    return 1 if report.errors else 0


if __name__ == "__main__":
    sys.exit(main())
