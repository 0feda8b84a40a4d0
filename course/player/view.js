/* Проигрыватель демонстраций: сцена в странице — масштаб, указатель и его цели, смена кадров. */
(function (CourseDemo) {
  'use strict';

  var clamp = CourseDemo.clamp, colIndex = CourseDemo.colIndex, cur = CourseDemo.cur,
      H = CourseDemo.H, HEAD_H = CourseDemo.HEAD_H, HEAD_W = CourseDemo.HEAD_W,
      mergeAt = CourseDemo.mergeAt, objRect = CourseDemo.objRect, parseA1 = CourseDemo.parseA1,
      parseRange = CourseDemo.parseRange, problem = CourseDemo.problem,
      renderApp = CourseDemo.renderApp, TOP = CourseDemo.TOP, W = CourseDemo.W;
  var BAR_H = 30;   // высота панели сообщений (.dm-msgbar)

  var POINTERS = {
    arrow: [0, 0, '<path d="M1 1v18l4.6-4.3 3.2 7 2.6-1.2-3.1-6.8H14z" fill="#fff" stroke="#000" stroke-width="1.2" stroke-linejoin="round"/>'],
    cell: [11, 11, '<path d="M8 1h6v7h7v6h-7v7H8v-7H1V8h7z" fill="#fff" stroke="#000" stroke-width="1.2"/>'],
    fill: [9, 9, '<path d="M9 1v16M1 9h16" stroke="#fff" stroke-width="4"/><path d="M9 1v16M1 9h16" stroke="#000" stroke-width="1.6"/>'],
    move: [0, 0, '<path d="M1 1v18l4.6-4.3 3.2 7 2.6-1.2-3.1-6.8H14z" fill="#fff" stroke="#000" stroke-width="1.2" stroke-linejoin="round"/><g transform="translate(13 13)"><path d="M8 0l3 3H9v4h4V5l3 3-3 3V9H9v4h2l-3 3-3-3h2V9H3v2L0 8l3-3v2h4V3H5z" fill="#000" stroke="#fff" stroke-width=".8"/></g>'],
    copy: [0, 0, '<path d="M1 1v18l4.6-4.3 3.2 7 2.6-1.2-3.1-6.8H14z" fill="#fff" stroke="#000" stroke-width="1.2" stroke-linejoin="round"/><rect x="14" y="15" width="10" height="10" fill="#fff" stroke="#000"/><path d="M19 17v6M16 20h6" stroke="#000" stroke-width="1.6"/>'],
    ew: [12, 9, '<path d="M11 1v16M13 1v16" stroke="#fff" stroke-width="3"/><path d="M11 1v16M13 1v16" stroke="#000" stroke-width="1.3"/><path d="M1 9l5-4v3h12V5l5 4-5 4v-3H6v3z" fill="#000" stroke="#fff" stroke-width=".8"/>'],
    ns: [9, 12, '<path d="M1 11h16M1 13h16" stroke="#fff" stroke-width="3"/><path d="M1 11h16M1 13h16" stroke="#000" stroke-width="1.3"/><path d="M9 1l4 5h-3v12h3l-4 5-4-5h3V6H5z" fill="#000" stroke="#fff" stroke-width=".8"/>'],
    text: [5, 10, '<path d="M2 1h6M2 19h6M5 1v18" stroke="#fff" stroke-width="3"/><path d="M2 1h6M2 19h6M5 1v18" stroke="#000" stroke-width="1.3"/>'],
    down: [6, 14, '<path d="M4 1h4v8h3l-5 6-5-6h3z" fill="#000" stroke="#fff" stroke-width=".9"/>'],
    right: [14, 6, '<path d="M1 4v4h8v3l6-5-6-5v3z" fill="#000" stroke="#fff" stroke-width=".9"/>'],
    sheet: [0, 0, '<path d="M1 1v18l4.6-4.3 3.2 7 2.6-1.2-3.1-6.8H14z" fill="#fff" stroke="#000" stroke-width="1.2" stroke-linejoin="round"/><path d="M12 17h11v8H12z" fill="#fff" stroke="#000"/><path d="M14 20h7M14 22.5h5" stroke="#777"/>']
  };
  function autoShape(t, view) {
    if (!t) return 'arrow';
    if (/^[A-Za-z]{1,3}\d+(:[A-Za-z]{1,3}\d+)?$/.test(t) || /^(ghost|tl:|br:|near:)/.test(t) && !/^ghost$/.test(t)) return 'cell';
    if (/^coledge:/.test(t)) return 'ew';
    if (/^rowedge:/.test(t)) return 'ns';
    if (t === 'fill' || t === 'ghost:fill') return 'fill';
    if (t === 'edge' || t === 'ghost') return 'move';
    if (/^col:/.test(t)) return 'down';
    if (/^row:/.test(t)) return 'right';
    if (t === 'fbar' || t === 'namebox') return 'text';
    var el = view.findEl(t);
    if (el && el.classList && el.classList.contains('dm-in') && !el.classList.contains('dm-cmb')) return 'text';
    return 'arrow';
  }

  // Сцена в странице.

  function View(screen, demo) {
    this.demo = demo;
    this.screen = screen;
    this.stage = document.createElement('div');
    this.stage.className = 'demo-stage';
    this.app = document.createElement('div');
    this.app.className = 'dm-app';
    this.ripple = document.createElement('div');
    this.ripple.className = 'dm-ripple';
    this.ptr = document.createElement('div');
    this.ptr.className = 'dm-ptr';
    this.ptrIcon = document.createElement('div');
    this.ptrIcon.className = 'dm-picon';
    this.badge = document.createElement('div');
    this.badge.className = 'dm-badge';
    this.ptr.appendChild(this.ptrIcon);
    this.ptr.appendChild(this.badge);
    this.stage.appendChild(this.app);
    this.stage.appendChild(this.ripple);
    this.stage.appendChild(this.ptr);
    screen.appendChild(this.stage);
    this.scale = 1;
    this.lastClick = -1;
    this.shape = null;
    this.point = { x: 640, y: 400 };
    this.fit();
  }
  // Масштаб задаёт проигрыватель (ширина сцены в пикселях страницы); без неё — по ширине рамки.
  View.prototype.fit = function (width) {
    var w = width || this.screen.clientWidth || W;
    this.scale = w / W;
    this.stage.style.transform = 'scale(' + this.scale + ')';
    this.screen.style.height = Math.round(H * this.scale) + 'px';
  };
  View.prototype.findEl = function (t) {
    var list = this.app.querySelectorAll('[data-t]'), hit = null;
    for (var i = 0; i < list.length; i++) if (list[i].getAttribute('data-t') === t) hit = list[i];
    // У кнопки-меню (не разделённой) стрелка — часть самой кнопки: drop:X — это btn:X.
    if (!hit && /^drop:/.test(t)) return this.findEl('btn:' + t.slice(5));
    return hit;
  };
  View.prototype.rectOf = function (el) {
    var r = el.getBoundingClientRect(), s = this.stage.getBoundingClientRect(), k = this.scale || 1;
    return { x: (r.left - s.left) / k, y: (r.top - s.top) / k, w: r.width / k, h: r.height / k };
  };
  // Прямоугольник цели в координатах сцены; точка — прямоугольник нулевого размера.
  View.prototype.targetRect = function (t, st) {
    var lay = this.lay, sh = cur(st), m, p, r;
    var shift = st && st.bar ? BAR_H : 0, gx = HEAD_W, gy = TOP.grid + HEAD_H + shift;
    var at = function (q) { return { x: gx + q.x, y: gy + q.y, w: q.w, h: q.h }; };
    var pt = function (x, y) { return { x: x, y: y, w: 0, h: 0 }; };
    if (!t) return null;
    if (lay && !sh.chart) {
      if (/^[A-Za-z]{1,3}\d+$/.test(t) && (p = parseA1(t))) return at(lay.rect(mergeAt(sh, p.c, p.r) || { c1: p.c, r1: p.r, c2: p.c, r2: p.r }));
      if (/^[A-Za-z]{1,3}\d+:[A-Za-z]{1,3}\d+$/.test(t)) return at(lay.rect(parseRange(t)));
      if ((m = /^near:(.+)$/.exec(t)) && (p = parseA1(m[1]))) {
        r = at(lay.rect(mergeAt(sh, p.c, p.r) || { c1: p.c, r1: p.r, c2: p.c, r2: p.r }));
        return pt(r.x + r.w + 9, r.y + r.h + 9);
      }
      if ((m = /^(tl|br):(.+)$/.exec(t)) && (p = parseA1(m[2]))) {
        r = at(lay.rect({ c1: p.c, r1: p.r, c2: p.c, r2: p.r }));
        return m[1] === 'tl' ? pt(r.x + 2, r.y + 2) : pt(r.x + r.w - 2, r.y + r.h - 2);
      }
      if ((m = /^coledge:(.+)$/.exec(t))) return pt(gx + lay.x(colIndex(m[1]) + 1), TOP.grid + shift + HEAD_H / 2);
      if ((m = /^rowedge:(\d+)$/.exec(t))) return pt(HEAD_W / 2, gy + lay.y(+m[1]));
      if (t === 'fill' || t === 'edge') {
        r = at(lay.rect(sh.sel.g));
        return t === 'fill' ? pt(r.x + r.w, r.y + r.h) : pt(r.x + Math.min(r.w * 0.6, r.w - 10), r.y);
      }
      if (/^ghost/.test(t) && st.ghost) {
        if (/^obj:/.test(st.ghost)) { var gp = st.ghost.split(':'); r = at(objRect(lay, { at: gp[1], to: gp[2] })); return pt(r.x + r.w / 2, r.y + r.h / 2); }
        if (/^sheet:/.test(st.ghost)) return null;
        r = at(lay.rect(parseRange(st.ghost)));
        return t === 'ghost:fill' ? pt(r.x + r.w, r.y + r.h) : pt(r.x + Math.min(r.w * 0.6, r.w - 10), r.y);
      }
    }
    var el = this.findEl(t);
    return el ? this.rectOf(el) : null;
  };
  View.prototype.pointerPoint = function (st) {
    var t = st.ptr.t;
    if (!t) return { x: st.ptr.x, y: st.ptr.y };
    var r = this.targetRect(t, st);
    if (!r) return { x: st.ptr.x, y: st.ptr.y };
    if (!r.w && !r.h) return { x: r.x, y: r.y };
    var x = r.w > 180 ? r.x + 90 : r.x + r.w / 2;
    if (/^menu:/.test(t) && r.w > 80) x = r.x + 50;
    return { x: x, y: r.y + r.h / 2 };
  };

  View.prototype.place = function (st) {
    var self = this;
    Array.prototype.forEach.call(this.app.querySelectorAll('.dm-mwrap'), function (wrap) {
      var o = st.overlays[+wrap.getAttribute('data-ov')], menu = wrap.firstChild;
      var mw = menu.offsetWidth, mh = menu.offsetHeight, x = 200, y = 100;
      var a = o.at ? self.targetRect(o.at, st) : null;
      if (o.at && !a && o.side !== 'point') problem('меню: на экране нет цели «' + o.at + '»');
      if (o.side === 'point' || !a) {
        var p = o.side === 'point' && o.px != null ? { x: o.px, y: o.py } : self.pointerPoint(st);
        x = p.x + 2; y = p.y + 2;
        if (y + mh > H - 4) y = Math.max(4, p.y - mh);
      } else if (o.side === 'right') {
        x = a.x + a.w - 3; y = a.y - 4;
        if (x + mw > W - 4) x = a.x - mw + 3;
      } else if (o.side === 'above') {
        x = a.x; y = a.y - mh;
      } else {
        x = a.x; y = a.y + a.h;
        if (y + mh > H - 4) y = Math.max(4, H - 4 - mh);
      }
      x = clamp(x, 4, W - 4 - mw);
      y = clamp(y, 4, Math.max(4, H - 4 - mh));
      menu.style.left = x + 'px';
      menu.style.top = y + 'px';
    });
    if (st.hover && !/^[A-Za-z]{1,3}\d+$/.test(st.hover)) {
      var hot = this.findEl(st.hover);
      if (hot) hot.classList.add('dm-hot');
    }
    (st.hl || []).forEach(function (h, i) {
      var box = self.app.querySelector('[data-hl="' + i + '"]'), r = self.targetRect(h.t, st);
      if (!box) return;
      if (!r) { problem('рамка: на экране нет цели «' + h.t + '»'); box.style.display = 'none'; return; }
      var pad = h.pad != null ? h.pad : 3;
      var x = clamp(r.x - pad, 1, W - 6), y = clamp(r.y - pad, 1, H - 6);
      var w = Math.min(r.w + 2 * pad, W - 1 - x), hh = Math.min(r.h + 2 * pad, H - 1 - y);
      box.style.left = x + 'px'; box.style.top = y + 'px'; box.style.width = w + 'px'; box.style.height = hh + 'px';
      var lab = self.app.querySelector('[data-hll="' + i + '"]');
      if (lab) {
        var lw = lab.offsetWidth, lh = lab.offsetHeight;
        var ly = h.side === 'above' || (h.side !== 'below' && y + hh + lh + 8 > H) ? y - lh - 6 : y + hh + 6;
        if (h.side === 'right') { lab.style.left = clamp(x + w + 8, 4, W - lw - 4) + 'px'; lab.style.top = clamp(y + hh / 2 - lh / 2, 4, H - lh - 4) + 'px'; return; }
        lab.style.left = clamp(x + (h.center ? w / 2 - lw / 2 : 0), 4, W - lw - 4) + 'px';
        lab.style.top = clamp(ly, 4, H - lh - 4) + 'px';
      }
    });
    var tip = this.app.querySelector('.dm-tip');
    if (tip && st.tip) {
      var r = this.targetRect(st.tip.at || st.ptr.t, st);
      if (!r) { problem('подсказка: на экране нет цели «' + (st.tip.at || st.ptr.t) + '»'); r = { x: this.point.x, y: this.point.y, w: 0, h: 0 }; }
      var tw = tip.offsetWidth, th = tip.offsetHeight, x, y;
      if (st.tip.side === 'right') { x = r.x + r.w + 18; y = r.y + r.h / 2 + 6; }
      else if (st.tip.side === 'above') { x = r.x + 12; y = r.y - th - 8; }
      else { x = r.x + (r.w ? 0 : 10); y = r.y + r.h + (st.tip.at === st.ptr.t ? 24 : 6); }
      if (y + th > H - 4) y = r.y - th - 6;
      tip.style.left = clamp(x, 4, W - tw - 4) + 'px';
      tip.style.top = clamp(y, 4, H - th - 4) + 'px';
    }
  };

  View.prototype.pin = function (st) {
    var out = renderApp(st, this.demo);
    this.app.innerHTML = out.html;
    this.lay = out.lay;
    this.place(st);
    var r = this.targetRect(st.ptr.t, st);
    if (!r) { problem('указатель: на экране нет цели «' + st.ptr.t + '»'); return; }
    var p = this.pointerPoint(st);
    st.ptr.x = Math.round(p.x * 10) / 10;
    st.ptr.y = Math.round(p.y * 10) / 10;
  };

  View.prototype.render = function (st, ms) {
    var out = renderApp(st, this.demo);
    this.app.innerHTML = out.html;
    this.lay = out.lay;
    this.place(st);
    var p = this.pointerPoint(st);
    this.point = p;
    var shape = st.ptr.shape || autoShape(st.ptr.t, this), self = this;
    var setShape = function () {
      var def = POINTERS[shape] || POINTERS.arrow;
      self.ptrIcon.innerHTML = '<svg width="30" height="30" viewBox="0 0 30 30">' + def[2] + '</svg>';
      self.ptrIcon.style.left = -def[0] + 'px';
      self.ptrIcon.style.top = -def[1] + 'px';
      self.shape = shape;
    };
    // Форма указателя меняется, когда он доехал до цели, а не в начале пути.
    if (this.shapeTimer) { clearTimeout(this.shapeTimer); this.shapeTimer = null; }
    if (shape !== this.shape) {
      if (ms && ms > 250) this.shapeTimer = setTimeout(setShape, Math.min(ms, 700) * 0.8); else setShape();
    }
    this.badge.innerHTML = st.mouse === 'right'
      ? '<svg width="16" height="22" viewBox="0 0 16 22"><rect x="1" y="1" width="14" height="20" rx="7" fill="#fff" stroke="#333"/><path d="M8 1v8H15V8A7 7 0 0 0 8 1z" fill="#c8501e"/><path d="M1 9h14M8 1v8" stroke="#333"/></svg>'
      : st.mouse === 'double' ? '<span>2×</span>' : '';
    var dur = ms ? Math.min(ms, 700) : 0;
    this.ptr.style.transition = dur ? 'transform ' + Math.round(dur * 0.9) + 'ms cubic-bezier(.35,.1,.25,1)' : 'none';
    this.ptr.style.transform = 'translate(' + p.x.toFixed(1) + 'px,' + p.y.toFixed(1) + 'px)';
    this.ptr.classList.toggle('down', !!st.ptr.down);
    if (!dur) void this.ptr.offsetWidth;
    if (st.click !== this.lastClick) {
      if (ms && this.lastClick >= 0) {
        this.ripple.style.left = p.x + 'px';
        this.ripple.style.top = p.y + 'px';
        this.ripple.classList.remove('go');
        this.ripple.classList.toggle('right', st.mouse === 'right');
        void this.ripple.offsetWidth;
        this.ripple.classList.add('go');
      }
      this.lastClick = st.click;
    }
  };

  Object.assign(CourseDemo, { View: View });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
