/* Проигрыватель демонстраций: размеры на сцене — шрифт и ширина текста, ширина столбцов,
   высота строк и положение ячеек. */
(function (CourseDemo) {
  'use strict';

  var Calc = CourseDemo.Calc, COL_W = CourseDemo.COL_W, colName = CourseDemo.colName,
      displayOf = CourseDemo.displayOf, FONT = CourseDemo.FONT, FONT_MAP = CourseDemo.FONT_MAP,
      GRID_W = CourseDemo.GRID_W, isEmptyCell = CourseDemo.isEmptyCell,
      mergeAt = CourseDemo.mergeAt, parseA1 = CourseDemo.parseA1, ROW_H = CourseDemo.ROW_H,
      ROWS_H = CourseDemo.ROWS_H;

  var measureCtx = null;
  function fontPx(fmt) { return Math.round(((fmt && fmt.size) || 11) * 14 / 11 * 10) / 10; }
  function fontFamily(fmt) { return FONT_MAP[((fmt && fmt.font) || 'Calibri').toLowerCase()] || FONT; }
  function fontCss(fmt) {
    var f = fmt || {};
    return (f.i ? 'italic ' : '') + (f.b ? 'bold ' : '') + fontPx(f) + 'px ' + fontFamily(f);
  }
  function measure(text, fmt) {
    if (!measureCtx) measureCtx = document.createElement('canvas').getContext('2d');
    measureCtx.font = fontCss(fmt);
    return measureCtx.measureText(text).width;
  }
  function wrapLines(text, width, fmt) {
    var lines = [], line = '';
    String(text).split(/\s+/).forEach(function (word) {
      var tryLine = line ? line + ' ' + word : word;
      if (line && measure(tryLine, fmt) > width) { lines.push(line); line = word; } else line = tryLine;
    });
    if (line) lines.push(line);
    return lines.length ? lines : [''];
  }

  function colWidth(sh, c) { var w = sh.widths[colName(c)]; return w == null ? COL_W : w; }
  function rowHeight(st, sh, r, calc) {
    var h = sh.heights[String(r + 1)];
    if (h != null) return h;
    h = ROW_H;
    var prefix = new RegExp('^[A-Z]+' + (r + 1) + '$');
    Object.keys(sh.cells).forEach(function (k) {
      if (!prefix.test(k)) return;
      var cell = sh.cells[k], f = cell.fmt;
      if (!f) return;
      var px = fontPx(f);
      if (px > 14) h = Math.max(h, Math.round(px * 1.5 + 3));
      if (f.wrap && !isEmptyCell(cell)) {
        var p = parseA1(k);
        if (mergeAt(sh, p.c, p.r)) return;
        var v = cell.f ? (calc || new Calc(st)).value(st.sheets.indexOf(sh), p.c, p.r) : cell.v;
        var n = wrapLines(displayOf(v, f).text, colWidth(sh, p.c) - 8, f).length;
        h = Math.max(h, Math.round(n * px * 1.22 + 8));
      }
      if (f.rot && !isEmptyCell(cell)) {
        var v2 = cell.f ? (calc || new Calc(st)).value(st.sheets.indexOf(sh), parseA1(k).c, r) : cell.v;
        h = Math.max(h, Math.round(measure(displayOf(v2, f).text, f) * Math.abs(Math.sin(f.rot * Math.PI / 180)) + 12));
      }
    });
    return h;
  }
  function autoWidth(st, sh, c) {
    var calc = new Calc(st), si = st.sheets.indexOf(sh), w = 0;
    Object.keys(sh.cells).forEach(function (k) {
      var p = parseA1(k);
      if (p.c !== c || mergeAt(sh, p.c, p.r)) return;
      var cell = sh.cells[k];
      if (isEmptyCell(cell)) return;
      var v = cell.f ? calc.value(si, p.c, p.r) : cell.v;
      w = Math.max(w, measure(displayOf(v, cell.fmt).text, cell.fmt) + 12);
    });
    return w ? Math.ceil(w) : colWidth(sh, c);
  }

  function Layout(st, sh, calc) {
    this.cols = [];
    this.rows = [];
    var x = 0, y = 0, c, r;
    for (c = 0; x <= GRID_W && c < 40; c++) { var w = colWidth(sh, c); this.cols.push({ c: c, x: x, w: w }); x += w; }
    for (r = 0; y <= ROWS_H && r < 60; r++) { var h = rowHeight(st, sh, r, calc); this.rows.push({ r: r, y: y, h: h }); y += h; }
  }
  Layout.prototype.x = function (c) {
    var n = this.cols.length, last = this.cols[n - 1];
    return c < n ? this.cols[c].x : last.x + last.w + (c - n) * COL_W;
  };
  Layout.prototype.y = function (r) {
    var n = this.rows.length, last = this.rows[n - 1];
    return r < n ? this.rows[r].y : last.y + last.h + (r - n) * ROW_H;
  };
  // Прямоугольник диапазона в координатах области ячеек (начало — левый верхний угол A1).
  Layout.prototype.rect = function (g) {
    var r2 = Math.min(g.r2, 200), c2 = Math.min(g.c2, 60);
    var x = this.x(g.c1), y = this.y(g.r1);
    return { x: x, y: y, w: this.x(c2 + 1) - x, h: this.y(r2 + 1) - y };
  };

  Object.assign(CourseDemo, { fontCss: fontCss, measure: measure, colWidth: colWidth,
    rowHeight: rowHeight, autoWidth: autoWidth, Layout: Layout });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
