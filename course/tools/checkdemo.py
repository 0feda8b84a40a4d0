#!/usr/bin/env python3
"""Проверка демонстраций (страницы course/video/G_N.html и их списки шагов).

    python3 course/tools/checkdemo.py            # разметка страниц и списки шагов
    python3 course/tools/checkdemo.py --browser  # и ещё: каждый шаг показывается в Chromium
    python3 course/tools/checkdemo.py video/3_4.html   # только указанные страницы

Список шагов — JSON в <script type="application/json" id="demo">; формат описан в
course/video/README.md. Проверяется: заголовок и строка «где я», навигация по группе,
известные виды шагов и их поля, подпись у каждого шага, от 8 до 25 шагов, адреса ячеек
в пределах нарисованного листа, ссылки на окна, меню, книги и кнопки ленты, цвета, клавиши.
С --browser страница открывается с адресом #check: проигрыватель показывает все шаги
и сообщает о целях указателя, которых нет на экране, и об ошибках выполнения.
Выход с кодом 1, если есть ошибки.
"""

import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
from html.parser import HTMLParser

COURSE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VIDEO = os.path.join(COURSE, "video")

GROUPS = {
    "1": "Основы Excel", "2": "Составление формул", "3": "Работа с листом", "4": "Оформление таблицы",
    "5": "Диаграммы", "6": "Графическое оформление", "7": "Управление данными", "8": "Макросы",
}
# Пункты меню «ВИДЕОМАТЕРИАЛ» по порядку: файл и заголовок страницы.
PAGES = [
    ("1_1", "ИЗ ЧЕГО СОСТОИТ EXCEL"), ("1_2", "РАБОТАЕМ С МЕНЮ"), ("1_3", "ВВОД ДАННЫХ"), ("1_4", "ВВОД ДРОБЕЙ И ДАТ"),
    ("2_1", "ЭЛЕМЕНТАРНАЯ ФОРМУЛА"), ("2_2", "ПОРЯДОК ВЫПОЛНЕНИЯ ОПЕРАЦИЙ"), ("2_3", "ФУНКЦИИ"),
    ("3_1", "ОТКРЫВАЕМ КНИГУ"), ("3_2", "ПОИСК ФАЙЛА"), ("3_3", "ПЕРЕМЕЩЕНИЕ ДАННЫХ С ПОМОЩЬЮ МЫШИ"), ("3_4", "ССЫЛКИ"),
    ("3_5", "КОПИРОВАНИЕ ФОРМУЛ"), ("3_6", "ВСТАВКА И УДАЛЕНИЕ СТРОК И СТОЛБЦОВ"), ("3_7", "ИЗМЕНЕНИЕ ШИРИНЫ И ВЫСОТЫ ЯЧЕЕК"),
    ("3_8", "РАБОТА С ЛИСТАМИ КНИГИ"),
    ("4_1", "ВЫРАВНИВАНИЕ СОДЕРЖИМОГО ЯЧЕЙКИ"), ("4_2", "ОБЪЕДИНЕНИЕ ЯЧЕЕК"), ("4_3", "ИЗМЕНЕНИЕ ШРИФТА"), ("4_4", "ОБРАМЛЕНИЕ И ГРАНИЦЫ"),
    ("5_1", "СОЗДАНИЕ ДИАГРАММЫ"), ("5_2", "УДАЛЕНИЕ И КОПИРОВАНИЕ ДИАГРАММ"), ("5_3", "ИЗМЕНЕНИЕ ДАННЫХ ДИАГРАММЫ"),
    ("5_4", "СОЗДАНИЕ ДИАГРАММЫ НА ОТДЕЛЬНОМ ЛИСТЕ"),
    ("6_1", "СПОСОБЫ РИСОВАНИЯ"), ("6_2", "КОПИРОВАНИЕ ГРАФИЧЕСКИХ ОБЪЕКТОВ"), ("6_3", "РИСОВАНИЕ СТРЕЛОК"), ("6_4", "НАДПИСИ"),
    ("7_1", "СОЗДАНИЕ БАЗЫ ДАННЫХ"), ("7_2", "ВВОД ДАННЫХ"), ("7_3", "СОРТИРОВКА ДАННЫХ"), ("7_4", "ПОИСК ДАННЫХ"),
    ("7_5", "ФИЛЬТРАЦИЯ ДАННЫХ"),
    ("8_1", "ЗАПИСЬ МАКРОСА"), ("8_2", "ВЫПОЛНЕНИЕ МАКРОСА"), ("8_3", "ОТОБРАЖЕНИЕ ПРОГРАММЫ МАКРОСА"),
    ("8_4", "НАЗНАЧЕНИЕ МАКРОСУ КОМАНДЫ МЕНЮ,КНОПКИ,КОМБИНАЦИИ КЛАВИШ"),
]

