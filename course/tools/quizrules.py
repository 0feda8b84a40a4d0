"""Правила, по которым самотест нельзя пройти угадыванием, и ответы к вопросам для размышления.

Самотесты (tN.html), все главы вместе:
  * верный вариант — самый длинный не чаще, чем это выпало бы случайно (в вопросе из четырёх
    вариантов — один раз из четырёх). Ученик, который всегда выбирает самый длинный вариант,
    не должен набрать больше, чем наугад. Слишком редко — тоже подсказка («самый длинный
    всегда неверен»), поэтому в целом по курсу доля держится около случайной с обеих сторон;
  * верные ответы разбросаны по позициям: ни одна буква не собирает их заметно чаще других;
  * вопросы с флажками бывают с одним верным вариантом и со всеми верными, а не всегда
    «два из четырёх», и среди флажков самый длинный вариант верен примерно так же часто, как
    случайно (доля верных вариантов), — не заметно чаще и не заметно реже.
Длина варианта — число знаков его видимого текста (пробелы сжаты).

Вопросы для размышления (section.think на страницах разделов и лабораторных): у каждого <li>
своя <details class="answer"> с <summary>Показать ответ</summary> и непустым текстом ответа.
"""

import re

SUMMARY = "Показать ответ"

# Пороги. Глава короткая (около десяти вопросов), поэтому в главе допускается отклонение на
# два вопроса сверх случайного, а в курсе в целом — на десятую долю вопросов в обе стороны.
CHAPTER_EXTRA_LONGEST = 2.0
COURSE_LONGEST_SLACK = 0.10
# Позиция верного ответа: в главе ни одна буква не собирает больше половины ключей, в курсе —
# каждая буква получает от половины до полутора ожидаемых.
CHAPTER_POSITION_SHARE = 0.5
COURSE_POSITION_BAND = (0.5, 1.5)
# Флажки: одно и то же число верных вариантов — не больше чем у 60 % таких вопросов курса.
COURSE_MULTI_SAME_COUNT = 0.6
CHECKBOX_LONGEST_SLACK = 0.15


def _text(node):
    return re.sub(r"\s+", " ", node.all_text()).strip()


def _label_of(inp):
    return next((a for a in inp.ancestors() if a.tag == "label"), None)


def question_facts(fieldset):
    """Что нужно правилам об одном вопросе; None, если вопрос не разобрать (это ловит check_quiz)."""
    inputs = [n for n in fieldset.find_all("input") if n.attrs.get("type") in ("radio", "checkbox")]
    if len(inputs) < 2:
        return None
    kinds = {n.attrs.get("type") for n in inputs}
    if len(kinds) != 1:
        return None
    values = [n.attrs.get("value") for n in inputs]
    key = {v.strip() for v in (fieldset.attrs.get("data-answer") or "").split(",") if v.strip()}
    if not key or not key <= set(values):
        return None
    lengths = []
    for inp in inputs:
        label = _label_of(inp)
        lengths.append(len(_text(label)) if label is not None else 0)
    longest = max(lengths)
    tied = [i for i, n in enumerate(lengths) if n == longest]
    right = [i for i, v in enumerate(values) if v in key]
    return {
        "kind": kinds.pop(),
        "options": len(values),
        "right": right,
        # Доля ничьей: если самых длинных вариантов два и верен один, подсказка — наполовину.
        "longest_right": sum(1 for i in tied if i in right) / len(tied),
        "chance": len(right) / len(values),
    }


class ChapterStats:
    def __init__(self, name):
        self.name = name
        self.radio = 0
        self.longest = 0.0
        self.chance = 0.0
        self.positions = {}
        self.expected_positions = {}
        self.multi_counts = {}
        self.multi = 0
        self.multi_longest = 0.0
        self.multi_chance = 0.0

    def add(self, facts):
        if facts["kind"] == "radio":
            self.radio += 1
            self.longest += facts["longest_right"]
            self.chance += facts["chance"]
            pos = facts["right"][0]
            self.positions[pos] = self.positions.get(pos, 0) + 1
            for i in range(facts["options"]):
                self.expected_positions[i] = self.expected_positions.get(i, 0.0) + 1.0 / facts["options"]
        else:
            self.multi += 1
            key = (len(facts["right"]), facts["options"])
            self.multi_counts[key] = self.multi_counts.get(key, 0) + 1
            self.multi_longest += facts["longest_right"]
            self.multi_chance += facts["chance"]

    def merge(self, other):
        self.radio += other.radio
        self.longest += other.longest
        self.chance += other.chance
        self.multi += other.multi
        self.multi_longest += other.multi_longest
        self.multi_chance += other.multi_chance
        for src, dst in ((other.positions, self.positions), (other.expected_positions, self.expected_positions),
                         (other.multi_counts, self.multi_counts)):
            for k, v in src.items():
                dst[k] = dst.get(k, 0) + v

    def line(self):
        letters = "".join("%s%d " % ("abcdefgh"[i], self.positions.get(i, 0)) for i in sorted(self.expected_positions))
        multi = ", ".join("%d из %d: %d" % (k[0], k[1], n) for k, n in sorted(self.multi_counts.items()))
        return ("%-10s вопросов с одним ответом %2d, верный — самый длинный в %4.1f (случайно %4.1f); "
                "позиции ключей: %s; с флажками %d (%s), самый длинный вариант верен в %.1f (случайно %.1f)"
                % (self.name, self.radio, self.longest, self.chance, letters.strip(), self.multi, multi or "—",
                   self.multi_longest, self.multi_chance))


