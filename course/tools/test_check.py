#!/usr/bin/env python3
"""The page checker's rules for the sections beyond the menu, on a small course made for each case:
where each section sits in its chapter's prev/next chain while some are not written yet, its
caption and breadcrumb, the self-test's link to it and the questions it may add, and a page
nobody listed.

    python3 course/tools/test_check.py
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check  # noqa: E402

CRUMBS = "Теория → Глава 3. Построение таблиц"


def page(caption, prev=None, next=None, test="t3.html", crumbs=CRUMBS, extra=""):
    nav = []
    if prev:
        nav.append('<a class="prev" href="%s" rel="prev">← назад</a>' % prev)
    if next:
        nav.append('<a class="next" href="%s" rel="next">далее →</a>' % next)
    if test:
        nav.append('<a class="test" href="%s">Тестирование по главе 3</a>' % test)
    nav.append('<a class="gloss" href="../slov.html">Словарь терминов</a>')
    return """<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>%s</title>
<link rel="stylesheet" href="../../course.css">
<script src="../../course.js" defer></script>
</head>
<body>
<p class="crumbs">%s</p>
<h1>%s</h1>
%s
<section class="think"><h2>Вопросы для размышления</h2><ol><li>Вопрос?
<details class="answer"><summary>Показать ответ</summary><p>Ответ.</p></details></li></ol></section>
<nav class="pages">
%s
</nav>
</body>
</html>
""" % (caption, crumbs, caption, extra, "\n".join(nav))


# The end of chapter 3 as written: its last menu section and the self-test, which links to both
# sections beyond the menu (a link to a page not written yet is only a warning).
BASE = {
    "3.7.html": page("УСТАНОВКА ШРИФТОВ", prev="3.6.html", next="3.8.html"),
    "t3.html": page("ТЕСТИРОВАНИЕ", prev="3.1.html", test=None,
                    extra='<p><a href="3.8.html">Условное</a> <a href="3.9.html">Печать</a></p>'),
}
S38 = page("УСЛОВНОЕ ФОРМАТИРОВАНИЕ", prev="3.7.html", next="3.9.html")
S39 = page("ПАРАМЕТРЫ СТРАНИЦЫ И ПЕЧАТЬ", prev="3.8.html")

# name, files of teoria/3 over BASE (None removes one), strict, page checked, the error expected
# (a part of its text) or None for a page with no error.
CASES = [
    ("extras not written, the last menu section links ahead", {}, False, "3.7.html", None),
    ("extras not written, the last menu section ends the chain",
     {"3.7.html": page("УСТАНОВКА ШРИФТОВ", prev="3.6.html")}, False, "3.7.html", None),
    ("extras not written, strict wants the link ahead",
     {"3.7.html": page("УСТАНОВКА ШРИФТОВ", prev="3.6.html")}, True, "3.7.html",
     'class="next" должна вести на 3.8.html'),
    ("3.8 written, the last menu section must lead to it",
     {"3.8.html": S38, "3.7.html": page("УСТАНОВКА ШРИФТОВ", prev="3.6.html")}, False, "3.7.html",
     'class="next" должна вести на 3.8.html'),
    ("3.8 written, 3.9 not: 3.8 may end the chain",
     {"3.8.html": page("УСЛОВНОЕ ФОРМАТИРОВАНИЕ", prev="3.7.html")}, False, "3.8.html", None),
    ("both written: 3.8 must lead on to 3.9",
     {"3.8.html": page("УСЛОВНОЕ ФОРМАТИРОВАНИЕ", prev="3.7.html"), "3.9.html": S39}, False,
     "3.8.html", 'class="next" должна вести на 3.9.html'),
    ("both written, the chain whole", {"3.8.html": S38, "3.9.html": S39}, True, "3.9.html", None),
    ("the last extra section has no next",
     {"3.8.html": S38, "3.9.html": page("ПАРАМЕТРЫ СТРАНИЦЫ И ПЕЧАТЬ", prev="3.8.html", next="3.10.html")},
     False, "3.9.html", 'class="next" должна вести на — (её не должно быть)'),
    ("3.9 skips back over 3.8",
     {"3.8.html": S38, "3.9.html": page("ПАРАМЕТРЫ СТРАНИЦЫ И ПЕЧАТЬ", prev="3.7.html")}, False,
     "3.9.html", 'class="prev" должна вести на 3.8.html'),
    ("a caption not the listed one",
     {"3.8.html": page("Условное форматирование", prev="3.7.html", next="3.9.html")}, False,
     "3.8.html", "а в меню «УСЛОВНОЕ ФОРМАТИРОВАНИЕ»"),
    ("a breadcrumb of another chapter",
     {"3.8.html": page("УСЛОВНОЕ ФОРМАТИРОВАНИЕ", prev="3.7.html", next="3.9.html",
                       crumbs="Теория → Глава 6. Функции")}, False, "3.8.html", "p class=\"crumbs\""),
    ("no link to the self-test",
     {"3.8.html": page("УСЛОВНОЕ ФОРМАТИРОВАНИЕ", prev="3.7.html", next="3.9.html", test=None)}, False,
     "3.8.html", 'class="test" должна вести на t3.html'),
    ("the self-test does not lead to a written extra section",
     {"3.8.html": S38, "t3.html": page("ТЕСТИРОВАНИЕ", prev="3.1.html", test=None,
                                       extra='<p><a href="3.9.html">Печать</a></p>')}, False,
     "t3.html", "нет ссылки на раздел «УСЛОВНОЕ ФОРМАТИРОВАНИЕ»"),
    ("a page neither in the menu nor listed",
     {"3.10.html": page("ЕЩЁ РАЗДЕЛ", prev="3.9.html")}, False, "3.10.html", "нет ни в меню"),
]


class ExtraSections(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.saved = check.COURSE
        check.COURSE = self.tmp
        os.makedirs(os.path.join(self.tmp, "teoria", "3"))
        for name in ("course.css", "course.js", "teoria/slov.html"):
            open(os.path.join(self.tmp, name), "w").close()

    def tearDown(self):
        check.COURSE = self.saved
        shutil.rmtree(self.tmp)

    def write(self, files):
        folder = os.path.join(self.tmp, "teoria", "3")
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        merged = dict(BASE)
        merged.update(files)
        for name, text in merged.items():
            if text is not None:
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)

    def test_cases(self):
        for name, files, strict, checked, expected in CASES:
            with self.subTest(name):
                self.write(files)
                report = check.Report()
                check.check_page(os.path.join(self.tmp, "teoria", "3", checked), report, strict)
                # The self-test page has no quiz here: its own rules are not what this table tests.
                errors = [e for e in report.errors if "самотест" not in e or "нет ссылки на раздел" in e]
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertTrue(any(expected in e for e in errors), errors)

    def test_unwritten_section_is_a_warning_until_strict(self):
        self.write({"3.8.html": S38})
        for strict, where in ((False, "warnings"), (True, "errors")):
            report = check.Report()
            check.check_sections_written(report, strict)
            found = [m for m in getattr(report, where) if "ПАРАМЕТРЫ СТРАНИЦЫ И ПЕЧАТЬ" in m]
            self.assertEqual(len(found), 1, (strict, report.errors, report.warnings))
            self.assertFalse(any("«УСЛОВНОЕ ФОРМАТИРОВАНИЕ»" in m for m in report.errors + report.warnings))


def quiz(count, links=()):
    """A self-test of chapter 3 with that many questions, linking to those pages of the chapter."""
    questions = "".join(
        '<fieldset class="question" data-answer="%s"><legend>%d. Вопрос?</legend>'
        '<label><input type="radio" name="q%d" value="a"> один</label>'
        '<label><input type="radio" name="q%d" value="b"> два</label>'
        '<p class="explain">Потому что.</p></fieldset>\n' % ("ab"[i % 2], i, i, i) for i in range(1, count + 1))
    extra = "<p>%s</p>\n" % " ".join('<a href="%s">раздел</a>' % href for href in links)
    extra += '<form class="quiz">\n%s<div class="quiz-controls"><button type="button" class="check">Проверить</button></div>\n</form>' % questions
    return page("ТЕСТИРОВАНИЕ", prev="3.1.html", test=None, extra=extra)


# How many questions a self-test holds: twelve for the menu's sections, and up to two more for each
# section beyond the menu it links to. Name, questions, links, the error expected or None.
QUIZ_SIZES = [
    ("twelve, no section beyond the menu", 12, (), None),
    ("thirteen, no section beyond the menu", 13, (), "нужно от 8 до 12"),
    ("fourteen with one section beyond the menu", 14, ("3.8.html",), None),
    ("fifteen with one section beyond the menu", 15, ("3.8.html",), "нужно от 8 до 14"),
    ("sixteen with two sections beyond the menu", 16, ("3.8.html", "3.9.html"), None),
    ("the same section linked twice counts once", 14, ("3.8.html", "3.8.html"), None),
    ("sixteen, one section linked twice", 16, ("3.8.html", "3.8.html"), "нужно от 8 до 14"),
    ("a menu section linked brings nothing", 13, ("3.7.html",), "нужно от 8 до 12"),
    ("seven are too few even so", 7, ("3.8.html",), "нужно от 8 до 14"),
]


class QuizSize(ExtraSections):
    test_cases = None
    test_unwritten_section_is_a_warning_until_strict = None

    def test_sizes(self):
        for name, count, links, expected in QUIZ_SIZES:
            with self.subTest(name):
                self.write({"t3.html": quiz(count, links), "3.8.html": S38, "3.9.html": S39})
                report = check.Report()
                check.check_page(os.path.join(self.tmp, "teoria", "3", "t3.html"), report, False)
                errors = [e for e in report.errors if "вопросов, нужно" in e]
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertTrue(any(expected in e for e in errors), report.errors)


if __name__ == "__main__":
    unittest.main()