# Демонстрации вне меню: их открывают из раздела теории, и обратная ссылка ведёт туда же.
# Файл, заголовок, строка «где я», раздел (ссылка class="prev").
EXTRA = [
    ("7.4-text-columns", "ТЕКСТ ПО СТОЛБЦАМ", "Теория → Глава 7. Обмен данными", "../teoria/7/7.4.html"),
    ("7.4-flash-fill", "МГНОВЕННОЕ ЗАПОЛНЕНИЕ", "Теория → Глава 7. Обмен данными", "../teoria/7/7.4.html"),
    ("3.8-conditional", "УСЛОВНОЕ ФОРМАТИРОВАНИЕ", "Теория → Глава 3. Построение таблиц", "../teoria/3/3.8.html"),
    ("3.9-print", "ПАРАМЕТРЫ СТРАНИЦЫ И ПЕЧАТЬ", "Теория → Глава 3. Построение таблиц", "../teoria/3/3.9.html"),
]

MIN_STEPS, MAX_STEPS = 8, 25
DEFAULT_COLS, DEFAULT_ROWS = 8, 12
DEFAULT_TABS = ["Файл", "Главная", "Вставка", "Разметка страницы", "Формулы", "Данные", "Рецензирование", "Вид"]

# Вид шага -> (обязательные поля, необязательные поля). Общие поля любого шага — в COMMON.
KINDS = {
    "caption": ((), ()),
    "point": (("target",), ()),
    "click": (("target",), ("right", "double", "page", "name", "value")),
    "select": (("range",), ()),
    "type": (("text",), ("cell", "target", "key", "speed", "append")),
    "key": (("keys",), ("repeat",)),
    "menu": ((), ("items", "at", "side")),
    "dialog": ((), ()),
    "backstage": (("page",), ()),
    "close": ((), ("what",)),
    "set": (("target",), ("value", "on", "sel", "fmt", "text", "borders", "list", "head", "cols", "orient", "search", "point")),
    "put": (("cells",), ("sheet",)),
    "clear": ((), ("range", "what")),
    "format": (("set",), ("range",)),
    "merge": ((), ("range", "unmerge", "across", "center")),
    "insert": ((), ("row", "col", "count")),
    "delete": ((), ("row", "col", "count")),
    "width": (("col",), ("to", "chars", "auto", "instant")),
    "height": (("row",), ("to", "pt", "auto", "instant")),
    "move": (("to",), ("range", "copy", "ask")),
    "fill": ((), ("range", "to", "double")),
    "sheet": (("op",), ("name", "to", "newName", "before", "color", "chart", "key")),
    "open": (("book",), ()),
    "edit": (("text",), ()),
    "chart": (("range",), ("id", "type", "at", "to", "title", "legend")),
    "shape": (("from", "to"), ("id", "shape", "text", "fill", "stroke")),
    "object": (("id",), ("op", "to", "newId")),
    "table": (("range",), ("name", "op")),
    "bar": ((), ("text", "button", "op")),
}
COMMON = {"do", "caption", "then", "menu", "dialog", "backstage", "keys", "tip", "hl", "pause"}
SHEET_OPS = {"add", "insert", "activate", "rename", "edit", "move", "delete", "color"}
FORMAT_KEYS = {"b", "i", "u", "s", "font", "size", "color", "fill", "align", "valign", "wrap", "rot", "indent", "nf", "border", "line"}
ALIGN = {"left", "center", "right", "general", "fill", "centerAcross"}
VALIGN = {"top", "middle", "bottom"}
BORDER_PRESETS = {"all", "outer", "thick-outer", "inner", "none", "top", "bottom", "left", "right", "double-bottom", "thick-bottom", "top-bottom"}
LINES = {"thin", "medium", "thick", "dashed", "dotted", "double", "none"}
TOP_KEYS = {"book", "year", "today", "sheet", "tab", "pointer", "sheets", "names", "ribbon", "dialogs", "menus", "books",
            "backstage", "start", "steps", "cols", "rows"}
