/* Электронный курс «MS Excel»: общий сценарий всех страниц.
   1) Проверка самотестов: <form class="quiz"> с вопросами <fieldset class="question" data-answer="…">.
   2) Фильтр словаря: <input type="search" id="filter"> над списком <dl class="terms">.
   Ничего не сохраняет и никуда не отправляет. Разметка описана в README.md. */
(function () {
  'use strict';

  /* ================= Самопроверка ================= */

  // "a, c" -> ["a", "c"]; пустые элементы отбрасываются.
  function parseAnswer(text) {
    return String(text || '')
      .split(',')
      .map(function (s) { return s.trim(); })
      .filter(function (s) { return s.length > 0; });
  }

  // Совпадают ли два набора значений (порядок и повторы не важны).
  function sameSet(a, b) {
    var left = Array.from(new Set(a)).sort();
    var right = Array.from(new Set(b)).sort();
    if (left.length !== right.length) return false;
    for (var i = 0; i < left.length; i++) {
      if (left[i] !== right[i]) return false;
    }
    return true;
  }

  function questionsOf(form) {
    return Array.from(form.querySelectorAll('fieldset.question'));
  }

  function optionsOf(fieldset) {
    return Array.from(fieldset.querySelectorAll('input[type="radio"], input[type="checkbox"]'));
  }

  function chosenOf(fieldset) {
    return optionsOf(fieldset)
      .filter(function (input) { return input.checked; })
      .map(function (input) { return input.value; });
  }

  // Чистая оценка, без изменения страницы.
  // Возвращает { right, total, wrong: [номера с 0], unanswered: [номера с 0] }.
  function grade(form) {
    var result = { right: 0, total: 0, wrong: [], unanswered: [] };
    questionsOf(form).forEach(function (fieldset, index) {
      var chosen = chosenOf(fieldset);
      var answer = parseAnswer(fieldset.getAttribute('data-answer'));
      result.total += 1;
      if (chosen.length === 0) {
        result.unanswered.push(index);
        result.wrong.push(index);
      } else if (answer.length > 0 && sameSet(chosen, answer)) {
        result.right += 1;
      } else {
        result.wrong.push(index);
      }
    });
    return result;
  }

  function controlsOf(form) {
    var box = form.querySelector('.quiz-controls');
    if (!box) {
      box = document.createElement('div');
      box.className = 'quiz-controls';
      form.appendChild(box);
    }
    var checkButton = box.querySelector('button.check');
    if (!checkButton) {
      checkButton = document.createElement('button');
      checkButton.className = 'check';
      checkButton.textContent = 'Проверить';
      box.appendChild(checkButton);
    }
    checkButton.type = 'button';
    var againButton = box.querySelector('button.again');
    if (!againButton) {
      againButton = document.createElement('button');
      againButton.className = 'again';
      againButton.textContent = 'Пройти ещё раз';
      againButton.hidden = true;
      box.appendChild(againButton);
    }
    againButton.type = 'button';
    var result = form.querySelector('.result');
    if (!result) {
      result = document.createElement('p');
      result.className = 'result';
      result.setAttribute('role', 'status');
      result.hidden = true;
      box.insertBefore(result, box.firstChild);
    }
    return { box: box, check: checkButton, again: againButton, result: result };
  }

  function removeVerdicts(form) {
    Array.from(form.querySelectorAll('.verdict')).forEach(function (p) {
      p.parentNode.removeChild(p);
    });
  }

  // Проверить форму и показать итог на странице. Возвращает то же, что grade().
  function check(form) {
    var outcome = grade(form);
    var controls = controlsOf(form);
    removeVerdicts(form);
    questionsOf(form).forEach(function (fieldset, index) {
      var answer = parseAnswer(fieldset.getAttribute('data-answer'));
      var isWrong = outcome.wrong.indexOf(index) >= 0;
      var isEmpty = outcome.unanswered.indexOf(index) >= 0;
      fieldset.classList.toggle('right', !isWrong);
      fieldset.classList.toggle('wrong', isWrong);
      optionsOf(fieldset).forEach(function (input) {
        var label = input.closest('label');
        if (label) {
          var shouldBe = answer.indexOf(input.value) >= 0;
          label.classList.toggle('correct', shouldBe);
          label.classList.toggle('mistaken', input.checked && !shouldBe);
          label.classList.toggle('chosen', input.checked);
        }
        input.disabled = true;
      });
      var verdict = document.createElement('p');
      verdict.className = 'verdict';
      verdict.textContent = isEmpty ? 'Нет ответа' : (isWrong ? 'Неверно' : 'Верно');
      var explain = fieldset.querySelector('.explain');
      fieldset.insertBefore(verdict, explain || null);
    });
    form.classList.add('checked');
    controls.result.textContent = 'Правильных ответов: ' + outcome.right + ' из ' + outcome.total;
    controls.result.hidden = false;
    controls.check.hidden = true;
    controls.again.hidden = false;
    return outcome;
  }

  // Вернуть форму в исходное состояние.
  function reset(form) {
    var controls = controlsOf(form);
    form.reset();
    removeVerdicts(form);
    questionsOf(form).forEach(function (fieldset) {
      fieldset.classList.remove('right', 'wrong');
      optionsOf(fieldset).forEach(function (input) {
        input.checked = false;
        input.disabled = false;
        var label = input.closest('label');
        if (label) label.classList.remove('correct', 'mistaken', 'chosen');
      });
    });
    form.classList.remove('checked');
    controls.result.textContent = '';
    controls.result.hidden = true;
    controls.again.hidden = true;
    controls.check.hidden = false;
  }

  function setUpQuiz(form) {
    var controls = controlsOf(form);
    form.addEventListener('submit', function (event) { event.preventDefault(); });
    controls.check.addEventListener('click', function () {
      check(form);
      controls.result.scrollIntoView({ block: 'nearest' });
    });
    controls.again.addEventListener('click', function () {
      reset(form);
      form.scrollIntoView({ block: 'start' });
    });
  }

  /* ================= Словарь ================= */

  // Строчные буквы, «ё» как «е», лишние пробелы убраны.
  function normalize(text) {
    return String(text || '')
      .toLowerCase()
      .replace(/ё/g, 'е')
      .replace(/\s+/g, ' ')
      .trim();
  }

  function termMatches(termText, query) {
    var q = normalize(query);
    return q === '' || normalize(termText).indexOf(q) >= 0;
  }

  function entriesOf(root) {
    // Статья словаря — <div> с <dt> и <dd> внутри <dl class="terms">.
    return Array.from(root.querySelectorAll('dl.terms > div'));
  }

  function nothingLine(root, input) {
    var line = root.querySelector('.nothing');
    if (!line) {
      line = document.createElement('p');
      line.className = 'nothing';
      line.textContent = 'Ничего не найдено';
      line.hidden = true;
      var box = input.closest('.filterbox') || input;
      box.parentNode.insertBefore(line, box.nextSibling);
    }
    return line;
  }

  // Показать только статьи, чей термин содержит query. Возвращает число показанных статей.
  function filter(query, root) {
    root = root || document;
    var shown = 0;
    entriesOf(root).forEach(function (entry) {
      var dt = entry.querySelector('dt');
      var ok = termMatches(dt ? dt.textContent : entry.textContent, query);
      entry.hidden = !ok;
      if (ok) shown += 1;
    });
    // Буква без видимых статей прячется вместе с заголовком.
    Array.from(root.querySelectorAll('section.letter')).forEach(function (section) {
      var visible = entriesOf(section).some(function (entry) { return !entry.hidden; });
      section.hidden = !visible;
    });
    var input = root.querySelector('#filter');
    if (input) nothingLine(root, input).hidden = shown > 0;
    return shown;
  }

  function setUpGlossary(input) {
    nothingLine(document, input);
    var run = function () { filter(input.value, document); };
    input.addEventListener('input', run);
    input.addEventListener('search', run);
    if (input.value) run();
  }

  /* ================= Запуск ================= */

  window.CourseQuiz = {
    grade: grade,
    check: check,
    reset: reset,
    parseAnswer: parseAnswer,
    sameSet: sameSet
  };
  window.CourseGlossary = {
    filter: filter,
    normalize: normalize,
    matches: termMatches
  };

  function start() {
    Array.from(document.querySelectorAll('form.quiz')).forEach(setUpQuiz);
    var input = document.getElementById('filter');
    if (input) setUpGlossary(input);
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
