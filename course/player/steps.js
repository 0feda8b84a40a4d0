/* Проигрыватель демонстраций: состояние и шаги — начальное состояние из данных страницы, что
   делает каждый вид шага, как движется указатель и какие кадры записывает анимация. */
(function (CourseDemo) {
  'use strict';

  var a1 = CourseDemo.a1, applyBorder = CourseDemo.applyBorder,
      applyFormat = CourseDemo.applyFormat, autoFill = CourseDemo.autoFill,
      autoWidth = CourseDemo.autoWidth, Calc = CourseDemo.Calc, clamp = CourseDemo.clamp,
      clearRange = CourseDemo.clearRange, clone = CourseDemo.clone, colIndex = CourseDemo.colIndex,
      colName = CourseDemo.colName, colWidth = CourseDemo.colWidth,
      currentRegion = CourseDemo.currentRegion, decimalText = CourseDemo.decimalText,
      eachCell = CourseDemo.eachCell, fbarText = CourseDemo.fbarText,
      generalText = CourseDemo.generalText, inRange = CourseDemo.inRange,
      isEmptyCell = CourseDemo.isEmptyCell, makeSheet = CourseDemo.makeSheet,
      mapRefs = CourseDemo.mapRefs, MAXC = CourseDemo.MAXC, MAXR = CourseDemo.MAXR,
      mergeAt = CourseDemo.mergeAt, nextSheetName = CourseDemo.nextSheetName,
      overlaps = CourseDemo.overlaps, parseA1 = CourseDemo.parseA1,
      parseInput = CourseDemo.parseInput, parseRange = CourseDemo.parseRange,
      plural = CourseDemo.plural, putInput = CourseDemo.putInput,
      PX_PER_CHAR = CourseDemo.PX_PER_CHAR, PX_PER_PT = CourseDemo.PX_PER_PT,
      quoteSheet = CourseDemo.quoteSheet, rangeText = CourseDemo.rangeText,
      refPart = CourseDemo.refPart, refPartText = CourseDemo.refPartText,
      refText = CourseDemo.refText, rowHeight = CourseDemo.rowHeight,
      selectCell = CourseDemo.selectCell, setSelection = CourseDemo.setSelection,
      sheetIndexByName = CourseDemo.sheetIndexByName, shiftAxis = CourseDemo.shiftAxis,
      tokenize = CourseDemo.tokenize, transferBlock = CourseDemo.transferBlock;

  var TYPE_MS = 75, GLIDE_MS = 650;
  // Замечания о данных демонстрации (неизвестный вид шага, цель, которой нет на экране) — для проверки #check.
  var problems = [];
  function problem(msg) { if (problems.indexOf(msg) < 0) problems.push(msg); }

  function initialState(demo) {
    var year = demo.year || 2025;
    var today = parseInput(demo.today || '12.03.' + year, year);
    var st = {
      book: demo.book || 'Книга1', year: year, today: today && typeof today.v === 'number' ? today.v : 0,
      sheets: (demo.sheets || [{}]).map(function (d) { return makeSheet(d, year); }),
      si: demo.sheet || 0, tab: demo.tab || 'Главная', names: {},
      edit: null, focus: null, clip: null, overlays: [], backstage: null,
      ptr: { t: null, x: 640, y: 400, down: false, shape: null },
      click: 0, hover: null, keys: null, tip: null, hl: null, ghost: null, mouse: null,
      tabStart: null, caption: '', sheetCounter: 0,
      last: { border: 'bottom', fill: '#ffff00', color: '#ff0000' }
    };
    Object.keys(demo.names || {}).forEach(function (k) { st.names[k.toLowerCase()] = demo.names[k]; });
    if (typeof demo.pointer === 'string') st.ptr.t = demo.pointer;
    else if (demo.pointer) { st.ptr.x = demo.pointer.x; st.ptr.y = demo.pointer.y; }
    if (demo.backstage && demo.start && demo.start.backstage) openBackstage(st, demo, demo.start.backstage);
    return st;
  }

  function cur(st) { return st.sheets[st.si]; }

  // Запись хода анимации: frame(st, ms) — «показать это состояние и подождать ms».
  function Run(demo, record, view) { this.demo = demo; this.frames = record ? [] : null; this.quiet = false; this.view = view || null; }
  Run.prototype.frame = function (st, ms) { if (this.frames && !this.quiet) this.frames.push({ st: clone(st), ms: ms }); };
  // Запомнить, где на экране сейчас цель указателя: после щелчка меню или окно могут закрыться,
  // а указатель должен остаться там, где щёлкнули.
  Run.prototype.pin = function (st) { if (this.view && !this.quiet) this.view.pin(st); };

  function goTo(st, t, run, ms) {
    if (run.quiet || t == null) return;
    var same = st.ptr.t === t;
    st.ptr.t = t;
    st.hover = t;
    run.pin(st);
    run.frame(st, same ? 120 : (ms || GLIDE_MS));
  }
  function press(st, run, kind) {
    if (kind) st.mouse = kind;
    if (run.quiet) return;
    st.ptr.down = true;
    st.click += 1;
    run.frame(st, kind === 'double' ? 320 : 200);
    st.ptr.down = false;
  }

  /* ---- Правка ячейки ---- */

  function canPoint(text) { return /^=/.test(text) && /[=+\-*\/^(;:&<>]$/.test(text); }
  function startEdit(st, c, r, text, mode, via) {
    st.edit = { where: 'cell', c: c, r: r, si: st.si, text: text, mode: mode, via: via || 'cell', pr: null };
  }
  function commitEdit(st) {
    var e = st.edit;
    if (!e) return;
    st.edit = null;
    if (e.where === 'cell') {
      putInput(st.sheets[e.si], a1(e.c, e.r), e.text, st.year);
      st.si = e.si;
    } else if (e.where === 'sheet') {
      renameSheet(st, e.si, e.text);
    } else if (e.where === 'namebox') {
      var g = parseRange(e.text);
      if (g) setSelection(cur(st), g);
    }
  }
  function pointRef(st, text) {
    var e = st.edit;
    if (e.si !== st.si) text = quoteSheet(cur(st).name) + '!' + text;
    if (e.mode === 'point' && e.pr) e.text = e.text.slice(0, e.pr.start) + text + e.text.slice(e.pr.start + e.pr.len);
    else { e.pr = { start: e.text.length, len: 0 }; e.text += text; }
    e.pr.len = text.length;
    e.mode = 'point';
  }
  function pointing(st) {
    var e = st.edit;
    return e && e.where === 'cell' && (e.mode === 'point' || canPoint(e.text));
  }
  // F4: A1 → $A$1 → A$1 → $A1 → A1 у последней ссылки в формуле.
  function cycleAbs(e) {
    if (!/^=/.test(e.text)) return;
    var toks = tokenize(e.text.slice(1)), last = -1;
    toks.forEach(function (t, i) { if (t.t === 'ref') last = i; });
    if (last < 0) return;
    var t = toks[last];
    var next = function (s) {
      var p = refPart(s), state = (p.ca ? 2 : 0) + (p.ra ? 1 : 0);
      var order = [3, 1, 2, 0], nx = order[{ 0: 0, 3: 1, 1: 2, 2: 3 }[state]];
      p.ca = !!(nx & 2); p.ra = !!(nx & 1);
      return refPartText(p);
    };
    t.s = (t.sheet ? t.sheet + '!' : '') + next(t.a) + (t.b ? ':' + next(t.b) : '');
    e.text = '=' + toks.map(function (x) { return x.s; }).join('');
    e.pr = null;
  }

  function moveActive(st, dc, dr) {
    var sh = cur(st);
    var m = mergeAt(sh, sh.sel.ac, sh.sel.ar);
    var c = sh.sel.ac, r = sh.sel.ar;
    if (m && dc > 0) c = m.c2;
    if (m && dr > 0) r = m.r2;
    selectCell(sh, clamp(c + dc, 0, MAXC - 1), clamp(r + dr, 0, MAXR - 1));
  }

  function paste(st) {
    var clip = st.clip, sh = cur(st);
    if (!clip) return;
    transferBlock(st, clip.si, parseRange(clip.g), st.si, { c: sh.sel.g.c1, r: sh.sel.g.r1 }, !clip.cut);
    if (clip.cut) st.clip = null;
  }

  function autoSum(st) {
    var sh = cur(st), calc = new Calc(st), c = sh.sel.ac, r = sh.sel.ar;
    var isNum = function (cc, rr) { return cc >= 0 && rr >= 0 && typeof calc.value(st.si, cc, rr) === 'number'; };
    var g = null;
    if (isNum(c, r - 1)) { var top = r - 1; while (isNum(c, top - 1)) top--; g = { c1: c, c2: c, r1: top, r2: r - 1 }; }
    else if (isNum(c - 1, r)) { var left = c - 1; while (isNum(left - 1, r)) left--; g = { c1: left, c2: c - 1, r1: r, r2: r }; }
    startEdit(st, c, r, '=СУММ(' + (g ? rangeText(g) : '') + ')', g ? 'point' : 'enter');
    if (g) st.edit.pr = { start: 6, len: rangeText(g).length };
  }

  function toggleMerge(st, center) {
    var sh = cur(st), g = sh.sel.g;
    var m = mergeAt(sh, sh.sel.ac, sh.sel.ar);
    if (m && m.c1 === g.c1 && m.r1 === g.r1 && m.c2 === g.c2 && m.r2 === g.r2) { unmerge(sh, g); return; }
    mergeRange(sh, g, center !== false);
  }
  function mergeRange(sh, g, center) {
    if (g.c1 === g.c2 && g.r1 === g.r2) return;
    unmerge(sh, g);
    eachCell(g, function (c, r) {
      if (c === g.c1 && r === g.r1) return;
      var k = a1(c, r);
      if (sh.cells[k]) { if (sh.cells[k].fmt) sh.cells[k] = { fmt: sh.cells[k].fmt }; else delete sh.cells[k]; }
    });
    sh.merges.push(rangeText(g));
    if (center) applyFormat(sh, { c1: g.c1, r1: g.r1, c2: g.c1, r2: g.r1 }, { align: 'center' });
    setSelection(sh, g, g.c1, g.r1);
  }
  function unmerge(sh, g) {
    sh.merges = sh.merges.filter(function (m) { return !overlaps(parseRange(m), g); });
  }

  function toggleFmt(key) {
    return function (st) {
      var sh = cur(st), cell = sh.cells[a1(sh.sel.ac, sh.sel.ar)];
      var on = cell && cell.fmt && cell.fmt[key];
      var set = {};
      set[key] = !on;
      applyFormat(sh, sh.sel.g, set);
    };
  }
  function setFmt(key, value) {
    return function (st) {
      var sh = cur(st), cell = sh.cells[a1(sh.sel.ac, sh.sel.ar)];
      var set = {};
      set[key] = cell && cell.fmt && cell.fmt[key] === value ? null : value;
      applyFormat(sh, sh.sel.g, set);
    };
  }
  function stepDecimals(delta) {
    return function (st) {
      var sh = cur(st), cell = sh.cells[a1(sh.sel.ac, sh.sel.ar)], nf = cell && cell.fmt && cell.fmt.nf;
      var dec = 0, base = '0';
      if (nf && /,0+/.test(nf)) dec = /,(0+)/.exec(nf)[1].length;
      else if (!nf || nf === 'general') {
        var v = cell ? new Calc(st).value(st.si, sh.sel.ac, sh.sel.ar) : 0;
        var t = typeof v === 'number' ? generalText(v) : '';
        dec = t.indexOf(',') >= 0 ? t.length - t.indexOf(',') - 1 : 0;
      }
      dec = clamp(dec + delta, 0, 10);
      if (nf && /# ##0/.test(nf)) base = '# ##0';
      var tail = nf && nf.indexOf('%') >= 0 ? '%' : '';
      applyFormat(sh, sh.sel.g, { nf: base + (dec ? ',' + new Array(dec + 1).join('0') : '') + tail });
    };
  }

  // Встроенное действие кнопок ленты (по их id). Кнопки без записи здесь только нажимаются.
  var BUTTONS = {
    bold: toggleFmt('b'), italic: toggleFmt('i'), underline: toggleFmt('u'), wrap: toggleFmt('wrap'),
    alignLeft: setFmt('align', 'left'), alignCenter: setFmt('align', 'center'), alignRight: setFmt('align', 'right'),
    alignTop: setFmt('valign', 'top'), alignMiddle: setFmt('valign', 'middle'), alignBottom: setFmt('valign', 'bottom'),
    merge: function (st) { toggleMerge(st, true); },
    sum: autoSum,
    percent: function (st) { applyFormat(cur(st), cur(st).sel.g, { nf: '0%' }); },
    thousands: function (st) { applyFormat(cur(st), cur(st).sel.g, { nf: '# ##0,00' }); },
    currency: function (st) { applyFormat(cur(st), cur(st).sel.g, { nf: '# ##0,00 ₽' }); },
    decInc: stepDecimals(1), decDec: stepDecimals(-1),
    border: function (st) { applyBorder(cur(st), cur(st).sel.g, st.last.border); },
    fill: function (st) { applyFormat(cur(st), cur(st).sel.g, { fill: st.last.fill }); },
    fontColor: function (st) { applyFormat(cur(st), cur(st).sel.g, { color: st.last.color }); },
    grow: function (st) { growFont(st, 1); }, shrink: function (st) { growFont(st, -1); },
    copy: function (st) { st.clip = { si: st.si, g: rangeText(cur(st).sel.g), cut: false }; },
    cut: function (st) { st.clip = { si: st.si, g: rangeText(cur(st).sel.g), cut: true }; },
    paste: paste
  };
  var SIZES = [8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72];
  function growFont(st, d) {
    var sh = cur(st), cell = sh.cells[a1(sh.sel.ac, sh.sel.ar)], size = (cell && cell.fmt && cell.fmt.size) || 11;
    var i = SIZES.indexOf(size);
    if (i < 0) i = SIZES.filter(function (s) { return s < size; }).length - (d > 0 ? 1 : 0);
    applyFormat(sh, sh.sel.g, { size: SIZES[clamp(i + d, 0, SIZES.length - 1)] });
  }

  function renameSheet(st, si, name) {
    var old = st.sheets[si].name;
    if (!name || name === old) return;
    st.sheets[si].name = name;
    st.sheets.forEach(function (sh) {
      Object.keys(sh.cells).forEach(function (k) {
        var cell = sh.cells[k];
        if (cell.f) cell.f = mapRefs(cell.f, function (ref) {
          if (!ref.sheet || ref.sheet.replace(/^'|'$/g, '').replace(/''/g, "'").toLowerCase() !== old.toLowerCase()) return undefined;
          ref.sheet = quoteSheet(name);
          return refText(ref);
        });
      });
    });
  }

  function openBackstage(st, demo, page) {
    var pages = demo.backstage || {};
    st.overlays = [];
    st.backstage = { page: page, body: clone(pages[page] || []) };
  }
  function openMenu(st, demo, m, s) {
    if (typeof m === 'string') m = (demo.menus || {})[m];
    if (Array.isArray(m)) m = { items: m };
    if (!m) return;
    var at = m.at || s.at || s.target || null;
    var side = m.side || (s.right ? 'point' : at && /^menu:/.test(at) ? 'right' : 'below');
    var o = { kind: 'menu', items: clone(m.items || []), at: at, side: side, w: m.w || null };
    // Меню у указателя остаётся там, где открылось: указатель потом уходит по его пунктам и в подменю.
    if (side === 'point' && st.ptr.x != null) { o.px = st.ptr.x; o.py = st.ptr.y; }
    st.overlays.push(o);
  }
  function openDialog(st, demo, d) {
    if (typeof d === 'string') d = (demo.dialogs || {})[d];
    if (!d) return;
    st.overlays = st.overlays.filter(function (o) { return o.kind !== 'menu'; });
    st.overlays.push({ kind: 'dialog', d: clone(d) });
  }
  function closeMenus(st) { st.overlays = st.overlays.filter(function (o) { return o.kind !== 'menu'; }); }
  function topDialog(st) {
    for (var i = st.overlays.length - 1; i >= 0; i--) if (st.overlays[i].kind === 'dialog') return st.overlays[i].d;
    return null;
  }
  function closeTopDialog(st) {
    for (var i = st.overlays.length - 1; i >= 0; i--) if (st.overlays[i].kind === 'dialog') { st.overlays.splice(i, 1); break; }
    st.focus = null;
  }
  function childrenOf(e) {
    if (!e || typeof e !== 'object') return [];
    return [].concat(e.row || [], e.body || [], e.col || []);
  }
  function allEls(d) {
    var out = (d.body || []).slice();
    Object.keys(d.tabs || {}).forEach(function (k) { out = out.concat(d.tabs[k]); });
    return out;
  }
  function findEl(els, id) {
    for (var i = 0; i < els.length; i++) {
      var e = els[i];
      if (e && typeof e === 'object' && e.id === id) return e;
      var inner = findEl(childrenOf(e), id);
      if (inner) return inner;
    }
    return null;
  }
  function collect(els, test, out) {
    out = out || [];
    els.forEach(function (e) { if (e && typeof e === 'object') { if (test(e)) out.push(e); collect(childrenOf(e), test, out); } });
    return out;
  }
  function elScope(st) {
    var d = topDialog(st);
    if (d) return allEls(d);
    return st.backstage ? st.backstage.body : [];
  }
  function itemKey(item) {
    if (Array.isArray(item)) return String(item[0]);
    if (item && typeof item === 'object') return String(item.cells ? item.cells[0] : item.text);
    return String(item);
  }

  function clickDlg(st, rest, s) {
    var d = topDialog(st), scope = elScope(st);
    if (d && rest.indexOf('tab:') === 0) { d.tab = rest.slice(4); return; }
    if (rest === 'close') { closeTopDialog(st); return; }
    var el = findEl(scope, rest);
    if (!el) {
      var i = rest.indexOf(':');
      var list = i > 0 ? findEl(scope, rest.slice(0, i)) : null;
      if (list && (list.list || list.lines || list.palette)) { list.sel = rest.slice(i + 1); return; }
      if (d && collect(allEls(d).concat([{ buttons: d.buttons || [] }]), function (e) { return e.buttons && e.buttons.indexOf(rest) >= 0; }).length) closeTopDialog(st);
      return;
    }
    if ('check' in el) el.on = s.value != null ? !!s.value : !el.on;
    else if ('radio' in el) {
      collect(scope, function (e) { return 'radio' in e && (e.group || '') === (el.group || ''); }).forEach(function (e) { e.on = false; });
      el.on = true;
    } else if ('combo' in el || 'field' in el || 'search' in el) {
      if (s.value != null) el.value = s.value;
      st.focus = 'dlg:' + rest;
    } else if ('button' in el) {
      if (el.close && d) closeTopDialog(st);
    }
  }

  function clickCell(st, p, s) {
    var sh = cur(st), e = st.edit;
    if (pointing(st) && !s.right) { pointRef(st, a1(p.c, p.r)); return; }
    if (e) commitEdit(st);
    sh = cur(st);
    st.tabStart = null;
    sh.objSel = null;
    if (s.right && inRange(sh.sel.g, p.c, p.r)) return;
    selectCell(sh, p.c, p.r);
    if (s.double) startEdit(st, p.c, p.r, fbarText(sh.cells[a1(p.c, p.r)]), 'edit');
  }

  // Что делает щелчок по цели сам по себе (без полей then/menu/dialog шага).
  function activate(st, demo, t, s) {
    var sh = cur(st), m, p;
    if (!/^menu:/.test(t)) closeMenus(st);
    if (st.focus && st.focus !== t) st.focus = null;
    if (/^[A-Za-z]{1,3}\d+$/.test(t) && (p = parseA1(t))) { clickCell(st, p, s); return; }
    if ((m = /^(col|row):(.+)$/.exec(t))) {
      var g = parseRange(t);
      if (pointing(st)) { pointRef(st, rangeText(g)); return; }
      if (st.edit) commitEdit(st);
      if (s.right && sh.sel.g[m[1] === 'col' ? 'cols' : 'rows'] && overlaps(sh.sel.g, g)) return;
      setSelection(cur(st), g);
      return;
    }
    if ((m = /^tab:(.+)$/.exec(t))) {
      if (st.edit) commitEdit(st);
      if (m[1] === 'Файл') openBackstage(st, demo, s.page || 'Сведения'); else st.tab = m[1];
      return;
    }
    if ((m = /^btn:(.+)$/.exec(t))) {
      if (st.edit && st.edit.where === 'cell') commitEdit(st);
      if (BUTTONS[m[1]] && !s.menu) BUTTONS[m[1]](st, s);
      return;
    }
    if (t === 'sheet:+') { addSheet(st, s.name, st.si + 1); return; }
    if ((m = /^sheet:(.+)$/.exec(t))) {
      var idx = sheetIndexByName(st, m[1]);
      if (idx < 0) return;
      if (st.edit && !pointing(st)) commitEdit(st);
      st.si = idx;
      if (s.double) st.edit = { where: 'sheet', si: idx, text: st.sheets[idx].name, sel: true };
      return;
    }
    if ((m = /^menu:(.+)$/.exec(t))) {
      var item = null;
      st.overlays.forEach(function (o) { if (o.kind === 'menu') o.items.forEach(function (it) { if (it && typeof it === 'object' && (it.id === m[1] || it.text === m[1])) item = it; }); });
      if (!item || !item.sub) closeMenus(st);
      return;
    }
    if ((m = /^dlg:(.+)$/.exec(t))) { clickDlg(st, m[1], s); return; }
    if (t === 'bs:back') { st.backstage = null; return; }
    if ((m = /^bs:(.+)$/.exec(t))) { openBackstage(st, demo, m[1]); return; }
    if (t === 'fbar') {
      if (!st.edit) startEdit(st, sh.sel.ac, sh.sel.ar, fbarText(sh.cells[a1(sh.sel.ac, sh.sel.ar)]), 'edit', 'fbar');
      else st.edit.via = 'fbar';
      return;
    }
    if (t === 'fbar:ok') { commitEdit(st); return; }
    if (t === 'fbar:cancel') { st.edit = null; return; }
    if (t === 'namebox') { if (st.edit) commitEdit(st); st.edit = { where: 'namebox', text: a1(cur(st).sel.ac, cur(st).sel.ar), sel: true }; return; }
    if ((m = /^obj:(.+)$/.exec(t))) { sh.objSel = m[1]; return; }
    if (t === 'fill' && s.double) { fillDown(st); return; }
  }

  function fillDown(st) {
    var sh = cur(st), g = sh.sel.g, r = g.r2;
    var side = !isEmptyCell(sh.cells[a1(g.c1 - 1, g.r2)]) ? g.c1 - 1 : g.c2 + 1;
    while (!isEmptyCell(sh.cells[a1(side, r + 1)])) r++;
    if (r > g.r2) autoFill(st, g, { c: g.c2, r: r });
  }

  function addSheet(st, name, at, chart) {
    var sh = makeSheet({ name: name || nextSheetName(st), chart: chart }, st.year);
    st.sheets.splice(at, 0, sh);
    st.si = at;
  }

  /* ---- Клавиши ---- */

  var KEY_NAMES = {
    ctrl: 'Ctrl', shift: 'Shift', alt: 'Alt', enter: 'Enter', esc: 'Esc', escape: 'Esc', tab: 'Tab',
    del: 'Delete', delete: 'Delete', backspace: 'Backspace', up: 'Up', down: 'Down', left: 'Left', right: 'Right',
    home: 'Home', end: 'End', space: 'Пробел', 'пробел': 'Пробел', pgup: 'PgUp', pgdn: 'PgDn'
  };
  function normKeys(keys) {
    return String(keys).split('+').map(function (k) {
      k = k.trim();
      if (k === '') return '+';
      var low = k.toLowerCase();
      if (KEY_NAMES[low]) return KEY_NAMES[low];
      if (/^f\d{1,2}$/.test(low)) return low.toUpperCase();
      return k.length === 1 ? k.toUpperCase() : k;
    }).join('+').replace(/\+\+$/, '+=');
  }

  function doKeys(st, demo, keys, run, show) {
    var k = normKeys(keys);
    if (show !== false) { st.keys = k; run.frame(st, 420); }
    var sh = cur(st), e = st.edit;
    var commitMove = function (dc, dr) {
      if (e) commitEdit(st);
      moveActive(st, dc, dr);
    };
    switch (k) {
      case 'Enter':
        if (e && e.where === 'cell') {
          commitEdit(st);
          sh = cur(st);
          if (st.tabStart != null) { selectCell(sh, st.tabStart, sh.sel.ar + 1); st.tabStart = null; } else moveActive(st, 0, 1);
        } else if (e) commitEdit(st);
        else if (topDialog(st)) closeTopDialog(st);
        else if (st.clip) { paste(st); st.clip = null; }
        else moveActive(st, 0, 1);
        break;
      case 'Shift+Enter': commitMove(0, -1); break;
      case 'Tab': if (st.tabStart == null) st.tabStart = sh.sel.ac; commitMove(1, 0); break;
      case 'Shift+Tab': commitMove(-1, 0); break;
      case 'Ctrl+Enter': commitEdit(st); break;
      case 'Esc':
        if (e) st.edit = null;
        else if (st.overlays.length) { st.overlays.pop(); st.focus = null; }
        else if (st.backstage) st.backstage = null;
        else st.clip = null;
        break;
      case 'Delete':
        if (e) break;
        if (sh.objSel) { sh.objects = sh.objects.filter(function (o) { return o.id !== sh.objSel; }); sh.objSel = null; break; }
        clearRange(sh, sh.sel.g, 'contents');
        break;
      case 'Backspace':
        if (e) { e.text = e.text.slice(0, -1); e.pr = null; if (e.mode === 'point') e.mode = 'enter'; }
        else { clearRange(sh, { c1: sh.sel.ac, r1: sh.sel.ar, c2: sh.sel.ac, r2: sh.sel.ar }, 'contents'); startEdit(st, sh.sel.ac, sh.sel.ar, '', 'enter'); }
        break;
      case 'F2': if (!e) startEdit(st, sh.sel.ac, sh.sel.ar, fbarText(sh.cells[a1(sh.sel.ac, sh.sel.ar)]), 'edit'); break;
      case 'F4': if (e && e.where === 'cell') cycleAbs(e); break;
      case 'Ctrl+C': BUTTONS.copy(st); break;
      case 'Ctrl+X': BUTTONS.cut(st); break;
      case 'Ctrl+V': paste(st); break;
      case 'Up': commitMove(0, -1); break;
      case 'Down': commitMove(0, 1); break;
      case 'Left': commitMove(-1, 0); break;
      case 'Right': commitMove(1, 0); break;
      case 'Ctrl+Home': if (e) commitEdit(st); selectCell(cur(st), 0, 0); break;
      case 'Ctrl+A': if (e) commitEdit(st); setSelection(cur(st), currentRegion(cur(st), cur(st).sel.ac, cur(st).sel.ar), cur(st).sel.ac, cur(st).sel.ar); break;
      case 'Ctrl+B': if (!e) BUTTONS.bold(st); break;
      case 'Ctrl+I': if (!e) BUTTONS.italic(st); break;
      case 'Ctrl+U': if (!e) BUTTONS.underline(st); break;
      case 'Shift+F11': if (e) commitEdit(st); addSheet(st, null, st.si); break;
      case 'Alt+=': if (!e) autoSum(st); break;
    }
  }

  /* ---- Виды шагов ---- */

  var ACTIONS = {};

  ACTIONS.caption = function () {};

  ACTIONS.point = function (st, s, run) { goTo(st, s.target, run); };

  // После щелчка по ячейке указатель отходит к её правому нижнему углу, чтобы не закрывать содержимое.
  function stepAside(st, t, run) {
    if (run.quiet || !/^[A-Za-z]{1,3}\d+$/.test(t)) return;
    st.ptr.t = 'near:' + t;
    run.pin(st);
    run.frame(st, 260);
  }

  ACTIONS.click = function (st, s, run, demo) {
    goTo(st, s.target, run);
    if (s.keys) st.keys = normKeys(s.keys);
    press(st, run, s.right ? 'right' : s.double ? 'double' : null);
    activate(st, demo, s.target, s);
    if (!s.right) stepAside(st, s.target, run);
  };

  ACTIONS.select = function (st, s, run) {
    var sh = cur(st), g = parseRange(s.range);
    var from, to, path = [];
    if (g.cols) { from = 'col:' + colName(g.c1); to = 'col:' + colName(g.c2); for (var c = g.c1; c <= g.c2; c++) path.push({ t: 'col:' + colName(c), g: { c1: g.c1, c2: c, r1: 0, r2: MAXR - 1, cols: true } }); }
    else if (g.rows) { from = 'row:' + (g.r1 + 1); to = 'row:' + (g.r2 + 1); for (var r = g.r1; r <= g.r2; r++) path.push({ t: 'row:' + (r + 1), g: { r1: g.r1, r2: r, c1: 0, c2: MAXC - 1, rows: true } }); }
    else {
      var n = Math.max(g.c2 - g.c1, g.r2 - g.r1);
      for (var i = 0; i <= n; i++) {
        var cc = g.c1 + Math.round((g.c2 - g.c1) * (n ? i / n : 0)), rr = g.r1 + Math.round((g.r2 - g.r1) * (n ? i / n : 0));
        path.push({ t: a1(cc, rr), g: { c1: g.c1, r1: g.r1, c2: cc, r2: rr } });
      }
      from = a1(g.c1, g.r1);
    }
    if (!pointing(st) && st.edit) commitEdit(st);
    sh = cur(st);
    closeMenus(st);
    var point = pointing(st);
    goTo(st, from, run);
    if (!run.quiet) { st.ptr.down = true; st.click += 1; }
    path.forEach(function (p, i) {
      if (point) pointRef(st, rangeText(p.g)); else setSelection(sh, p.g, g.c1, g.r1);
      if (i > 0 || path.length === 1) { if (!run.quiet) { st.ptr.t = p.t; run.pin(st); } run.frame(st, i === 0 ? 200 : 130); }
    });
    if (point) pointRef(st, rangeText(g)); else setSelection(sh, g, g.cols ? g.c1 : g.rows ? 0 : g.c1, g.rows ? g.r1 : g.cols ? 0 : g.r1);
    st.ptr.down = false;
    if (!run.quiet) st.hover = st.ptr.t;
  };

  ACTIONS.type = function (st, s, run, demo) {
    var t = s.target || s.cell || null, text = String(s.text == null ? '' : s.text), m;
    var speed = s.speed || TYPE_MS;
    if (t && (m = /^dlg:(.+)$/.exec(t))) {
      var el = findEl(elScope(st), m[1]);
      goTo(st, t, run);
      if (st.focus !== t) press(st, run);
      st.focus = t;
      if (el) {
        if (s.append) el.value = el.value || ''; else el.value = '';
        for (var i = 0; i < text.length; i++) { el.value += text.charAt(i); run.frame(st, speed); }
      }
    } else if (t === 'namebox') {
      goTo(st, t, run);
      press(st, run);
      st.edit = { where: 'namebox', text: '', sel: false };
      for (var j = 0; j < text.length; j++) { st.edit.text += text.charAt(j); run.frame(st, speed); }
    } else if (t && (m = /^sheet:(.+)$/.exec(t))) {
      var si = sheetIndexByName(st, m[1]);
      if (!(st.edit && st.edit.where === 'sheet' && st.edit.si === si)) {
        goTo(st, t, run);
        press(st, run, 'double');
        st.si = si;
        st.edit = { where: 'sheet', si: si, text: st.sheets[si].name, sel: true };
        run.frame(st, 400);
      }
      st.edit.text = '';
      st.edit.sel = false;
      for (var q = 0; q < text.length; q++) { st.edit.text += text.charAt(q); run.frame(st, speed); }
    } else {
      var sh = cur(st);
      if (t === 'fbar') {
        goTo(st, 'fbar', run);
        press(st, run);
        activate(st, demo, 'fbar', s);
      } else if (t) {
        var p = parseA1(t);
        var same = st.edit && st.edit.where === 'cell' && st.edit.c === p.c && st.edit.r === p.r;
        if (!same) {
          if (st.edit) commitEdit(st);
          sh = cur(st);
          closeMenus(st);
          goTo(st, t, run);
          press(st, run);
          selectCell(sh, p.c, p.r);
          sh.objSel = null;
          stepAside(st, t, run);
        }
      }
      if (!st.edit || st.edit.where !== 'cell') { st.edit = null; startEdit(st, sh.sel.ac, sh.sel.ar, '', 'enter'); }
      for (var n = 0; n < text.length; n++) {
        st.edit.text += text.charAt(n);
        if (st.edit.mode === 'point') st.edit.mode = 'enter';
        st.edit.pr = null;
        run.frame(st, speed);
      }
    }
    if (s.key) doKeys(st, demo, s.key, run, !run.quiet);
  };

  ACTIONS.key = function (st, s, run, demo) {
    for (var i = 0; i < (s.repeat || 1); i++) doKeys(st, demo, s.keys, run, !run.quiet);
  };
  // Заменить текст, который сейчас правится (в ячейке или строке формул), без анимации.
  ACTIONS.edit = function (st, s) {
    var sh = cur(st);
    if (!st.edit) startEdit(st, sh.sel.ac, sh.sel.ar, '', 'enter');
    st.edit.text = String(s.text == null ? '' : s.text);
    st.edit.pr = null;
    if (st.edit.mode === 'point') st.edit.mode = 'enter';
  };

  ACTIONS.menu = function (st, s, run, demo) { openMenu(st, demo, s.menu || s.items, s); };
  ACTIONS.dialog = function (st, s, run, demo) { openDialog(st, demo, s.dialog); };
  ACTIONS.backstage = function (st, s, run, demo) { openBackstage(st, demo, s.page); };

  ACTIONS.close = function (st, s) {
    var what = s.what || 'top';
    if (what === 'all') { st.overlays = []; st.backstage = null; }
    else if (what === 'menu') closeMenus(st);
    else if (what === 'dialog') closeTopDialog(st);
    else if (what === 'backstage') st.backstage = null;
    else if (st.overlays.length) st.overlays.pop();
    else st.backstage = null;
    st.focus = null;
  };

  ACTIONS.set = function (st, s, run) {
    if (s.point) goTo(st, s.target, run);
    var m = /^dlg:(.+)$/.exec(s.target || '');
    if (!m) return;
    var el = findEl(elScope(st), m[1]);
    if (!el) return;
    ['value', 'on', 'sel', 'fmt', 'text', 'borders', 'list', 'head', 'cols', 'orient', 'search'].forEach(function (k) { if (k in s) el[k] = clone(s[k]); });
  };

  ACTIONS.put = function (st, s) {
    var sh = s.sheet != null ? st.sheets[sheetIndexByName(st, s.sheet)] : cur(st);
    Object.keys(s.cells || {}).forEach(function (k) { putInput(sh, k, s.cells[k], st.year); });
  };
  ACTIONS.clear = function (st, s) { var sh = cur(st); clearRange(sh, s.range ? parseRange(s.range) : sh.sel.g, s.what || 'contents'); };
  ACTIONS.format = function (st, s) {
    var sh = cur(st);
    applyFormat(sh, s.range ? parseRange(s.range) : sh.sel.g, s.set);
    if (s.set && s.set.border && typeof s.set.border === 'string') st.last.border = s.set.border;
    if (s.set && s.set.fill) st.last.fill = s.set.fill;
    if (s.set && s.set.color) st.last.color = s.set.color;
  };
  ACTIONS.merge = function (st, s) {
    var sh = cur(st), g = s.range ? parseRange(s.range) : sh.sel.g;
    if (s.unmerge) unmerge(sh, g);
    else if (s.across) { for (var r = g.r1; r <= g.r2; r++) mergeRange(sh, { c1: g.c1, c2: g.c2, r1: r, r2: r }, false); setSelection(sh, g); }
    else mergeRange(sh, g, s.center !== false);
  };
  ACTIONS.insert = function (st, s) {
    if (s.row != null) shiftAxis(st, st.si, 'r', +s.row - 1, s.count || 1);
    else if (s.col != null) shiftAxis(st, st.si, 'c', colIndex(s.col), s.count || 1);
  };
  ACTIONS['delete'] = function (st, s) {
    if (s.row != null) shiftAxis(st, st.si, 'r', +s.row - 1, -(s.count || 1));
    else if (s.col != null) shiftAxis(st, st.si, 'c', colIndex(s.col), -(s.count || 1));
    var sh = cur(st);
    setSelection(sh, sh.sel.g, sh.sel.ac, sh.sel.ar);
  };

  function excelPixels(n) { return n + ' ' + plural(n, 'пиксель', 'пикселя', 'пикселей'); }
  function widthTip(px) { var ch = px / PX_PER_CHAR; return 'Ширина: ' + decimalText(ch, 2) + ' (' + excelPixels(Math.round(ch * 7 + 5)) + ')'; }
  function heightTip(px) { var pt = px / PX_PER_PT; return 'Высота: ' + decimalText(pt, 2) + ' (' + excelPixels(Math.round(pt * 4 / 3)) + ')'; }

  function dragSize(st, s, run, isRow) {
    var sh = cur(st);
    var key = isRow ? String(s.row) : String(s.col).toUpperCase();
    var idx = isRow ? +s.row - 1 : colIndex(key);
    var sizes = isRow ? sh.heights : sh.widths;
    var from = isRow ? rowHeight(st, sh, idx) : colWidth(sh, idx);
    var to = s.to;
    if (isRow && s.pt != null) to = Math.round(s.pt * PX_PER_PT);
    if (!isRow && s.chars != null) to = Math.round(s.chars * PX_PER_CHAR);
    if (s.auto) to = isRow ? null : autoWidth(st, sh, idx);
    var edge = (isRow ? 'rowedge:' : 'coledge:') + key;
    var tip = isRow ? heightTip : widthTip;
    if (run.quiet || s.instant) { if (to == null) delete sizes[key]; else sizes[key] = to; return; }
    goTo(st, edge, run);
    if (s.auto) { press(st, run, 'double'); if (to == null) delete sizes[key]; else sizes[key] = to; return; }
    st.ptr.down = true;
    st.click += 1;
    st.tip = { at: edge, text: tip(from), side: 'above' };
    run.frame(st, 220);
    for (var i = 1; i <= 8; i++) {
      var v = Math.round(from + (to - from) * i / 8);
      sizes[key] = v;
      st.tip.text = tip(v);
      run.pin(st);
      run.frame(st, 90);
    }
    run.frame(st, 300);
    st.ptr.down = false;
    st.tip = null;
  }
  ACTIONS.width = function (st, s, run) { dragSize(st, s, run, false); };
  ACTIONS.height = function (st, s, run) { dragSize(st, s, run, true); };

  function pathCells(from, to) {
    var n = Math.max(Math.abs(to.c - from.c), Math.abs(to.r - from.r), 1), out = [];
    for (var i = 1; i <= n; i++) out.push({ c: from.c + Math.round((to.c - from.c) * i / n), r: from.r + Math.round((to.r - from.r) * i / n) });
    return out;
  }

  // Перед перетаскиванием нужный блок должен быть выделен: щелчок или протягивание по нему.
  function reselect(st, sh, g, run) {
    if (g.c1 === g.c2 && g.r1 === g.r2) { goTo(st, a1(g.c1, g.r1), run); press(st, run); setSelection(sh, g); return; }
    ACTIONS.select(st, { range: rangeText(g) }, run);
  }

  ACTIONS.move = function (st, s, run, demo) {
    var sh = cur(st), g = s.range ? parseRange(s.range) : sh.sel.g, dest = parseA1(s.to);
    if (st.edit) commitEdit(st);
    if (rangeText(sh.sel.g) !== rangeText(g)) reselect(st, sh, g, run);
    if (!run.quiet) {
      goTo(st, 'edge', run);
      st.ptr.shape = s.copy ? 'copy' : 'move';
      if (s.copy) st.keys = 'Ctrl';
      st.ptr.down = true;
      st.click += 1;
      run.frame(st, 250);
      pathCells({ c: g.c1, r: g.r1 }, dest).forEach(function (p) {
        st.ghost = rangeText({ c1: p.c, r1: p.r, c2: p.c + g.c2 - g.c1, r2: p.r + g.r2 - g.r1 });
        st.ptr.t = 'ghost';
        st.tip = { at: 'ghost', text: st.ghost, side: 'right' };
        run.pin(st);
        run.frame(st, 150);
      });
      run.frame(st, 250);
    }
    st.ptr.down = false;
    st.ghost = null;
    st.tip = null;
    if (s.ask) {
      // Excel спрашивает, прежде чем затереть заполненные ячейки; блок остаётся на месте, пока не нажато «ОК».
      openDialog(st, demo, { title: 'Microsoft Excel', w: 360, body: [{ text: 'Здесь уже есть данные. Заменить их?' }], buttons: ['ОК', 'Отмена'] });
      return;
    }
    transferBlock(st, st.si, g, st.si, dest, !!s.copy);
    if (!run.quiet) st.ptr.t = 'edge';
  };

  ACTIONS.fill = function (st, s, run) {
    var sh = cur(st), g = s.range ? parseRange(s.range) : sh.sel.g;
    if (st.edit) commitEdit(st);
    if (rangeText(sh.sel.g) !== rangeText(g)) reselect(st, sh, g, run);
    if (s.double) {
      goTo(st, 'fill', run);
      st.ptr.shape = 'fill';
      press(st, run, 'double');
      fillDown(st);
      return;
    }
    var end = parseA1(s.to);
    if (!run.quiet) {
      goTo(st, 'fill', run);
      st.ptr.shape = 'fill';
      st.ptr.down = true;
      st.click += 1;
      run.frame(st, 250);
      var vertical = end.r > g.r2 || end.r < g.r1;
      pathCells({ c: g.c2, r: g.r2 }, vertical ? { c: g.c2, r: end.r } : { c: end.c, r: g.r2 }).forEach(function (p) {
        st.ghost = rangeText({ c1: Math.min(g.c1, p.c), r1: Math.min(g.r1, p.r), c2: Math.max(g.c2, p.c), r2: Math.max(g.r2, p.r) });
        st.ptr.t = 'ghost:fill';
        run.pin(st);
        run.frame(st, 150);
      });
      run.frame(st, 200);
    }
    st.ptr.down = false;
    st.ghost = null;
    autoFill(st, g, end);
    if (!run.quiet) st.ptr.t = 'fill';
  };

  ACTIONS.sheet = function (st, s, run, demo) {
    var op = s.op || 'activate', idx = s.name != null ? sheetIndexByName(st, s.name) : st.si;
    if (st.edit && st.edit.where !== 'sheet') commitEdit(st);
    switch (op) {
      case 'add':
        goTo(st, 'sheet:+', run);
        press(st, run);
        addSheet(st, s.to || s.newName, st.si + 1, s.chart);
        break;
      case 'insert': addSheet(st, s.to || s.newName, idx < 0 ? st.si : idx, s.chart); break;
      case 'activate':
        goTo(st, 'sheet:' + st.sheets[idx].name, run);
        press(st, run);
        st.si = idx;
        break;
      case 'rename':
        ACTIONS.type(st, { target: 'sheet:' + st.sheets[idx].name, text: s.to, key: s.key === undefined ? 'Enter' : s.key }, run, demo);
        if (st.edit && st.edit.where === 'sheet') commitEdit(st);
        break;
      case 'move': {
        var sheet = st.sheets[idx];
        var before = s.before != null ? sheetIndexByName(st, s.before) : st.sheets.length;
        goTo(st, 'sheet:' + sheet.name, run);
        if (!run.quiet) {
          st.ptr.down = true;
          st.click += 1;
          st.ptr.shape = 'sheet';
          st.si = idx;
          run.frame(st, 250);
          st.ghost = 'sheet:' + before;
          st.ptr.t = before < st.sheets.length ? 'sheet:' + st.sheets[before].name : 'sheet:+';
          run.pin(st);
          run.frame(st, 700);
          st.ptr.down = false;
        }
        st.ghost = null;
        st.sheets.splice(idx, 1);
        if (before > idx) before -= 1;
        st.sheets.splice(before, 0, sheet);
        st.si = before;
        if (!run.quiet) { st.ptr.t = 'sheet:' + sheet.name; st.ptr.shape = null; }
        break;
      }
      case 'edit':
        if (idx >= 0) { st.si = idx; st.edit = { where: 'sheet', si: idx, text: st.sheets[idx].name, sel: true }; }
        break;
      case 'delete':
        if (st.sheets.length > 1 && idx >= 0) { st.sheets.splice(idx, 1); st.si = Math.min(idx, st.sheets.length - 1); }
        break;
      case 'color': if (idx >= 0) st.sheets[idx].color = s.color || null; break;
    }
  };

  ACTIONS.open = function (st, s, run, demo) {
    var def = (demo.books || {})[s.book] || {};
    st.book = s.book;
    st.sheets = (def.sheets || [{}]).map(function (d) { return makeSheet(d, st.year); });
    st.si = def.sheet || 0;
    st.sheetCounter = 0;
    st.overlays = [];
    st.backstage = null;
    st.edit = null;
    st.clip = null;
  };

  ACTIONS.chart = function (st, s) {
    var sh = cur(st);
    var at = parseA1(s.at || 'E2');
    var o = { id: s.id || 'chart' + (sh.objects.length + 1), kind: 'chart', type: s.type || 'column', range: s.range, at: a1(at.c, at.r), to: s.to || a1(at.c + 3, at.r + 9), title: s.title, legend: s.legend };
    sh.objects = sh.objects.filter(function (x) { return x.id !== o.id; });
    sh.objects.push(o);
    sh.objSel = o.id;
  };
  ACTIONS.shape = function (st, s, run) {
    var sh = cur(st);
    var o = { id: s.id || 'shape' + (sh.objects.length + 1), kind: 'shape', shape: s.shape || 'rect', at: s.from, to: s.to, text: s.text || '', fill: s.fill, stroke: s.stroke };
    if (!run.quiet) {
      goTo(st, 'tl:' + s.from, run);
      st.ptr.shape = 'fill';
      st.ptr.down = true;
      st.click += 1;
      run.frame(st, 200);
      st.ghost = 'obj:' + s.from + ':' + s.to;
      st.ptr.t = 'br:' + s.to;
      run.pin(st);
      run.frame(st, 700);
      st.ptr.down = false;
      st.ghost = null;
    }
    sh.objects.push(o);
    sh.objSel = o.id;
  };
  ACTIONS.object = function (st, s, run) {
    var sh = cur(st), o = null;
    sh.objects.forEach(function (x) { if (x.id === s.id) o = x; });
    if (!o) return;
    var op = s.op || 'select';
    if (op === 'select') { goTo(st, 'obj:' + o.id, run); press(st, run); sh.objSel = o.id; return; }
    if (op === 'remove') { sh.objects = sh.objects.filter(function (x) { return x !== o; }); sh.objSel = null; return; }
    var p = parseA1(o.at), q = o.to ? parseA1(o.to) : null, d = parseA1(s.to);
    if (op === 'resize') { o.to = s.to; sh.objSel = o.id; return; }
    var moved = clone(o);
    moved.at = s.to;
    if (q) moved.to = a1(q.c + d.c - p.c, q.r + d.r - p.r);
    if (!run.quiet) {
      goTo(st, 'obj:' + o.id, run);
      st.ptr.shape = op === 'copy' ? 'copy' : 'move';
      if (op === 'copy') st.keys = 'Ctrl';
      st.ptr.down = true;
      st.click += 1;
      run.frame(st, 200);
      st.ghost = 'obj:' + moved.at + ':' + (moved.to || moved.at);
      st.ptr.t = 'ghost';
      run.pin(st);
      run.frame(st, 700);
      st.ptr.down = false;
      st.ghost = null;
    }
    if (op === 'copy') { moved.id = s.newId || o.id + '-2'; sh.objects.push(moved); sh.objSel = moved.id; }
    else { Object.assign(o, moved); sh.objSel = o.id; }
  };

  // Панель сообщений между лентой и строкой формул (предупреждение системы безопасности и т. п.).
  ACTIONS.bar = function (st, s) { st.bar = s.op === 'close' ? null : { text: s.text || '', button: s.button || '' }; };

  // Таблица Excel (Ctrl+T): пока активная ячейка в ней, на ленте есть вкладка «Конструктор таблиц».
  ACTIONS.table = function (st, s) {
    var sh = cur(st), g = parseRange(s.range);
    if (!g) { problem('таблица: неверный диапазон «' + s.range + '»'); return; }
    sh.tables = sh.tables.filter(function (t) { return !overlaps(parseRange(t.range), g); });
    if (s.op !== 'remove') sh.tables.push({ range: rangeText(g), name: s.name || 'Таблица' + (sh.tables.length + 1) });
  };

  // Один шаг: основное действие, затем мгновенные then, меню, окно, подсказка, выделение рамкой.
  function applyStep(st, s, run, demo) {
    st.keys = null;
    st.tip = null;
    st.hl = null;
    st.ghost = null;
    st.mouse = null;
    st.caption = s.caption || '';
    var fn = ACTIONS[s['do'] || 'caption'];
    if (!fn) { problem('неизвестный вид шага «' + s['do'] + '»'); fn = ACTIONS.caption; }
    try {
      fn(st, s, run, demo);
      (s.then || []).forEach(function (sub) {
        var q = run.quiet;
        run.quiet = true;
        if (!ACTIONS[sub['do']]) problem('неизвестный вид действия в then: «' + sub['do'] + '»');
        (ACTIONS[sub['do']] || ACTIONS.caption)(st, sub, run, demo);
        run.quiet = q;
      });
      if (s.menu && s['do'] !== 'menu') openMenu(st, demo, s.menu, s);
      if (s.dialog && s['do'] !== 'dialog') openDialog(st, demo, s.dialog);
      if (s.backstage && s['do'] !== 'backstage') openBackstage(st, demo, s.backstage);
    } catch (err) {
      problem('ошибка при выполнении шага «' + (s.caption || '') + '»: ' + err.message);
      if (typeof console !== 'undefined') console.warn('Демонстрация: ошибка в шаге', s, err);
    }
    if (s.keys && !st.keys) st.keys = normKeys(s.keys);
    if (s.tip === true) st.tip = { at: s.target || st.ptr.t, text: true };
    else if (typeof s.tip === 'string') st.tip = { at: s.target || st.ptr.t, text: s.tip };
    else if (s.tip) st.tip = Object.assign({ at: s.target || st.ptr.t }, clone(s.tip));
    if (s.hl) st.hl = (Array.isArray(s.hl) ? s.hl : [s.hl]).map(function (h) { return typeof h === 'string' ? { t: h } : clone(h); });
  }

  Object.assign(CourseDemo, { problems: problems, problem: problem, initialState: initialState,
    cur: cur, Run: Run, BUTTONS: BUTTONS, itemKey: itemKey, normKeys: normKeys, ACTIONS: ACTIONS,
    applyStep: applyStep });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
