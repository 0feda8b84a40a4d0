#!/usr/bin/env python3
"""Проверки правил quizrules.py на маленьких самотестах и страницах, собранных здесь же.

    python3 course/tools/test_quizrules.py

Каждый случай — самотест с известной подсказкой (или без неё) и те ошибки, которые правила
обязаны найти; чистый самотест не должен дать ни одной.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check  # noqa: E402
import quizrules  # noqa: E402


def parse(markup):
    p = check.StrictParser()
    p.feed(markup)
    p.close()
    assert not p.errors, p.errors
    return p.root


def question(n, kind, options, key):
    """options — тексты вариантов по порядку, key — номера верных (с нуля)."""
    letters = "abcdefgh"
    rows = ['<fieldset class="question" data-answer="%s">' % ",".join(letters[i] for i in key),
            "<legend>%d. Вопрос</legend>" % n]
    for i, text in enumerate(options):
        rows.append('<label><input type="%s" name="q%d" value="%s"> %s</label>' % (kind, n, letters[i], text))
    rows.append('<p class="explain">Пояснение</p></fieldset>')
    return "\n".join(rows)


def quiz(questions):
    body = "\n".join(question(i + 1, *q) for i, q in enumerate(questions))
    return parse('<form class="quiz">%s</form>' % body)


SHORT, LONG = "Кот", "Гораздо более длинный вариант"


def radio(key, longest):
    """Вопрос из четырёх вариантов: верный — key, самый длинный — longest."""
    return ("radio", [LONG if i == longest else SHORT + str(i) for i in range(4)], [key])


def fair_chapter():
    # Восемь вопросов: ключи по всем позициям, верный самый длинный в двух (как случайно).
    return [radio(0, 0), radio(1, 2), radio(2, 3), radio(3, 3),
            radio(0, 1), radio(1, 3), radio(2, 0), radio(3, 0)]


def checkbox(key, longest, options=4):
    return ("checkbox", [LONG if i == longest else SHORT + str(i) for i in range(options)], key)


FAIR_MULTI = [checkbox([0], 1), checkbox([0, 1, 2, 3], 2), checkbox([1, 3], 3), checkbox([0, 2, 3], 1)]


def run(chapters):
    errors = []
    quizrules.check_quizzes([("t%d.html" % i, "Глава %d" % i, quiz(qs)) for i, qs in enumerate(chapters, 1)],
                            lambda path, msg: errors.append((path, msg)))
    return errors


class QuizRules(unittest.TestCase):
    def test_cases(self):
        # (название, главы, какие слова должны быть в ошибках; пусто — ошибок нет)
        cases = [
            ("честный курс", [fair_chapter() + FAIR_MULTI[:2], fair_chapter() + FAIR_MULTI[2:]], []),
            ("верный всегда самый длинный",
             [[radio(i % 4, i % 4) for i in range(8)] + FAIR_MULTI[:2], fair_chapter() + FAIR_MULTI[2:]],
             ["самый длинный в 8.0", "чаще, и реже"]),
            ("верный никогда не самый длинный",
             [[radio(i % 4, (i + 1) % 4) for i in range(8)] + FAIR_MULTI[:2],
              [radio(i % 4, (i + 2) % 4) for i in range(8)] + FAIR_MULTI[2:]],
             ["чаще, и реже"]),
            ("все ключи в позиции a",
             [[radio(0, i % 4) for i in range(8)] + FAIR_MULTI[:2], fair_chapter() + FAIR_MULTI[2:]],
             ["позиции «a» в 8 вопросах из 8", "по всем самотестам верный ответ в позиции «a»"]),
            ("флажки всегда два из четырёх",
             [fair_chapter() + [checkbox([0, 2], 1), checkbox([1, 3], 0)],
              fair_chapter() + [checkbox([0, 3], 1), checkbox([1, 2], 0)]],
             ["единственным верным", "верны все варианты", "одинаковое число верных"]),
            ("среди флажков верен самый длинный",
             [fair_chapter() + [checkbox([0], 0), checkbox([1], 1), checkbox([0, 1, 2, 3], 2)],
              fair_chapter() + [checkbox([1, 3], 1), checkbox([0, 2], 2), checkbox([0, 2, 3], 3)]],
             ["самый длинный вариант верен"]),
            ("среди флажков самый длинный всегда неверен",
             [fair_chapter() + [checkbox([0], 1), checkbox([1], 2), checkbox([0, 1, 2], 3)],
              fair_chapter() + [checkbox([1, 3], 0), checkbox([0, 2], 1), checkbox([0, 2, 3], 1)]],
             ["самый длинный вариант верен в 0.0"]),
        ]
        for name, chapters, wanted in cases:
            with self.subTest(name):
                messages = " | ".join(msg for _, msg in run(chapters))
                if not wanted:
                    self.assertEqual(messages, "")
                for word in wanted:
                    self.assertIn(word, messages)

    def test_ties_share_the_cue(self):
        # Два самых длинных варианта, верен один: подсказка наполовину.
        facts = quizrules.question_facts(quiz([("radio", [LONG, LONG, SHORT, SHORT], [1])]).find_all("fieldset")[0])
        self.assertEqual(facts["longest_right"], 0.5)
        self.assertEqual(facts["chance"], 0.25)
        # Длина — видимый текст: разметка внутри варианта и лишние пробелы не считаются.
        facts = quizrules.question_facts(quiz([("radio", ["<kbd>Ctrl</kbd>+<kbd>F1</kbd>", "Ctrl+F12", "A", "B"], [0])])
                                         .find_all("fieldset")[0])
        self.assertEqual(facts["longest_right"], 0.0)


def page(items):
    return parse('<section class="think"><h2>Вопросы для размышления</h2><ol>%s</ol></section>'
                 % "".join("<li>%s</li>" % i for i in items))


GOOD = 'Вопрос?<details class="answer"><summary>Показать ответ</summary><p>Ответ.</p></details>'


class Answers(unittest.TestCase):
    def test_cases(self):
        # (название, вопросы, ошибки) — слова, которые должны быть в сообщениях.
        cases = [
            ("все ответы на месте", [GOOD, GOOD], []),
            ("ни одного ответа", ["Вопрос?", "Ещё вопрос?"], ["нет ответа у вопросов для размышления 1, 2"]),
            ("ответа нет у второго", [GOOD, "Вопрос?", GOOD], ["нет ответа у вопросов для размышления 2"]),
            ("другая надпись", ['В?<details class="answer"><summary>Ответ</summary><p>А.</p></details>', GOOD],
             ["<summary>Показать ответ</summary>"]),
            ("пустой ответ", ['В?<details class="answer"><summary>Показать ответ</summary><p> </p></details>', GOOD],
             ["ответ пуст"]),
            ("только summary", ['В?<details class="answer"><summary>Показать ответ</summary></details>', GOOD],
             ["ответ пуст"]),
            ("без класса answer", ['В?<details><summary>Показать ответ</summary><p>А.</p></details>', GOOD],
             ["class=\"answer\"", "нет ответа у вопросов для размышления 1"]),
            ("раскрыт заранее", ['В?<details class="answer" open><summary>Показать ответ</summary><p>А.</p></details>', GOOD],
             ["атрибут open"]),
            ("внутри абзаца", ['<p>В?<details class="answer"><summary>Показать ответ</summary><p>А.</p></details></p>', GOOD],
             ["прямо в <li>"]),
            ("два ответа", [GOOD + '<details class="answer"><summary>Показать ответ</summary><p>Б.</p></details>', GOOD],
             ["ответов 2"]),
        ]
        for name, items, wanted in cases:
            with self.subTest(name):
                errors = []
                quizrules.check_answers(page(items), errors.append)
                if not wanted:
                    self.assertEqual(errors, [])
                for word in wanted:
                    self.assertIn(word, " | ".join(errors))

    def test_page_without_questions_is_silent(self):
        errors = []
        quizrules.check_answers(parse("<p>Текст</p>"), errors.append)
        self.assertEqual(errors, [])


if __name__ == "__main__":
    unittest.main()
