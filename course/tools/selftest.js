/* Проверки для course.js. Открывается страница selftest.html; итог пишется в #status
   («ПРОЙДЕНО: N проверок» или «ОШИБКИ: …»), подробности — в #log. Проверки идут после
   загрузки всей страницы: видимость пояснений зависит от course.css, а на медленной машине
   стиль может прийти позже, чем отработают отложенные скрипты. */
window.addEventListener('load', function () {
  'use strict';

  var checks = 0;
  var failures = [];
  var group = '';

  function expect(condition, what) {
    checks += 1;
    if (!condition) failures.push(group + ': ' + what);
  }

  function form() { return document.getElementById('quiz'); }
  function questions() { return Array.from(form().querySelectorAll('fieldset.question')); }
  function question(i) { return questions()[i]; }
  function shown(el) { return !!el && !el.hidden && getComputedStyle(el).display !== 'none'; }
  function button(cls) { return form().querySelector('.quiz-controls button.' + cls); }

  function choose(i, values) {
    Array.from(question(i).querySelectorAll('input')).forEach(function (input) {
      input.checked = values.indexOf(input.value) >= 0;
    });
  }

  function clearAll() {
    window.CourseQuiz.reset(form());
  }

  /* ---------- 1. Оценка отдельных ответов ---------- */
  group = 'оценка одного вопроса';
  var single = [
    { q: 0, chosen: ['b'], right: true, name: 'верный переключатель' },
    { q: 0, chosen: ['a'], right: false, name: 'неверный переключатель' },
    { q: 0, chosen: [], right: false, empty: true, name: 'переключатель без ответа' },
    { q: 2, chosen: ['a', 'c'], right: true, name: 'точный набор флажков' },
    { q: 2, chosen: ['c', 'a'], right: true, name: 'тот же набор в другом порядке' },
    { q: 2, chosen: ['a'], right: false, name: 'только часть верных флажков' },
    { q: 2, chosen: ['a', 'b', 'c'], right: false, name: 'верные флажки и лишний' },
    { q: 2, chosen: ['b', 'd'], right: false, name: 'только неверные флажки' },
    { q: 2, chosen: [], right: false, empty: true, name: 'флажки без ответа' },
    { q: 3, chosen: ['b', 'd'], right: true, name: 'другой вопрос с флажками' },
    { q: 4, chosen: ['a', 'b'], right: true, name: 'пробелы в data-answer не мешают' },
    { q: 4, chosen: ['b'], right: false, name: 'пробелы в data-answer, неполный ответ' }
  ];
  single.forEach(function (c) {
    clearAll();
    choose(c.q, c.chosen);
    var r = window.CourseQuiz.grade(form());
    expect(r.total === questions().length, c.name + ' — total равен числу вопросов');
    expect((r.wrong.indexOf(c.q) < 0) === c.right, c.name + ' — вопрос ' + (c.q + 1) + (c.right ? ' засчитан' : ' не засчитан'));
    expect((r.unanswered.indexOf(c.q) >= 0) === !!c.empty, c.name + ' — признак «нет ответа»');
    expect(r.right + r.wrong.length === r.total, c.name + ' — верные и неверные в сумме дают total');
  });

  /* ---------- 2. Проверка всей формы кнопкой ---------- */
  group = 'кнопка «Проверить»';
  var scenario = [
    { chosen: ['b'], right: true },
    { chosen: [], right: false, empty: true },
    { chosen: ['a'], right: false },
    { chosen: ['b', 'd'], right: true },
    { chosen: ['a', 'b'], right: true }
  ];
  clearAll();
  scenario.forEach(function (s, i) { choose(i, s.chosen); });
  var expectedRight = scenario.filter(function (s) { return s.right; }).length;
  button('check').click();
  var result = form().querySelector('.result');
  expect(shown(result), 'строка результата показана');
  expect(result && result.textContent === 'Правильных ответов: ' + expectedRight + ' из ' + scenario.length,
    'текст результата «Правильных ответов: N из M», получено: ' + (result && result.textContent));
  expect(form().classList.contains('checked'), 'форма помечена как проверенная');
  scenario.forEach(function (s, i) {
    var fs = question(i);
    var verdict = fs.querySelector('.verdict');
    var want = s.empty ? 'Нет ответа' : (s.right ? 'Верно' : 'Неверно');
    expect(fs.classList.contains(s.right ? 'right' : 'wrong'), 'вопрос ' + (i + 1) + ' отмечен как ' + (s.right ? 'верный' : 'неверный'));
    expect(!fs.classList.contains(s.right ? 'wrong' : 'right'), 'вопрос ' + (i + 1) + ' не отмечен противоположно');
    expect(verdict && verdict.textContent === want, 'вопрос ' + (i + 1) + ' — надпись «' + want + '»');
    expect(fs.querySelectorAll('.verdict').length === 1, 'вопрос ' + (i + 1) + ' — одна надпись');
    expect(shown(fs.querySelector('.explain')), 'вопрос ' + (i + 1) + ' — пояснение показано');
    var key = window.CourseQuiz.parseAnswer(fs.getAttribute('data-answer'));
    Array.from(fs.querySelectorAll('input')).forEach(function (input) {
      var label = input.closest('label');
      expect(input.disabled, 'вопрос ' + (i + 1) + ' — варианты закрыты после проверки');
      expect(label.classList.contains('correct') === (key.indexOf(input.value) >= 0),
        'вопрос ' + (i + 1) + ', вариант ' + input.value + ' — отметка верного варианта');
      expect(label.classList.contains('mistaken') === (input.checked && key.indexOf(input.value) < 0),
        'вопрос ' + (i + 1) + ', вариант ' + input.value + ' — отметка ошибочного выбора');
      expect(label.classList.contains('chosen') === input.checked,
        'вопрос ' + (i + 1) + ', вариант ' + input.value + ' — отметка выбранного варианта');
    });
  });
  expect(!shown(button('check')), 'кнопка «Проверить» спрятана');
  expect(shown(button('again')) && button('again').textContent === 'Пройти ещё раз', 'кнопка «Пройти ещё раз» показана');
  // Повторная проверка не удваивает надписи.
  window.CourseQuiz.check(form());
  expect(form().querySelectorAll('.verdict').length === scenario.length, 'повторная проверка не добавляет лишних надписей');

  /* ---------- 3. «Пройти ещё раз» ---------- */
  group = 'кнопка «Пройти ещё раз»';
  button('again').click();
  expect(form().querySelectorAll('input:checked').length === 0, 'все ответы сняты');
  expect(form().querySelectorAll('input:disabled').length === 0, 'все варианты снова доступны');
  expect(form().querySelectorAll('.verdict').length === 0, 'надписи «Верно/Неверно» убраны');
  expect(form().querySelectorAll('fieldset.right, fieldset.wrong').length === 0, 'отметки вопросов убраны');
  expect(form().querySelectorAll('label.correct, label.mistaken, label.chosen').length === 0, 'отметки вариантов убраны');
  expect(questions().every(function (fs) { return !shown(fs.querySelector('.explain')); }), 'пояснения снова скрыты');
  expect(!form().classList.contains('checked'), 'форма снова не проверена');
  expect(!shown(form().querySelector('.result')), 'строка результата скрыта');
  expect(shown(button('check')) && !shown(button('again')), 'кнопки вернулись в начальное состояние');
  var empty = window.CourseQuiz.grade(form());
  expect(empty.right === 0 && empty.unanswered.length === empty.total, 'после сброса ни один вопрос не отвечен');

  /* ---------- 4. Вспомогательные функции ---------- */
  group = 'parseAnswer и sameSet';
  var parsed = window.CourseQuiz.parseAnswer(' a, c ,,');
  expect(parsed.length === 2 && parsed[0] === 'a' && parsed[1] === 'c', 'разбор « a, c ,,»');
  expect(window.CourseQuiz.parseAnswer('').length === 0, 'пустой ключ');
  expect(window.CourseQuiz.sameSet(['a', 'c'], ['c', 'a']), 'порядок не важен');
  expect(!window.CourseQuiz.sameSet(['a'], ['a', 'c']), 'подмножество не равно множеству');
  expect(!window.CourseQuiz.sameSet(['a', 'b'], ['a', 'c']), 'разные наборы одной длины');

  /* ---------- 5. Фильтр словаря ---------- */
  group = 'фильтр словаря';
  var input = document.getElementById('filter');
  var entries = Array.from(document.querySelectorAll('dl.terms > div'));
  function type(text) {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }
  function visibleTerms() {
    return entries.filter(shown).map(function (e) { return e.querySelector('dt').textContent; });
  }
  function nothing() { return document.querySelector('.nothing'); }
  function sectionShown(id) { return shown(document.getElementById(id)); }

  expect(window.CourseGlossary.normalize('  ЁмКость   Листа ') === 'емкость листа', 'normalize: регистр, ё, пробелы');
  expect(window.CourseGlossary.matches('Ёмкость листа', 'ЕМК'), 'matches: «ЕМК» находит «Ёмкость»');
  expect(window.CourseGlossary.matches('Ячейка', ''), 'matches: пустой запрос подходит ко всему');

  expect(nothing() && !shown(nothing()), 'строка «Ничего не найдено» есть и скрыта в начале');
  type('ЕМК');
  expect(visibleTerms().join('|') === 'Ёмкость листа', '«ЕМК» оставляет только «Ёмкость листа»: ' + visibleTerms().join('|'));
  expect(!sectionShown('letter-a') && sectionShown('letter-ye') && !sectionShown('letter-ya'), 'буквы без найденных терминов скрыты');
  type('ёмк');
  expect(visibleTerms().join('|') === 'Ёмкость листа', '«ёмк» тоже находит «Ёмкость листа»');
  type('  ССЫЛ ');
  expect(visibleTerms().join('|') === 'Абсолютная ссылка', 'регистр и пробелы по краям не мешают');
  type('пересечение');
  expect(visibleTerms().length === 0, 'поиск идёт по термину, а не по определению');
  expect(shown(nothing()) && nothing().textContent === 'Ничего не найдено', 'при пустом результате показано «Ничего не найдено»');
  expect(!sectionShown('letter-a') && !sectionShown('letter-ye') && !sectionShown('letter-ya'), 'при пустом результате скрыты все буквы');
  type('');
  expect(visibleTerms().length === entries.length, 'пустой запрос возвращает все термины');
  expect(!shown(nothing()), '«Ничего не найдено» снова скрыто');
  expect(window.CourseGlossary.filter('авто') === 1, 'filter() возвращает число найденных терминов');
  type('');

  /* ---------- 6. Ничего не хранится ---------- */
  group = 'хранение';
  expect(document.cookie === '', 'cookie не создаются');
  var storageUsed = false;
  try { storageUsed = window.localStorage && window.localStorage.length > 0; } catch (e) { storageUsed = false; }
  expect(!storageUsed, 'localStorage пуст');

  /* ---------- Итог ---------- */
  var status = document.getElementById('status');
  var log = document.getElementById('log');
  if (failures.length === 0) {
    status.textContent = 'ПРОЙДЕНО: ' + checks + ' проверок';
  } else {
    status.textContent = 'ОШИБКИ: ' + failures.length + ' из ' + checks;
    log.textContent = failures.join('\n');
  }
});