SHEET_KEYS = {"name", "cells", "format", "widths", "heights", "merges", "select", "objects", "color", "chart", "tables"}
# Вкладки, которые лента показывает сама, пока выделена диаграмма, фигура или ячейка таблицы.
CONTEXT_TABS = ["Конструктор таблиц", "Формат фигуры", "Конструктор диаграмм", "Формат"]
NAMED_TARGETS = {"title", "qat", "qat:save", "qat:undo", "qat:redo", "win:close", "tabs", "ribbon", "fbar", "fbar:ok",
                 "fbar:cancel", "fx", "namebox", "colheads", "rowheads", "corner", "grid", "sheets", "sheet:+", "status",
                 "edge", "fill", "ghost", "ghost:fill", "bs:back", "dialog", "bar", "bar:btn"}
TARGET_PREFIX = re.compile(r"^(col|row|coledge|rowedge|tab|btn|drop|launch|group|menu|dlg|bs|sheet|obj|near|tl|br):(.+)$")
KEY_NAMES = {"ctrl", "shift", "alt", "enter", "esc", "escape", "tab", "del", "delete", "backspace", "up", "down", "left",
             "right", "home", "end", "space", "пробел", "pgup", "pgdn"}
CELL = re.compile(r"^\$?([A-Za-z]{1,3})\$?(\d+)$")
COLOR = re.compile(r"^#[0-9A-Fa-f]{6}$")


def col_index(letters):
    n = 0
    for ch in letters.upper():
        n = n * 26 + ord(ch) - 64
    return n - 1


