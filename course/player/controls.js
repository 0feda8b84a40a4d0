/* Проигрыватель демонстраций: кнопки, полоса хода, список шагов, клавиши, адрес #step и
   window.CoursePlayer для проверок; запуск на странице. */
(function (CourseDemo) {
  'use strict';

  var a1 = CourseDemo.a1, applyStep = CourseDemo.applyStep, Calc = CourseDemo.Calc,
      clamp = CourseDemo.clamp, clone = CourseDemo.clone, cur = CourseDemo.cur,
      displayOf = CourseDemo.displayOf, esc = CourseDemo.esc,
      initialState = CourseDemo.initialState, isErr = CourseDemo.isErr,
      parseA1 = CourseDemo.parseA1, problems = CourseDemo.problems, Run = CourseDemo.Run,
      View = CourseDemo.View, W = CourseDemo.W, H = CourseDemo.H;

  var SVG_BTN = {
    restart: '<path d="M5 4h2.5v16H5zM19 4v16L8.5 12z"/>',
    back: '<path d="M17 4v16L6 12z"/>',
    play: '<path d="M7 4v16l13-8z"/>',
    pause: '<path d="M6 4h4.5v16H6zM13.5 4H18v16h-4.5z"/>',
    fwd: '<path d="M7 4v16l11-8z"/>'
  };
  function btn(cls, label, shape) {
    return '<button type="button" class="demo-btn demo-' + cls + '" aria-label="' + label + '" title="' + label + '"><svg width="22" height="22" viewBox="0 0 24 24" aria-hidden="true">' + SVG_BTN[shape] + '</svg></button>';
  }

  function Player(root, demo) {
    var self = this;
    this.demo = demo;
    this.steps = demo.steps || [];
    this.total = this.steps.length;
    this.cache = [];
    this.index = 0;
    this.playing = false;
    this.timer = null;
    this.anim = null;
    root.innerHTML =
      '<div class="demo-screen" aria-hidden="true"></div>' +
      '<p class="demo-caption" aria-live="polite"></p>' +
      '<div class="demo-bar">' + btn('restart', 'Сначала', 'restart') + btn('back', 'Шаг назад', 'back') + btn('play', 'Воспроизвести', 'play') + btn('fwd', 'Шаг вперёд', 'fwd') +
      '<div class="demo-track" role="slider" tabindex="0" aria-label="Ход демонстрации" aria-valuemin="1" aria-valuemax="' + this.total + '"><div class="demo-fill"></div><div class="demo-ticks"></div></div>' +
      '<span class="demo-count"></span></div>' +
      '<details class="demo-steps"><summary>Все шаги демонстрации</summary><ol></ol></details>';
    this.root = root;
    this.captionEl = root.querySelector('.demo-caption');
    this.countEl = root.querySelector('.demo-count');
    this.fillEl = root.querySelector('.demo-fill');
    this.track = root.querySelector('.demo-track');
    this.playBtn = root.querySelector('.demo-play');
    var ticks = '';
    for (var i = 0; i < this.total; i++) ticks += '<i style="left:' + (this.total > 1 ? i / (this.total - 1) * 100 : 0) + '%"></i>';
    root.querySelector('.demo-ticks').innerHTML = ticks;
    root.querySelector('.demo-steps ol').innerHTML = this.steps.map(function (s, i) {
      return '<li><button type="button" data-i="' + i + '">' + esc(s.caption || '') + '</button></li>';
    }).join('');
    this.view = new View(root.querySelector('.demo-screen'), demo);
    root.querySelector('.demo-restart').addEventListener('click', function () { self.restart(); });
    root.querySelector('.demo-back').addEventListener('click', function () { self.prev(); });
    root.querySelector('.demo-fwd').addEventListener('click', function () { self.next(); });
    this.playBtn.addEventListener('click', function () { self.toggle(); });
    root.querySelector('.demo-steps ol').addEventListener('click', function (e) {
      var b = e.target.closest ? e.target.closest('button[data-i]') : null;
      if (b) self.step(+b.getAttribute('data-i'));
    });
    this.track.addEventListener('click', function (e) {
      var r = self.track.getBoundingClientRect();
      var f = clamp((e.clientX - r.left) / Math.max(1, r.width), 0, 1);
      self.step(Math.round(f * (self.total - 1)));
    });
    this.track.addEventListener('keydown', function (e) {
      if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') return;
      if (e.key === 'Home') { e.preventDefault(); self.restart(); }
      if (e.key === 'End') { e.preventDefault(); self.step(self.total - 1); }
    });
    var refit = function () { self.fit(); };
    window.addEventListener('resize', refit);
    if (document.fonts && document.fonts.ready) document.fonts.ready.then(refit);
    this.fit();
    this.show(0);
  }

  // Сцена, подпись и кнопки помещаются в окно без прокрутки: сцена сжимается и по ширине
  // страницы, и по высоте окна под заголовком страницы. Мельче MIN_SCALE надписи окна Excel
  // уже не прочесть — тогда страницу придётся прокрутить, но шире окна сцена не станет.
  var MIN_SCALE = 0.6, BOTTOM_GAP = 6;
  Player.prototype.fit = function () {
    var root = this.root, bar = root.querySelector('.demo-bar');
    root.style.width = '';
    var full = Math.min(W, root.clientWidth || W);
    var top = root.getBoundingClientRect().top + (window.pageYOffset || 0);
    var width = full, capH = 0;
    // Подпись выше всего у самого длинного шага, и её высота зависит от ширины: два прохода хватает.
    for (var pass = 0; pass < 3; pass++) {
      capH = this.tallestCaption(width);
      var room = (window.innerHeight || H) - top - capH - bar.offsetHeight - BOTTOM_GAP - 2;
      var k = Math.min(full / W, Math.max(MIN_SCALE, room / H));
      width = Math.floor(k * W);
    }
    root.style.width = width + 'px';
    this.captionEl.style.minHeight = capH + 'px';
    this.view.fit(width - 2);
  };
  // Высота подписи самого длинного шага при данной ширине проигрывателя.
  Player.prototype.tallestCaption = function (width) {
    var probe = this.captionEl.cloneNode(false), tallest = 0;
    probe.removeAttribute('aria-live');
    probe.style.cssText = 'position:absolute;visibility:hidden;left:0;top:0;min-height:0;width:' + width + 'px';
    this.root.appendChild(probe);
    for (var i = 0; i < this.total; i++) {
      probe.textContent = this.steps[i].caption || '';
      tallest = Math.max(tallest, probe.offsetHeight);
    }
    this.root.removeChild(probe);
    return Math.ceil(tallest);
  };

  Player.prototype.stateAt = function (i) {
    if (this.cache[i]) return this.cache[i];
    var st = i === 0 ? initialState(this.demo) : clone(this.stateAt(i - 1));
    applyStep(st, this.steps[i], new Run(this.demo, false, this.view), this.demo);
    this.cache[i] = st;
    return st;
  };
  Player.prototype.stopAnim = function () {
    if (this.anim) { clearTimeout(this.anim); this.anim = null; }
    if (this.timer) { clearTimeout(this.timer); this.timer = null; }
  };
  Player.prototype.updateUI = function () {
    var s = this.steps[this.index] || {};
    this.captionEl.textContent = s.caption || '';
    this.countEl.textContent = 'Шаг ' + (this.index + 1) + ' из ' + this.total;
    this.fillEl.style.width = (this.total > 1 ? this.index / (this.total - 1) * 100 : 100) + '%';
    this.track.setAttribute('aria-valuenow', String(this.index + 1));
    this.track.setAttribute('aria-valuetext', 'Шаг ' + (this.index + 1) + ' из ' + this.total);
    this.playBtn.innerHTML = '<svg width="22" height="22" viewBox="0 0 24 24" aria-hidden="true">' + SVG_BTN[this.playing ? 'pause' : 'play'] + '</svg>';
    this.playBtn.setAttribute('aria-label', this.playing ? 'Пауза' : 'Воспроизвести');
    this.playBtn.title = this.playing ? 'Пауза' : 'Воспроизвести';
    var items = this.root.querySelectorAll('.demo-steps li');
    for (var i = 0; i < items.length; i++) items[i].classList.toggle('on', i === this.index);
  };
  // Показать шаг сразу, без анимации: состояние собирается от начала до шага i.
  Player.prototype.show = function (i) {
    this.stopAnim();
    this.index = clamp(i | 0, 0, Math.max(0, this.total - 1));
    if (this.total) this.view.render(this.stateAt(this.index), 0);
    this.updateUI();
  };
  Player.prototype.animateTo = function (i) {
    var self = this;
    this.stopAnim();
    var run = new Run(this.demo, true, this.view);
    var st = clone(this.stateAt(i - 1));
    applyStep(st, this.steps[i], run, this.demo);
    var frames = run.frames.concat([{ st: this.stateAt(i), ms: 380 }]);
    this.index = i;
    this.updateUI();
    var k = 0;
    var next = function () {
      if (k >= frames.length) { self.anim = null; self.afterStep(); return; }
      var f = frames[k++];
      self.view.render(f.st, f.ms);
      self.anim = setTimeout(next, f.ms);
    };
    next();
  };
  Player.prototype.hold = function (i) {
    var s = this.steps[i] || {};
    return clamp(1200 + (s.caption || '').length * 45, 2200, 7500) + (s.pause || 0);
  };
  Player.prototype.afterStep = function () {
    var self = this;
    if (!this.playing) return;
    if (this.index >= this.total - 1) { this.playing = false; this.updateUI(); return; }
    this.timer = setTimeout(function () { self.timer = null; self.animateTo(self.index + 1); }, this.hold(this.index));
  };
  Player.prototype.play = function () {
    if (!this.total) return;
    if (this.index >= this.total - 1) this.show(0);
    this.playing = true;
    this.updateUI();
    if (!this.anim) { this.stopAnim(); this.afterStep(); }
  };
  Player.prototype.pause = function () {
    var wasAnimating = !!this.anim;
    this.playing = false;
    this.stopAnim();
    if (wasAnimating) this.show(this.index); else this.updateUI();
  };
  Player.prototype.toggle = function () { if (this.playing) this.pause(); else this.play(); };
  Player.prototype.step = function (n) { this.playing = false; this.show(n); return this.state(); };
  Player.prototype.next = function () {
    var animating = !!this.anim;
    this.playing = false;
    if (animating) { this.show(this.index); return; }
    if (this.index < this.total - 1) this.animateTo(this.index + 1); else this.updateUI();
  };
  Player.prototype.prev = function () { this.playing = false; this.show(this.index - 1); };
  Player.prototype.restart = function () { this.playing = false; this.show(0); };
  Player.prototype.state = function () {
    return { index: this.index, total: this.total, playing: this.playing, animating: !!this.anim, caption: (this.steps[this.index] || {}).caption || '' };
  };

  function stepFromHash(p) {
    var m = /(?:^|[#&])step=(\d+|last)/.exec(location.hash || '');
    if (!m) return null;
    return m[1] === 'last' ? p.total - 1 : +m[1] - 1;
  }

  function start() {
    var data = document.getElementById('demo');
    var root = document.querySelector('.demo');
    if (!data && !root) return;
    if (!root) { root = document.createElement('div'); root.className = 'demo'; data.parentNode.insertBefore(root, data); }
    var demo;
    try { demo = JSON.parse(data ? data.textContent : window.DEMO ? JSON.stringify(window.DEMO) : 'null'); } catch (e) { demo = null; }
    if (!demo || !Array.isArray(demo.steps)) {
      root.innerHTML = '<p class="demo-error">Демонстрация не загрузилась: в странице нет правильного списка шагов.</p>';
      return;
    }
    // Заголовок страницы с демонстрацией ниже обычного: окну Excel нужна вся высота окна.
    document.body.classList.add('demo-page');
    var p = new Player(root, demo);
    if (/(?:^|[#&])check\b/.test(location.hash || '')) {
      // Самопроверка: показать каждый шаг по очереди и записать замечания в атрибут data-check.
      problems.length = 0;
      for (var i = 0; i < p.total; i++) {
        var before = problems.length;
        p.show(i);
        for (var k = before; k < problems.length; k++) problems[k] = 'шаг ' + (i + 1) + ': ' + problems[k];
      }
      root.setAttribute('data-check', JSON.stringify({ total: p.total, problems: problems }));
      p.show(0);
    }
    var fromHash = stepFromHash(p);
    if (fromHash != null) p.show(fromHash);
    if (/(?:^|[#&])play\b/.test(location.hash || '')) p.play();
    window.addEventListener('hashchange', function () { var n = stepFromHash(p); if (n != null) p.step(n); });
    document.addEventListener('keydown', function (e) {
      var tag = (e.target && e.target.tagName) || '';
      if (/^(INPUT|TEXTAREA|SELECT)$/.test(tag) || e.altKey || e.ctrlKey || e.metaKey) return;
      if (e.key === ' ' || e.key === 'Spacebar') {
        if (/^(BUTTON|A|SUMMARY)$/.test(tag)) return;
        e.preventDefault();
        p.toggle();
      } else if (e.key === 'ArrowLeft') { e.preventDefault(); p.prev(); }
      else if (e.key === 'ArrowRight') { e.preventDefault(); p.next(); }
    });
    window.CoursePlayer = {
      step: function (n) { return p.step(n); },
      next: function () { p.next(); return p.state(); },
      prev: function () { p.prev(); return p.state(); },
      restart: function () { p.restart(); return p.state(); },
      play: function () { p.play(); return p.state(); },
      pause: function () { p.pause(); return p.state(); },
      state: function () { return p.state(); },
      problems: function () { return problems.slice(); },
      captions: function () { return p.steps.map(function (s) { return s.caption || ''; }); },
      // Для проверок: ячейка активного листа на шаге, который сейчас показан.
      cell: function (addr) {
        var st = p.stateAt(p.index), sh = cur(st), q = parseA1(addr);
        if (!q) return null;
        var c = sh.cells[a1(q.c, q.r)];
        var v = new Calc(st).value(st.si, q.c, q.r);
        return { value: isErr(v) ? v.e : v, text: displayOf(v, c && c.fmt).text, formula: c && c.f ? c.f : null };
      }
    };
  }

  // В Node (проверки без браузера) файлы только наполняют CourseDemo.
  if (typeof document === 'undefined') return;
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start); else start();
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
