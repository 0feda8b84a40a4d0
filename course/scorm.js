/* Электронный курс «MS Excel» в учебной платформе (пакет SCORM 1.2 или 2004).
   Сценарий страницы главы scorm.html, которую собирает course/tools/scorm.py: страница держит
   сеанс с платформой, а страницы главы показывает во вложенной рамке. Так переход между
   страницами главы не обрывает сеанс, а сами страницы курса остаются прежними.
   Если платформы нет (страница открыта сама по себе), сценарий только показывает страницы. */
(function () {
  'use strict';

  // Сколько родительских окон просматривать: столько же берёт образцовый поиск ADL.
  var kMaxParents = 500;
  // Длина cmi.suspend_data в SCORM 1.2 ограничена 4096 знаками.
  var kMaxSuspend = 4096;

  /* ================= Поиск API платформы ================= */

  function apiIn(win, name) {
    try {
      return win && win[name] ? win[name] : null;
    } catch (e) {
      // Окно чужого сайта: к нему не обратиться, и API в нём не наш.
      return null;
    }
  }

  // Вверх по родительским рамкам, как описано в стандарте.
  function searchParents(win, name) {
    var tries = 0;
    var api = apiIn(win, name);
    while (!api && win && win.parent && win.parent !== win && tries < kMaxParents) {
      tries += 1;
      win = win.parent;
      api = apiIn(win, name);
    }
    return api;
  }

  // Сначала своё окно и его родители, затем окно, открывшее наше, и его родители.
  function findApi(win, name) {
    var api = searchParents(win, name);
    if (!api) {
      var top = win;
      try {
        top = win.top || win;
      } catch (e) {
        top = win;
      }
      var opener = null;
      try {
        opener = top.opener || win.opener;
      } catch (e) {
        opener = null;
      }
      if (opener) api = searchParents(opener, name);
    }
    return api;
  }

  function truthy(result) {
    return result === true || result === 'true';
  }

  // Одни и те же действия над двумя версиями модели данных.
  function scorm12(api) {
    return {
      version: '1.2',
      init: function () { return truthy(api.LMSInitialize('')); },
      get: function (key) { return String(api.LMSGetValue(key) || ''); },
      set: function (key, value) { return truthy(api.LMSSetValue(key, String(value))); },
      commit: function () { return truthy(api.LMSCommit('')); },
      finish: function () { return truthy(api.LMSFinish('')); },
      location: 'cmi.core.lesson_location',
      entry: 'cmi.core.entry',
      raw: 'cmi.core.score.raw',
      min: 'cmi.core.score.min',
      max: 'cmi.core.score.max',
      exit: 'cmi.core.exit',
      sessionTime: 'cmi.core.session_time',
      // Пороги: в 1.2 — проценты, 0…100.
      threshold: function () {
        var text = String(api.LMSGetValue('cmi.student_data.mastery_score') || '');
        var value = parseFloat(text);
        return text !== '' && isFinite(value) ? value : NaN;
      },
      time: function (seconds) {
        // Сначала до сотых: 59,999 с — это 0000:01:00.00, а не 0000:00:60.00.
        seconds = Math.min(Math.round(seconds * 100) / 100, 9999 * 3600 + 3599.99);
        var h = Math.floor(seconds / 3600);
        var m = Math.floor((seconds % 3600) / 60);
        var s = (seconds % 60).toFixed(2);
        function two(n) { return (n < 10 ? '0' : '') + n; }
        return ('000' + h).slice(-4) + ':' + two(m) + ':' +
          (s.length < 5 ? '0' : '') + s;
      },
      status: function () { return String(api.LMSGetValue('cmi.core.lesson_status') || ''); },
      setProgress: function (state) {
        var current = this.status();
        var value;
        if (state.score !== null) value = state.score >= state.threshold ? 'passed' : 'failed';
        else if (state.completed) value = 'completed';
        else value = 'incomplete';
        // Сданная глава остаётся сданной, пройденная — пройденной.
        if (current === 'passed' && value !== 'passed') return;
        if (current === 'completed' && value === 'incomplete') return;
        if (current !== value) this.set('cmi.core.lesson_status', value);
      },
      isDone: function () {
        var current = this.status();
        return current === 'passed' || current === 'completed';
      },
      scoreExtra: function () {}
    };
  }

  function scorm2004(api) {
    return {
      version: '2004',
      init: function () { return truthy(api.Initialize('')); },
      get: function (key) { return String(api.GetValue(key) || ''); },
      set: function (key, value) { return truthy(api.SetValue(key, String(value))); },
      commit: function () { return truthy(api.Commit('')); },
      finish: function () { return truthy(api.Terminate('')); },
      location: 'cmi.location',
      entry: 'cmi.entry',
      raw: 'cmi.score.raw',
      min: 'cmi.score.min',
      max: 'cmi.score.max',
      exit: 'cmi.exit',
      sessionTime: 'cmi.session_time',
      // В 2004 порог — доля, −1…1; здесь он в процентах, как и оценка.
      threshold: function () {
        var text = String(api.GetValue('cmi.scaled_passing_score') || '');
        var value = parseFloat(text);
        return text !== '' && isFinite(value) ? value * 100 : NaN;
      },
      time: function (seconds) { return 'PT' + seconds.toFixed(2) + 'S'; },
      setProgress: function (state) {
        if (state.completed && this.get('cmi.completion_status') !== 'completed') {
          this.set('cmi.completion_status', 'completed');
        } else if (!state.completed && this.get('cmi.completion_status') !== 'completed') {
          this.set('cmi.completion_status', 'incomplete');
        }
        if (state.score !== null) {
          var success = state.score >= state.threshold ? 'passed' : 'failed';
          if (this.get('cmi.success_status') !== 'passed' || success === 'passed') {
            this.set('cmi.success_status', success);
          }
        }
      },
      isDone: function () { return this.get('cmi.completion_status') === 'completed'; },
      scoreExtra: function (score) { this.set('cmi.score.scaled', score / 100); }
    };
  }

  function connect(win, preferred) {
    var order = preferred === '2004' ? ['API_1484_11', 'API'] : ['API', 'API_1484_11'];
    for (var i = 0; i < order.length; i++) {
      var api = findApi(win, order[i]);
      if (api) return order[i] === 'API' ? scorm12(api) : scorm2004(api);
    }
    return null;
  }

  /* ================= Глава ================= */

  function words(text) {
    return String(text || '').split(/\s+/).filter(function (s) { return s.length > 0; });
  }

  // Список открытых страниц из cmi.suspend_data: берутся только страницы этой главы, так что
  // испорченные или чужие данные ничего не добавят.
  function openedFrom(text, pages) {
    var opened = [];
    String(text || '').split(',').forEach(function (name) {
      name = name.trim();
      if (pages.indexOf(name) >= 0 && opened.indexOf(name) < 0) opened.push(name);
    });
    return opened;
  }

  // Имя файла страницы в рамке, если это страница этой главы (та же папка, что у scorm.html).
  function pageName(frameWindow, pages) {
    var path;
    try {
      path = frameWindow.location.pathname;
    } catch (e) {
      return null;
    }
    var here = window.location.pathname.replace(/[^/]*$/, '');
    if (path.indexOf(here) !== 0) return null;
    var name = decodeURIComponent(path.slice(here.length));
    return pages.indexOf(name) >= 0 ? name : null;
  }

  function Chapter(root, frame, lms) {
    this.frame = frame;
    this.lms = lms;
    this.pages = words(root.getAttribute('data-pages'));
    this.sections = words(root.getAttribute('data-sections'));
    this.threshold = parseFloat(root.getAttribute('data-threshold'));
    this.opened = [];
    this.score = null;
    this.started = Date.now();
    this.finished = false;
  }

  Chapter.prototype.completed = function () {
    var opened = this.opened;
    return this.sections.every(function (name) { return opened.indexOf(name) >= 0; });
  };

  Chapter.prototype.save = function () {
    var lms = this.lms;
    lms.setProgress({
      completed: this.completed(),
      score: this.score,
      threshold: this.threshold
    });
    lms.set('cmi.suspend_data', this.opened.join(',').slice(0, kMaxSuspend));
    lms.commit();
  };

  // Начало сеанса: что уже открыто, где остановились, какой порог сдачи.
  Chapter.prototype.start = function () {
    var lms = this.lms;
    if (!lms.init()) {
      // Платформа сеанс не открыла: дальше к ней не обращаемся.
      this.finished = true;
      return this.pages[0];
    }
    var limit = lms.threshold();
    if (!isNaN(limit)) this.threshold = limit;
    if (isNaN(this.threshold)) this.threshold = 100;
    this.opened = openedFrom(lms.get('cmi.suspend_data'), this.pages);
    var raw = lms.get(lms.raw);
    var best = parseFloat(raw);
    if (raw !== '' && isFinite(best)) this.score = best;
    var location = lms.get(lms.location);
    this.save();
    return this.pages.indexOf(location) >= 0 ? location : this.pages[0];
  };

  Chapter.prototype.visit = function (name) {
    if (this.finished) return;
    if (this.opened.indexOf(name) < 0) this.opened.push(name);
    this.lms.set(this.lms.location, name);
    this.save();
  };

  // Итог самотеста в процентах; в платформе остаётся лучший итог этой попытки.
  Chapter.prototype.report = function (outcome) {
    if (this.finished || !outcome || !(outcome.total > 0)) return;
    var percent = Math.round((100 * outcome.right) / outcome.total);
    this.score = this.score === null ? percent : Math.max(this.score, percent);
    var lms = this.lms;
    lms.set(lms.min, 0);
    lms.set(lms.max, 100);
    lms.set(lms.raw, this.score);
    lms.scoreExtra(this.score);
    this.save();
  };

  Chapter.prototype.finish = function () {
    if (this.finished) return;
    var lms = this.lms;
    lms.set(lms.sessionTime, lms.time((Date.now() - this.started) / 1000));
    // Незаконченную главу платформа сохраняет, чтобы продолжить с того же места.
    lms.set(lms.exit, lms.isDone() ? (lms.version === '1.2' ? '' : 'normal') : 'suspend');
    lms.commit();
    lms.finish();
    this.finished = true;
  };

  // «Проверить» самотеста: обработчик course.js на кнопке уже проверил форму, здесь тот же
  // итог берётся у CourseQuiz.grade, который страницу не меняет.
  function watchQuiz(chapter, frameWindow) {
    var doc = frameWindow.document;
    doc.addEventListener('click', function (event) {
      var button = event.target && event.target.closest ? event.target.closest('button.check') : null;
      var form = button ? button.closest('form.quiz') : null;
      if (!form || !frameWindow.CourseQuiz) return;
      chapter.report(frameWindow.CourseQuiz.grade(form));
    });
  }

  // Ссылка на открытую страницу в строке главы выделена.
  function markCurrent(root, name) {
    Array.from(root.querySelectorAll('a')).forEach(function (a) {
      if (a.getAttribute('href') === name) a.setAttribute('aria-current', 'page');
      else a.removeAttribute('aria-current');
    });
  }

  function start() {
    var root = document.querySelector('[data-pages]');
    var frame = document.querySelector('iframe.sco-page');
    if (!root || !frame) return;
    var pages = words(root.getAttribute('data-pages'));
    var lms = connect(window, root.getAttribute('data-scorm'));
    window.CourseScorm = { version: lms ? lms.version : null, chapter: null };
    frame.addEventListener('load', function () {
      markCurrent(root, pageName(frame.contentWindow, pages));
    });
    if (!lms) {
      frame.src = pages[0];
      return;
    }
    var chapter = new Chapter(root, frame, lms);
    window.CourseScorm.chapter = chapter;
    frame.addEventListener('load', function () {
      var name = pageName(frame.contentWindow, chapter.pages);
      // Самотест другой главы, открытый по ссылке, в итог этой главы не идёт.
      if (!name) return;
      chapter.visit(name);
      watchQuiz(chapter, frame.contentWindow);
    });
    frame.src = chapter.start();
    var leave = function () { chapter.finish(); };
    window.addEventListener('pagehide', leave);
    window.addEventListener('beforeunload', leave);
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
