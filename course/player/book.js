/* Проигрыватель демонстраций: книга и правка листа — ввод, выделение, формат, объединение,
   вставка и удаление строк и столбцов, перенос блоков, автозаполнение. */
(function (CourseDemo) {
  'use strict';

  var a1 = CourseDemo.a1, clone = CourseDemo.clone, colIndex = CourseDemo.colIndex,
      colName = CourseDemo.colName, DAYS = CourseDemo.DAYS, DAYS2 = CourseDemo.DAYS2,
      eachCell = CourseDemo.eachCell, inRange = CourseDemo.inRange, mapRefs = CourseDemo.mapRefs,
      MON3 = CourseDemo.MON3, MONTHS = CourseDemo.MONTHS, overlaps = CourseDemo.overlaps,
      parseA1 = CourseDemo.parseA1, parseInput = CourseDemo.parseInput,
      parseRange = CourseDemo.parseRange, rangeText = CourseDemo.rangeText,
      refText = CourseDemo.refText, sheetIndexByName = CourseDemo.sheetIndexByName,
      shiftFormula = CourseDemo.shiftFormula;

  function isEmptyCell(cell) { return !cell || (cell.f == null && (cell.v === undefined || cell.v === null || cell.v === '')); }

  function makeSheet(d, year) {
    d = d || {};
    var sh = {
      name: d.name || 'Лист1', cells: {}, widths: {}, heights: {}, merges: [], objects: clone(d.objects) || [],
      color: d.color || null, chart: clone(d.chart) || null,
      tables: (d.tables || []).map(function (t, i) { return typeof t === 'string' ? { range: t, name: 'Таблица' + (i + 1) } : clone(t); }),
      sel: { ac: 0, ar: 0, g: { c1: 0, r1: 0, c2: 0, r2: 0 } }
    };
    Object.keys(d.widths || {}).forEach(function (k) { sh.widths[k.toUpperCase()] = d.widths[k]; });
    Object.keys(d.heights || {}).forEach(function (k) { sh.heights[k] = d.heights[k]; });
    Object.keys(d.cells || {}).forEach(function (k) { putInput(sh, k, d.cells[k], year); });
    Object.keys(d.format || {}).forEach(function (k) { applyFormat(sh, parseRange(k), d.format[k]); });
    (d.merges || []).forEach(function (m) { var g = parseRange(m); if (g) sh.merges.push(rangeText(g)); });
    if (d.select) setSelection(sh, parseRange(d.select));
    return sh;
  }

  function putInput(sh, addr, raw, year) {
    var key = addr.toUpperCase().replace(/\$/g, '');
    var p = parseInput(raw, year);
    var old = sh.cells[key];
    var fmt = old && old.fmt ? clone(old.fmt) : null;
    if (!p) { if (fmt) sh.cells[key] = { fmt: fmt }; else delete sh.cells[key]; return; }
    var cell = {};
    if (p.f) cell.f = p.f; else cell.v = p.v;
    if (p.apos) cell.apos = true;
    if (p.nf) { fmt = fmt || {}; fmt.nf = p.nf; }
    if (fmt) cell.fmt = fmt;
    sh.cells[key] = cell;
  }

  function mergeAt(sh, c, r) {
    for (var i = 0; i < sh.merges.length; i++) {
      var g = parseRange(sh.merges[i]);
      if (inRange(g, c, r)) return g;
    }
    return null;
  }

  function setSelection(sh, g, ac, ar) {
    if (!g) return;
    // Объединённая ячейка выделяется целиком.
    sh.merges.forEach(function (m) {
      var mg = parseRange(m);
      if (!g.cols && !g.rows && overlaps(mg, g)) {
        g = { c1: Math.min(g.c1, mg.c1), r1: Math.min(g.r1, mg.r1), c2: Math.max(g.c2, mg.c2), r2: Math.max(g.r2, mg.r2) };
      }
    });
    sh.sel = { ac: ac == null ? (g.cols || g.rows ? (g.cols ? g.c1 : 0) : g.c1) : ac, ar: ar == null ? (g.rows ? g.r1 : g.cols ? 0 : g.r1) : ar, g: g };
  }
  function selectCell(sh, c, r) {
    var m = mergeAt(sh, c, r);
    if (m) { setSelection(sh, m, m.c1, m.r1); return; }
    setSelection(sh, { c1: c, r1: r, c2: c, r2: r }, c, r);
  }

  var BORDER_KEYS = ['t', 'b', 'l', 'r'];
  function applyBorder(sh, g, preset, line) {
    line = line || 'thin';
    var sides = {};
    if (typeof preset === 'object') { sides = preset; preset = 'object'; }
    var h = Math.min(g.r2, 59), w = Math.min(g.c2, 29);
    for (var r = g.r1; r <= h; r++) {
      for (var c = g.c1; c <= w; c++) {
        var k = a1(c, r), cell = sh.cells[k] || (sh.cells[k] = {});
        var f = cell.fmt = cell.fmt || {};
        var b = f.border = f.border || {};
        var top = r === g.r1, bot = r === h, left = c === g.c1, right = c === w;
        switch (preset) {
          case 'object': BORDER_KEYS.forEach(function (s) { if (s in sides) b[s] = sides[s]; }); break;
          case 'none': delete f.border; break;
          case 'all': b.t = b.b = b.l = b.r = line; break;
          case 'outer': if (top) b.t = line; if (bot) b.b = line; if (left) b.l = line; if (right) b.r = line; break;
          case 'thick-outer': if (top) b.t = 'thick'; if (bot) b.b = 'thick'; if (left) b.l = 'thick'; if (right) b.r = 'thick'; break;
          case 'inner': if (!bot) b.b = line; if (!right) b.r = line; break;
          case 'top': if (top) b.t = line; break;
          case 'bottom': if (bot) b.b = line; break;
          case 'left': if (left) b.l = line; break;
          case 'right': if (right) b.r = line; break;
          case 'double-bottom': if (bot) b.b = 'double'; break;
          case 'thick-bottom': if (bot) b.b = 'thick'; break;
          case 'top-bottom': if (top) b.t = line; if (bot) b.b = line; break;
        }
        if (f.border && !Object.keys(f.border).some(function (s) { return f.border[s]; })) delete f.border;
      }
    }
  }

  // set: {b, i, u, s, font, size, color, fill, align, valign, wrap, rot, indent, nf, border, line}
  function applyFormat(sh, g, set) {
    if (!g || !set) return;
    var plain = {};
    Object.keys(set).forEach(function (k) { if (k !== 'border' && k !== 'line') plain[k] = set[k]; });
    if (Object.keys(plain).length) {
      var h = Math.min(g.r2, 59), w = Math.min(g.c2, 29);
      for (var r = g.r1; r <= h; r++) for (var c = g.c1; c <= w; c++) {
        var k = a1(c, r), cell = sh.cells[k] || (sh.cells[k] = {});
        cell.fmt = cell.fmt || {};
        Object.keys(plain).forEach(function (p) {
          if (plain[p] === null || plain[p] === false && p !== 'wrap') delete cell.fmt[p]; else cell.fmt[p] = plain[p];
        });
      }
    }
    if (set.border) applyBorder(sh, g, set.border, set.line);
  }

  function clearRange(sh, g, what) {
    eachCell(g, function (c, r) {
      var k = a1(c, r), cell = sh.cells[k];
      if (!cell) return;
      if (what === 'formats') { delete cell.fmt; if (isEmptyCell(cell)) delete sh.cells[k]; return; }
      if (what === 'all' || !cell.fmt) { delete sh.cells[k]; return; }
      sh.cells[k] = { fmt: cell.fmt };
    });
  }

  // Вставка (n > 0) или удаление (n < 0) строк/столбцов: ячейки, размеры, объединения и ссылки в формулах.
  function shiftAxis(st, si, axis, at, n) {
    var sh = st.sheets[si], isRow = axis === 'r';
    var del = n < 0, cnt = Math.abs(n), end = at + cnt - 1;
    var moved = {};
    Object.keys(sh.cells).forEach(function (k) {
      var p = parseA1(k), v = isRow ? p.r : p.c;
      if (del && v >= at && v <= end) return;
      if (v >= at) v = del ? v - cnt : v + cnt;
      moved[isRow ? a1(p.c, v) : a1(v, p.r)] = sh.cells[k];
    });
    sh.cells = moved;
    // Как в Excel по умолчанию: вставленные строки берут формат строки выше, столбцы — формат столбца слева.
    if (!del && at > 0) {
      Object.keys(sh.cells).forEach(function (k) {
        var p = parseA1(k), cell = sh.cells[k];
        if ((isRow ? p.r : p.c) !== at - 1 || !cell.fmt) return;
        for (var i = 0; i < cnt; i++) {
          var key = isRow ? a1(p.c, at + i) : a1(at + i, p.r);
          if (!sh.cells[key]) sh.cells[key] = { fmt: clone(cell.fmt) };
        }
      });
    }
    var sizes = isRow ? sh.heights : sh.widths, ns = {};
    Object.keys(sizes).forEach(function (k) {
      var v = isRow ? +k - 1 : colIndex(k);
      if (del && v >= at && v <= end) return;
      if (v >= at) v = del ? v - cnt : v + cnt;
      ns[isRow ? String(v + 1) : colName(v)] = sizes[k];
    });
    if (isRow) sh.heights = ns; else sh.widths = ns;
    sh.merges = sh.merges.map(function (m) {
      var g = parseRange(m), lo = isRow ? 'r1' : 'c1', hi = isRow ? 'r2' : 'c2';
      if (del) {
        if (g[lo] >= at && g[hi] <= end) return null;
        if (g[lo] > end) g[lo] -= cnt; else if (g[lo] >= at) g[lo] = at;
        if (g[hi] > end) g[hi] -= cnt; else if (g[hi] >= at) g[hi] = at - 1;
      } else {
        if (g[lo] >= at) g[lo] += cnt;
        if (g[hi] >= at) g[hi] += cnt;
      }
      return g[hi] >= g[lo] && (g.c2 > g.c1 || g.r2 > g.r1) ? rangeText(g) : null;
    }).filter(Boolean);
    st.sheets.forEach(function (other, oi) {
      Object.keys(other.cells).forEach(function (k) {
        var cell = other.cells[k];
        if (!cell.f) return;
        cell.f = mapRefs(cell.f, function (ref) {
          var here = ref.sheet ? sheetIndexByName(st, ref.sheet) === si : oi === si;
          if (!here) return undefined;
          var key = isRow ? 'r' : 'c';
          if (!del) {
            [ref.a, ref.b].forEach(function (p) { if (p && p[key] >= at) p[key] += cnt; });
            return refText(ref);
          }
          if (!ref.b) {
            if (ref.a[key] >= at && ref.a[key] <= end) return null;
            if (ref.a[key] > end) ref.a[key] -= cnt;
            return refText(ref);
          }
          var lo = Math.min(ref.a[key], ref.b[key]), hi = Math.max(ref.a[key], ref.b[key]);
          if (lo >= at && hi <= end) return null;
          var nlo = lo > end ? lo - cnt : lo >= at ? at : lo;
          var nhi = hi > end ? hi - cnt : hi >= at ? at - 1 : hi;
          if (ref.a[key] <= ref.b[key]) { ref.a[key] = nlo; ref.b[key] = nhi; } else { ref.b[key] = nlo; ref.a[key] = nhi; }
          return refText(ref);
        });
      });
    });
    sh.objects.forEach(function (o) {
      ['at', 'to'].forEach(function (f) {
        var p = o[f] && parseA1(o[f]);
        if (!p) return;
        var v = isRow ? p.r : p.c;
        if (v >= at) v = del ? Math.max(at, v - cnt) : v + cnt;
        o[f] = isRow ? a1(p.c, v) : a1(v, p.r);
      });
    });
  }

  // Excel нумерует новые листы по счётчику книги: после «Лист3» будет «Лист4», даже если «Лист2» удалён.
  function nextSheetName(st) {
    st.sheets.forEach(function (sh) { var m = /^Лист(\d+)$/.exec(sh.name); if (m) st.sheetCounter = Math.max(st.sheetCounter || 0, +m[1]); });
    st.sheetCounter = (st.sheetCounter || 0) + 1;
    return 'Лист' + st.sheetCounter;
  }

  // Перенос блока (перетаскивание, Вырезать/Вставить) или копирование (Ctrl+перетаскивание, Копировать/Вставить).
  function transferBlock(st, fromSi, g, toSi, dest, copy) {
    var src = st.sheets[fromSi], dst = st.sheets[toSi];
    var dc = dest.c - g.c1, dr = dest.r - g.r1;
    var taken = [];
    eachCell(g, function (c, r) { var cell = src.cells[a1(c, r)]; if (cell) taken.push({ c: c, r: r, cell: clone(cell) }); });
    var merges = src.merges.filter(function (m) { var mg = parseRange(m); return mg.c1 >= g.c1 && mg.c2 <= g.c2 && mg.r1 >= g.r1 && mg.r2 <= g.r2; });
    if (!copy) {
      // Ссылки на перенесённые ячейки переезжают вместе с ними.
      st.sheets.forEach(function (other, oi) {
        Object.keys(other.cells).forEach(function (k) {
          var cell = other.cells[k];
          if (!cell.f) return;
          cell.f = mapRefs(cell.f, function (ref) {
            var here = ref.sheet ? sheetIndexByName(st, ref.sheet) === fromSi : oi === fromSi;
            if (!here) return undefined;
            var inside = inRange(g, ref.a.c, ref.a.r) && (!ref.b || inRange(g, ref.b.c, ref.b.r));
            if (!inside) return undefined;
            [ref.a, ref.b].forEach(function (p) { if (p) { p.c += dc; p.r += dr; } });
            if (toSi !== fromSi) ref.sheet = quoteSheet(dst.name);
            return refText(ref);
          });
        });
      });
      taken.forEach(function (t) { var k = a1(t.c, t.r); t.cell = clone(src.cells[k]) || t.cell; delete src.cells[k]; });
      src.merges = src.merges.filter(function (m) { return merges.indexOf(m) < 0; });
    }
    var target = { c1: g.c1 + dc, r1: g.r1 + dr, c2: g.c2 + dc, r2: g.r2 + dr };
    eachCell(target, function (c, r) { delete dst.cells[a1(c, r)]; });
    taken.forEach(function (t) {
      var cell = t.cell;
      if (copy && cell.f) cell.f = shiftFormula(cell.f, dc, dr);
      dst.cells[a1(t.c + dc, t.r + dr)] = cell;
    });
    merges.forEach(function (m) {
      var mg = parseRange(m);
      dst.merges.push(rangeText({ c1: mg.c1 + dc, r1: mg.r1 + dr, c2: mg.c2 + dc, r2: mg.r2 + dr }));
    });
    setSelection(dst, target, target.c1, target.r1);
    return target;
  }
  function quoteSheet(name) { return /^[A-Za-zА-Яа-яЁё_][A-Za-zА-Яа-яЁё0-9_.]*$/.test(name) ? name : "'" + name.replace(/'/g, "''") + "'"; }

  // Автозаполнение: ряд чисел, дат, месяцев, дней недели, «Текст 1» или копии формул со сдвигом.
  function seriesOf(cells, count) {
    var n = cells.length, out = [];
    var allNum = cells.every(function (x) { return x && !x.f && typeof x.v === 'number'; });
    var isDate = allNum && cells[0].fmt && /[ДМГ]/.test(cells[0].fmt.nf || '');
    if (allNum && (n > 1 || isDate)) {
      var step = n > 1 ? (cells[n - 1].v - cells[0].v) / (n - 1) : 1;
      for (var i = 0; i < count; i++) out.push({ v: +(cells[n - 1].v + step * (i + 1)).toPrecision(12), fmt: clone(cells[(n + i) % n].fmt) });
      return out;
    }
    var lists = [MONTHS, MON3, DAYS, DAYS2];
    for (var j = 0; j < count; j++) {
      var base = cells[j % n], k = Math.floor(j / n) + 1;
      if (!base) { out.push(null); continue; }
      var cell = clone(base);
      if (typeof base.v === 'string' && !base.f) {
        var done = false;
        lists.forEach(function (list) {
          if (done) return;
          var idx = list.map(function (x) { return x.toLowerCase(); }).indexOf(base.v.toLowerCase());
          if (idx >= 0) { var nv = list[(idx + n * k) % list.length]; cell.v = base.v === base.v.toUpperCase() ? nv.toUpperCase() : nv; done = true; }
        });
        var m = !done && /^(.*?)(\d+)$/.exec(base.v);
        if (m && m[1]) cell.v = m[1] + (+m[2] + n * k);
      }
      out.push(cell);
    }
    return out;
  }
  function autoFill(st, g, end) {
    var sh = st.sheets[st.si];
    var vertical = end.r > g.r2 || end.r < g.r1;
    var forward = vertical ? end.r > g.r2 : end.c > g.c2;
    var target = {
      c1: Math.min(g.c1, end.c), c2: Math.max(g.c2, vertical ? g.c2 : end.c),
      r1: Math.min(g.r1, end.r), r2: Math.max(g.r2, vertical ? end.r : g.r2)
    };
    if (vertical) { target.c1 = g.c1; target.c2 = g.c2; } else { target.r1 = g.r1; target.r2 = g.r2; }
    var lines = vertical ? g.c2 - g.c1 + 1 : g.r2 - g.r1 + 1;
    var len = vertical ? g.r2 - g.r1 + 1 : g.c2 - g.c1 + 1;
    var count = vertical ? (forward ? end.r - g.r2 : g.r1 - end.r) : (forward ? end.c - g.c2 : g.c1 - end.c);
    for (var L = 0; L < lines; L++) {
      var cells = [];
      for (var i = 0; i < len; i++) {
        var c = vertical ? g.c1 + L : g.c1 + i, r = vertical ? g.r1 + i : g.r1 + L;
        var cell = sh.cells[a1(c, r)];
        cells.push(cell ? Object.assign({ c: c, r: r }, clone(cell)) : null);
      }
      if (!forward) cells.reverse();
      var made = seriesOf(cells, count);
      for (var j = 0; j < count; j++) {
        var off = forward ? j + 1 : -(j + 1);
        var tc = vertical ? g.c1 + L : (forward ? g.c2 : g.c1) + off;
        var tr = vertical ? (forward ? g.r2 : g.r1) + off : g.r1 + L;
        var src = cells[j % len], cellOut = made[j];
        var key = a1(tc, tr);
        if (!cellOut) { delete sh.cells[key]; continue; }
        if (cellOut.f && src) cellOut.f = shiftFormula(src.f, tc - src.c, tr - src.r);
        delete cellOut.c; delete cellOut.r;
        sh.cells[key] = cellOut;
      }
    }
    setSelection(sh, target, g.c1, g.r1);
    return target;
  }

  // Сплошной блок заполненных ячеек вокруг активной (для Ctrl+A и двойного щелчка по маркеру).
  function currentRegion(sh, c, r) {
    var g = { c1: c, c2: c, r1: r, r2: r }, grown = true;
    var filled = function (cc, rr) { return cc >= 0 && rr >= 0 && !isEmptyCell(sh.cells[a1(cc, rr)]); };
    while (grown) {
      grown = false;
      for (var x = g.c1 - 1; x <= g.c2 + 1; x++) {
        if (filled(x, g.r1 - 1)) { g.r1--; grown = true; break; }
        if (filled(x, g.r2 + 1)) { g.r2++; grown = true; break; }
      }
      for (var y = g.r1 - 1; y <= g.r2 + 1 && !grown; y++) {
        if (filled(g.c1 - 1, y)) { g.c1--; grown = true; }
        else if (filled(g.c2 + 1, y)) { g.c2++; grown = true; }
      }
      g.c1 = Math.max(0, g.c1); g.r1 = Math.max(0, g.r1);
    }
    return g;
  }

  Object.assign(CourseDemo, { isEmptyCell: isEmptyCell, makeSheet: makeSheet, putInput: putInput,
    mergeAt: mergeAt, setSelection: setSelection, selectCell: selectCell, BORDER_KEYS: BORDER_KEYS,
    applyBorder: applyBorder, applyFormat: applyFormat, clearRange: clearRange,
    shiftAxis: shiftAxis, nextSheetName: nextSheetName, transferBlock: transferBlock,
    quoteSheet: quoteSheet, autoFill: autoFill, currentRegion: currentRegion });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