class Page(HTMLParser):
    """Достаёт из страницы то, что нужно проверке: заголовки, строку «где я», данные, ссылки."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.title, self.h1, self.crumbs = [], "", "", ""
        self.demo_json, self.in_demo = None, False
        self.links, self.scripts, self.styles, self.has_demo_div = {}, [], [], False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        cls = (a.get("class") or "").split()
        self.stack.append((tag, cls))
        if tag == "script":
            if a.get("type") == "application/json" and a.get("id") == "demo":
                self.in_demo, self.demo_json = True, ""
            elif a.get("src"):
                self.scripts.append(a["src"])
        if tag == "link" and a.get("rel") == "stylesheet":
            self.styles.append(a.get("href"))
        if tag == "div" and "demo" in cls:
            self.has_demo_div = True
        if tag == "a" and any(t == "nav" and "pages" in c for t, c in self.stack):
            for k in ("prev", "next", "test", "gloss"):
                if k in cls:
                    self.links[k] = (a.get("href"), "")
                    self._link = k

    def handle_endtag(self, tag):
        if tag == "script":
            self.in_demo = False
        while self.stack:
            t, _ = self.stack.pop()
            if t == tag:
                break
        if tag == "a":
            self._link = None

    def handle_data(self, data):
        if self.in_demo:
            self.demo_json += data
            return
        top = [t for t, _ in self.stack]
        if "title" in top:
            self.title += data
        if "h1" in top:
            self.h1 += data
        if any(t == "p" and "crumbs" in c for t, c in self.stack):
            self.crumbs += data
        if getattr(self, "_link", None):
            href, text = self.links[self._link]
            self.links[self._link] = (href, text + data)


def norm(s):
    return re.sub(r"\s+", " ", s or "").strip()


# Файлы проигрывателя в том порядке, в каком страница их подключает: каждый берёт имена
# у подключённых раньше.
PLAYER = ["base", "cells", "book", "layout", "steps", "ribbon", "dialogs", "sheetview", "view",
          "controls"]
PLAYER_SCRIPTS = ["../player/%s.js" % name for name in PLAYER]


def ribbon_ids():
    """Кнопки ленты проигрывателя (id), прочитанные из player/ribbon.js."""
    path = os.path.join(COURSE, "player", "ribbon.js")
    try:
        text = open(path, encoding="utf-8").read()
    except OSError:
        return set()
    start, end = text.find("var RIBBON = {"), text.find("function ribbonTabs")
    block = text[start:end] if start >= 0 and end > start else ""
    ids = set(re.findall(r"\b(?:B|BIG)\('([A-Za-z0-9]+)'", block))
    ids |= set(re.findall(r"combo: '([A-Za-z0-9]+)'", block))
    ids |= set(re.findall(r"id: '([A-Za-z0-9]+)'", block))
    return ids


class Checker:
    def __init__(self, path, errors, warnings):
        self.path = path
        self.rel = os.path.relpath(path, COURSE)
        self.errors, self.warnings = errors, warnings

    def err(self, msg):
        self.errors.append("%s: %s" % (self.rel, msg))

    def warn(self, msg):
        self.warnings.append("%s: %s" % (self.rel, msg))

    # ---- адреса ----
    def cell(self, where, addr):
        m = CELL.match(str(addr))
        if not m:
            self.err("%s: «%s» — не адрес ячейки" % (where, addr))
            return
        c, r = col_index(m.group(1)), int(m.group(2)) - 1
        if not (0 <= c < self.cols and 0 <= r < self.rows):
            self.err("%s: ячейка %s вне нарисованного листа (A1:%s%d)" % (where, addr, chr(64 + self.cols), self.rows))

    def rng(self, where, text):
        text = str(text)
        m = re.match(r"^(?:col|row):(.+)$", text)
        if m:
            text = m.group(1) + ":" + m.group(1)
        if re.match(r"^[A-Za-z]{1,3}:[A-Za-z]{1,3}$", text):
            for part in text.split(":"):
                if col_index(part) >= self.cols:
                    self.err("%s: столбец %s вне нарисованного листа" % (where, part))
            return
        if re.match(r"^\d+:\d+$", text):
            for part in text.split(":"):
                if not 1 <= int(part) <= self.rows:
                    self.err("%s: строка %s вне нарисованного листа" % (where, part))
            return
        parts = text.split(":")
        if len(parts) > 2:
            self.err("%s: «%s» — не диапазон" % (where, text))
            return
        for part in parts:
            self.cell(where, part)

    def target(self, where, t):
        if not isinstance(t, str) or not t:
            self.err("%s: пустая цель" % where)
            return
        if CELL.match(t) or re.match(r"^[A-Za-z]{1,3}\d+:[A-Za-z]{1,3}\d+$", t):
            self.rng(where, t)
            return
        if t in NAMED_TARGETS:
            return
        m = TARGET_PREFIX.match(t)
        if not m:
            self.err("%s: неизвестная цель «%s»" % (where, t))
            return
        kind, rest = m.group(1), m.group(2)
        if kind in ("col", "row"):
            self.rng(where, t)
        elif kind == "coledge":
            if not re.match(r"^[A-Za-z]{1,3}$", rest) or col_index(rest) >= self.cols:
                self.err("%s: граница столбца «%s» вне листа" % (where, rest))
        elif kind == "rowedge":
            if not rest.isdigit() or not 1 <= int(rest) <= self.rows:
                self.err("%s: граница строки «%s» вне листа" % (where, rest))
        elif kind in ("near", "tl", "br"):
            self.cell(where, rest)
        elif kind == "tab":
            if rest not in self.tabs and rest not in CONTEXT_TABS:
                self.err("%s: вкладки «%s» нет на ленте" % (where, rest))
        elif kind in ("btn", "drop"):
            if rest not in self.buttons:
                self.err("%s: кнопки ленты «%s» нет (id кнопок — в video/README.md)" % (where, rest))

    def color(self, where, value):
        if not isinstance(value, str) or not COLOR.match(value):
            self.err("%s: цвет «%s» нужно писать как #RRGGBB" % (where, value))

    def fmt(self, where, f):
        if not isinstance(f, dict):
            self.err("%s: формат должен быть объектом" % where)
            return
        for k, v in f.items():
            if k not in FORMAT_KEYS:
                self.err("%s: неизвестное свойство формата «%s»" % (where, k))
            elif k in ("color", "fill") and v is not None:
                self.color(where, v)
            elif k == "align" and v not in ALIGN and v is not None:
                self.err("%s: align «%s»; можно: %s" % (where, v, ", ".join(sorted(ALIGN))))
            elif k == "valign" and v not in VALIGN and v is not None:
                self.err("%s: valign «%s»; можно: top, middle, bottom" % (where, v))
            elif k == "border" and isinstance(v, str) and v not in BORDER_PRESETS:
                self.err("%s: границы «%s»; можно: %s" % (where, v, ", ".join(sorted(BORDER_PRESETS))))
            elif k == "border" and isinstance(v, dict):
                for side, line in v.items():
                    if side not in ("t", "b", "l", "r") or (line and line not in LINES):
                        self.err("%s: граница %s: %s" % (where, side, line))
            elif k == "line" and v not in LINES:
                self.err("%s: тип линии «%s»" % (where, v))

    def keys(self, where, keys):
        for part in str(keys).split("+"):
            p = part.strip().lower()
            if p and p not in KEY_NAMES and not re.match(r"^f\d{1,2}$", p) and len(p) != 1 and p != "=":
                self.err("%s: неизвестная клавиша «%s»" % (where, part))

    def ref(self, where, kind, value):
        table = self.demo.get(kind + "s") if kind != "backstage" else self.demo.get("backstage")
        if isinstance(value, str) and (not isinstance(table, dict) or value not in table):
            self.err("%s: %s «%s» не описан(о) в данных страницы" % (where, {"dialog": "окно", "menu": "меню", "book": "книга", "backstage": "экран Backstage"}[kind], value))

    # ---- шаг ----
    def step(self, where, s, nested=False):
        if not isinstance(s, dict):
            self.err("%s: шаг должен быть объектом" % where)
            return
        kind = s.get("do", "caption")
        if kind not in KINDS:
            self.err("%s: неизвестный вид шага «%s»; известны: %s" % (where, kind, ", ".join(sorted(KINDS))))
            return
        if not nested:
            cap = s.get("caption")
            if not isinstance(cap, str) or not cap.strip():
                self.err("%s: у шага нет подписи (caption)" % where)
            elif len(cap) > 230:
                self.warn("%s: подпись длиннее 230 знаков — её трудно прочесть за время шага" % where)
        required, optional = KINDS[kind]
        for f in required:
            if f not in s:
                self.err("%s: у шага «%s» нет поля «%s»" % (where, kind, f))
        for f in s:
            if f not in required and f not in optional and f not in COMMON:
                self.err("%s: у шага «%s» лишнее поле «%s» (опечатка?)" % (where, kind, f))
        if kind in ("point", "click") and "target" in s:
            self.target(where, s["target"])
        if kind == "set" and "target" in s:
            self.target(where, s["target"])
        if kind == "select":
            self.rng(where, s.get("range", ""))
        if kind == "type":
            if "cell" in s:
                self.cell(where, s["cell"])
            if "target" in s:
                self.target(where, s["target"])
            if "key" in s:
                self.keys(where, s["key"])
        if kind == "key" or (s.get("keys") and kind != "key"):
            self.keys(where, s.get("keys", ""))
        if kind == "put":
            for addr in (s.get("cells") or {}):
                self.cell(where, addr)
        if kind in ("clear", "format", "merge") and "range" in s:
            self.rng(where, s["range"])
        if kind == "format":
            self.fmt(where, s.get("set"))
        if kind in ("insert", "delete"):
            if ("row" in s) == ("col" in s):
                self.err("%s: нужно одно из полей row или col" % where)
            if "row" in s and not 1 <= int(s["row"]) <= self.rows:
                self.err("%s: строка %s вне листа" % (where, s["row"]))
            if "col" in s and col_index(str(s["col"])) >= self.cols:
                self.err("%s: столбец %s вне листа" % (where, s["col"]))
        if kind == "width":
            if col_index(str(s.get("col", "A"))) >= self.cols:
                self.err("%s: столбец %s вне листа" % (where, s.get("col")))
            if not any(k in s for k in ("to", "chars", "auto")):
                self.err("%s: у «width» нужно to, chars или auto" % where)
        if kind == "height":
            if not 1 <= int(s.get("row", 1)) <= self.rows:
                self.err("%s: строка %s вне листа" % (where, s.get("row")))
            if not any(k in s for k in ("to", "pt", "auto")):
                self.err("%s: у «height» нужно to, pt или auto" % where)
        if kind in ("move", "fill"):
            if "range" in s:
                self.rng(where, s["range"])
            if "to" in s:
                self.cell(where, s["to"])
            if kind == "fill" and "to" not in s and not s.get("double"):
                self.err("%s: у «fill» нужно to или double" % where)
        if kind == "sheet" and s.get("op") not in SHEET_OPS:
            self.err("%s: действие с листом «%s»; можно: %s" % (where, s.get("op"), ", ".join(sorted(SHEET_OPS))))
        if kind == "sheet" and "color" in s and s["color"]:
            self.color(where, s["color"])
        if kind == "open":
            self.ref(where, "book", s.get("book"))
        if kind == "backstage":
            self.ref(where, "backstage", s.get("page"))
        if kind == "chart":
            self.rng(where, str(s.get("range", "")).split("!")[-1])
        if kind == "shape":
            self.cell(where, s.get("from", ""))
            self.cell(where, s.get("to", ""))
        if "dialog" in s and isinstance(s["dialog"], str):
            self.ref(where, "dialog", s["dialog"])
        if "menu" in s and isinstance(s["menu"], str):
            self.ref(where, "menu", s["menu"])
        if "backstage" in s and kind != "backstage":
            self.ref(where, "backstage", s["backstage"])
        if kind == "click" and s.get("target") == "tab:Файл" and "page" in s:
            self.ref(where, "backstage", s["page"])
        for h in (s.get("hl") if isinstance(s.get("hl"), list) else [s["hl"]] if "hl" in s else []):
            self.target(where + " (hl)", h if isinstance(h, str) else h.get("t"))
        if isinstance(s.get("tip"), dict) and "at" in s["tip"]:
            self.target(where + " (tip)", s["tip"]["at"])
        for item in self.menu_items(s.get("menu") if not isinstance(s.get("menu"), str) else None):
            if isinstance(item, dict):
                for c in item.get("palette", []):
                    self.color(where + " (меню)", c)
        if "then" in s:
            if nested:
                self.err("%s: then внутри then не нужен" % where)
            elif not isinstance(s["then"], list):
                self.err("%s: then должен быть списком" % where)
            else:
                for j, sub in enumerate(s["then"], 1):
                    if isinstance(sub, dict) and "caption" in sub:
                        self.warn("%s, then %d: подпись внутри then не показывается" % (where, j))
                    self.step("%s, then %d" % (where, j), sub, nested=True)

    @staticmethod
    def menu_items(menu):
        if isinstance(menu, dict):
            return menu.get("items", [])
        return menu if isinstance(menu, list) else []

    # ---- страница ----
    def run(self):
        raw = open(self.path, encoding="utf-8").read()
        p = Page()
        p.feed(raw)
        name = os.path.basename(self.path)[:-5]
        captions = dict(PAGES)
        extra = {n: (c, crumbs, section) for n, c, crumbs, section in EXTRA}
        group = name.split("_")[0]
        if name in extra:
            captions[name], want_crumbs, section = extra[name]
        elif name not in captions:
            self.err("такой страницы нет ни в меню «ВИДЕОМАТЕРИАЛ», ни в списке EXTRA")
            return
        else:
            want_crumbs = "Видеоматериал → " + GROUPS[group]
        if norm(p.title) != captions[name] or norm(p.h1) != captions[name]:
            self.err("<title> и <h1> должны быть «%s»" % captions[name])
        if norm(p.crumbs) != want_crumbs:
            self.err("строка <p class=\"crumbs\"> должна быть «%s»" % want_crumbs)
        if [src for src in p.scripts if src.startswith("../player")] != PLAYER_SCRIPTS:
            self.err("нужны файлы проигрывателя по порядку: "
                     + ", ".join("<script src=\"%s\" defer>" % src for src in PLAYER_SCRIPTS))
        if p.styles != ["../course.css"]:
            self.err("нужна одна таблица стилей ../course.css")
        if not p.has_demo_div:
            self.err("нет <div class=\"demo\"> для проигрывателя")
        if name in extra:
            want = {"prev": section, "next": None, "gloss": "../teoria/slov.html"}
        else:
            order = [n for n, _ in PAGES if n.split("_")[0] == group]
            i = order.index(name)
            want = {"prev": order[i - 1] + ".html" if i > 0 else None,
                    "next": order[i + 1] + ".html" if i + 1 < len(order) else None,
                    "gloss": "../teoria/slov.html"}
        for k, v in want.items():
            got = p.links.get(k, (None, ""))[0]
            if got != v:
                self.err("навигация: ссылка class=\"%s\" должна вести на %s, а ведёт на %s" % (k, v or "— (её не должно быть)", got or "— (её нет)"))
        if p.demo_json is None:
            self.err("нет <script type=\"application/json\" id=\"demo\"> со списком шагов")
            return
        if "&" in p.demo_json or "</" in p.demo_json:
            self.err("в данных демонстрации не должно быть знаков «&» и «</»")
        try:
            self.demo = json.loads(p.demo_json)
        except json.JSONDecodeError as e:
            self.err("данные демонстрации — не JSON: %s (строка %d данных)" % (e.msg, e.lineno))
            return
        self.check_demo()

    def check_demo(self):
        d = self.demo
        if not isinstance(d, dict):
            self.err("данные демонстрации должны быть объектом")
            return
        for k in d:
            if k not in TOP_KEYS:
                self.err("неизвестный ключ данных «%s»" % k)
        self.cols = int(d.get("cols", DEFAULT_COLS))
        self.rows = int(d.get("rows", DEFAULT_ROWS))
        rib = d.get("ribbon") or {}
        self.tabs = rib.get("tabs") or DEFAULT_TABS
        self.buttons = ribbon_ids() | set(re.findall(r'"(?:id|combo)":\s*"([^"]+)"', json.dumps(rib, ensure_ascii=False)))
        for si, sh in enumerate(d.get("sheets") or [{}]):
            where = "лист %d" % (si + 1)
            for k in sh:
                if k not in SHEET_KEYS:
                    self.err("%s: неизвестный ключ «%s»" % (where, k))
            for addr in sh.get("cells", {}):
                self.cell(where, addr)
            for rng, f in sh.get("format", {}).items():
                self.rng(where, rng)
                self.fmt(where + " " + rng, f)
            for m in sh.get("merges", []):
                self.rng(where, m)
            for col in sh.get("widths", {}):
                if not re.match(r"^[A-Za-z]{1,3}$", col):
                    self.err("%s: ширина для «%s» — нужна буква столбца" % (where, col))
        for name, book in (d.get("books") or {}).items():
            for sh in book.get("sheets", []):
                for addr in sh.get("cells", {}):
                    self.cell("книга «%s»" % name, addr)
        steps = d.get("steps")
        if not isinstance(steps, list):
            self.err("нет списка steps")
            return
        if not MIN_STEPS <= len(steps) <= MAX_STEPS:
            self.err("шагов %d, нужно от %d до %d" % (len(steps), MIN_STEPS, MAX_STEPS))
        for i, s in enumerate(steps, 1):
            self.step("шаг %d" % i, s)


def browser_check(pages, errors):
    chrome = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
    if not chrome:
        errors.append("--browser: Chromium не найден")
        return
    for path in pages:
        out = subprocess.run([chrome, "--headless", "--disable-gpu", "--no-sandbox", "--virtual-time-budget=5000",
                              "--dump-dom", "file://" + path + "#check"], capture_output=True, text=True, timeout=120).stdout
        m = re.search(r'data-check="([^"]*)"', out)
        rel = os.path.relpath(path, COURSE)
        if not m:
            errors.append("%s: проигрыватель не запустился (нет отметки data-check)" % rel)
            continue
        result = json.loads(html.unescape(m.group(1)))
        for msg in result.get("problems", []):
            errors.append("%s: %s" % (rel, msg))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("pages", nargs="*", help="страницы (по умолчанию все video/*.html)")
    ap.add_argument("--browser", action="store_true", help="показать каждый шаг в Chromium")
    args = ap.parse_args()
    if args.pages:
        pages = [os.path.abspath(p if os.path.exists(p) else os.path.join(COURSE, p)) for p in args.pages]
    else:
        pages = sorted(os.path.join(VIDEO, f) for f in os.listdir(VIDEO) if f.endswith(".html")) if os.path.isdir(VIDEO) else []
    errors, warnings = [], []
    folder = os.path.join(COURSE, "player")
    files = sorted(f for f in os.listdir(folder) if f.endswith(".js")) if os.path.isdir(folder) else []
    if files != sorted(name + ".js" for name in PLAYER):
        errors.append("player/: файлы %s, а страницы подключают %s"
                      % (", ".join(files), ", ".join(name + ".js" for name in PLAYER)))
    for path in pages:
        Checker(path, errors, warnings).run()
    if args.browser:
        browser_check(pages, errors)
    for w in warnings:
        print("предупреждение: " + w)
    for e in errors:
        print("ОШИБКА: " + e)
    print("Демонстраций: %d, ошибок: %d, предупреждений: %d" % (len(pages), len(errors), len(warnings)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