def check_quizzes(quizzes, error, report=None):
    """quizzes — список (путь, название главы, корень страницы); error(путь, текст) — сообщить об ошибке;
    report(строка) — если задан, получает сводку по главам и по курсу."""
    total = ChapterStats("всего")
    # Главы по номеру, а не по алфавиту: «Глава 10» после «Главы 9».
    quizzes = sorted(quizzes, key=lambda q: [int(x) if x.isdigit() else x for x in re.split(r"(\d+)", q[1])])
    for path, name, root in quizzes:
        stats = ChapterStats(name)
        for form in root.find_all("form", "quiz"):
            for fs in form.find_all("fieldset", "question"):
                facts = question_facts(fs)
                if facts is not None:
                    stats.add(facts)
        if report:
            report(stats.line())
        if stats.longest > stats.chance + CHAPTER_EXTRA_LONGEST:
            error(path, "верный вариант — самый длинный в %.1f вопросах из %d, случайно было бы %.1f: "
                        "подсказка длиной, уравняйте варианты" % (stats.longest, stats.radio, stats.chance))
        if stats.radio >= 4:
            for pos, n in sorted(stats.positions.items()):
                if n > CHAPTER_POSITION_SHARE * stats.radio:
                    error(path, "верный ответ в позиции «%s» в %d вопросах из %d: разбросайте ключи по позициям"
                                % ("abcdefgh"[pos], n, stats.radio))
        total.merge(stats)
    if report:
        report(total.line())
    where = quizzes[0][0] if quizzes else ""
    if total.radio:
        rate, chance = total.longest / total.radio, total.chance / total.radio
        if abs(rate - chance) > COURSE_LONGEST_SLACK:
            error(where, "по всем самотестам верный вариант — самый длинный в %.0f %% вопросов, а случайно "
                         "было бы %.0f %%: и чаще, и реже — подсказка" % (100 * rate, 100 * chance))
        low, high = COURSE_POSITION_BAND
        for pos, want in sorted(total.expected_positions.items()):
            got = total.positions.get(pos, 0)
            if want >= 4 and not low * want <= got <= high * want:
                error(where, "по всем самотестам верный ответ в позиции «%s» в %d вопросах, ожидается около %.0f"
                             % ("abcdefgh"[pos], got, want))
    if total.multi:
        right_counts = {}
        for (k, n), count in total.multi_counts.items():
            kind = "one" if k == 1 else ("all" if k == n else k)
            right_counts[kind] = right_counts.get(kind, 0) + count
        if total.multi >= 4:
            if "one" not in right_counts:
                error(where, "среди вопросов с флажками нет ни одного с единственным верным вариантом")
            if "all" not in right_counts:
                error(where, "среди вопросов с флажками нет ни одного, где верны все варианты")
        top = max(right_counts.values())
        if total.multi >= 4 and top > COURSE_MULTI_SAME_COUNT * total.multi:
            error(where, "у %d из %d вопросов с флажками одинаковое число верных вариантов: число верных угадывается"
                         % (top, total.multi))
        if abs(total.multi_longest - total.multi_chance) > CHECKBOX_LONGEST_SLACK * total.multi:
            error(where, "в вопросах с флажками самый длинный вариант верен в %.1f из %d, случайно было бы %.1f: "
                         "и чаще, и реже — подсказка" % (total.multi_longest, total.multi, total.multi_chance))


def check_answers(root, error):
    """Ответы к вопросам для размышления (и к контрольным вопросам лабораторной) одной страницы:
    вопрос без ответа и неверная разметка ответа — ошибки. Ученик, который занимается один,
    должен иметь возможность себя проверить, поэтому пропусков не бывает."""
    items = []
    for section in root.find_all("section", "think"):
        for ol in section.find_all("ol"):
            items.extend(c for c in ol.children if c.tag == "li")
    if not items:
        return
    missing = []
    for i, li in enumerate(items, 1):
        answers = [d for d in li.find_all("details") if d.has_class("answer")]
        others = [d for d in li.find_all("details") if not d.has_class("answer")]
        if others:
            error("вопрос для размышления %d: у <details> ответа нужен class=\"answer\"" % i)
        if not answers:
            missing.append(i)
            continue
        if len(answers) > 1:
            error("вопрос для размышления %d: ответов %d, нужен один" % (i, len(answers)))
        details = answers[0]
        if details.parent is not li:
            error("вопрос для размышления %d: <details class=\"answer\"> должен стоять прямо в <li>" % i)
        summaries = [c for c in details.children if c.tag == "summary"]
        if len(summaries) != 1 or _text(summaries[0]) != SUMMARY or details.children[0] is not summaries[0]:
            error("вопрос для размышления %d: первым в ответе должен быть <summary>%s</summary>" % (i, SUMMARY))
        body = [c for c in details.children if c.tag != "summary"]
        if not body or not any(_text(c) for c in body):
            error("вопрос для размышления %d: ответ пуст — нужен <p> с текстом ответа" % i)
        if "open" in details.attrs:
            error("вопрос для размышления %d: ответ не должен быть раскрыт заранее (атрибут open)" % i)
    if missing:
        error("нет ответа у вопросов для размышления %s: добавьте в <li> <details class=\"answer\">"
              "<summary>%s</summary><p>…</p></details>" % (", ".join(map(str, missing)), SUMMARY))
