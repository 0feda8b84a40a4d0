/* Электронный курс «MS Excel»: проигрыватель демонстраций (страницы video/*.html).
   Демонстрация — это данные: список шагов в <script type="application/json" id="demo">.
   Проигрыватель рисует упрощённое окно Excel (HTML и SVG), ведёт указатель, заполняет ячейки,
   открывает меню и окна и показывает подпись к каждому шагу. Формат шагов — в video/README.md.
   Ничего не сохраняет и никуда не отправляет.
   Проигрыватель — файлы player/*.js, которые страница подключает по порядку: base, cells, book,
   layout, steps, ribbon, dialogs, sheetview, view, controls. Каждый кладёт свои имена в общий
   объект CourseDemo и берёт оттуда имена файлов, подключённых раньше.
   Этот файл: размеры сцены, мелочи и адреса ячеек. */
(function (CourseDemo) {
  'use strict';

  var W = 880, H = 520;                       // логический размер сцены, масштабируется под ширину страницы
  var TOP = { tabs: 28, ribbon: 56, fbar: 134, grid: 164, sheets: 474, status: 498 };
  var HEAD_H = 22, HEAD_W = 40, ROW_H = 24, COL_W = 100;
  var GRID_W = W - HEAD_W, ROWS_H = TOP.sheets - TOP.grid - HEAD_H;   // 840 × 288
  var MAXR = 1048576, MAXC = 16384;
  var FONT = "'Liberation Sans', 'DejaVu Sans', Arial, sans-serif";
  var PX_PER_CHAR = 100 / 8.43;               // ширина 8,43 знака = 100 px сцены
  var PX_PER_PT = 24 / 15;                    // высота 15 пт = 24 px сцены
  var REF_COLORS = ['#2c6fd6', '#d6352c', '#7d3fc2', '#1f8a3c', '#c2661f', '#0f8c8c', '#b8318a'];
  var CHART_COLORS = ['#4472c4', '#ed7d31', '#a5a5a5', '#ffc000', '#5b9bd5', '#70ad47'];
  var FONT_MAP = {
    'calibri': FONT, 'arial': FONT,
    'times new roman': "'Liberation Serif', 'DejaVu Serif', 'Times New Roman', serif",
    'cambria': "'Liberation Serif', 'DejaVu Serif', serif",
    'courier new': "'Liberation Mono', 'DejaVu Sans Mono', monospace",
    'consolas': "'Liberation Mono', 'DejaVu Sans Mono', monospace",
    'verdana': "'DejaVu Sans', sans-serif", 'tahoma': "'DejaVu Sans', sans-serif"
  };

  // Мелочи.

  function esc(s) {
    return String(s == null ? '' : s).replace(/&/g, '&amp;').replace(/</g, '&lt;')
      .replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }
  function clone(o) { return o == null ? o : JSON.parse(JSON.stringify(o)); }
  function clamp(v, a, b) { return Math.max(a, Math.min(b, v)); }
  function num(s) { return parseFloat(String(s).replace(/[\s\u00a0]/g, '').replace(',', '.')); }
  function plural(n, one, few, many) {
    var m10 = n % 10, m100 = n % 100;
    if (m10 === 1 && m100 !== 11) return one;
    if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return few;
    return many;
  }
  function decimalText(v, dec) { return v.toFixed(dec).replace('.', ','); }

  // Адреса.

  function colName(c) {
    var s = '';
    c += 1;
    while (c > 0) { var m = (c - 1) % 26; s = String.fromCharCode(65 + m) + s; c = Math.floor((c - 1) / 26); }
    return s;
  }
  function colIndex(s) {
    var n = 0;
    s = s.toUpperCase();
    for (var i = 0; i < s.length; i++) n = n * 26 + (s.charCodeAt(i) - 64);
    return n - 1;
  }
  function a1(c, r) { return colName(c) + (r + 1); }
  function parseA1(s) {
    var m = /^\$?([A-Za-z]{1,3})\$?(\d+)$/.exec(String(s).trim());
    if (!m) return null;
    var c = colIndex(m[1]), r = +m[2] - 1;
    return c >= 0 && c < MAXC && r >= 0 && r < MAXR ? { c: c, r: r } : null;
  }
  // "B2:D5", "C4", "col:C", "row:4", "B:D", "2:5" -> {c1, r1, c2, r2[, cols|rows]}
  function parseRange(s) {
    if (s == null) return null;
    s = String(s).trim();
    var m;
    if ((m = /^col:([A-Za-z]{1,3})$/.exec(s))) s = m[1] + ':' + m[1];
    if ((m = /^row:(\d+)$/.exec(s))) s = m[1] + ':' + m[1];
    if ((m = /^([A-Za-z]{1,3}):([A-Za-z]{1,3})$/.exec(s))) {
      var x = colIndex(m[1]), y = colIndex(m[2]);
      return { c1: Math.min(x, y), c2: Math.max(x, y), r1: 0, r2: MAXR - 1, cols: true };
    }
    if ((m = /^(\d+):(\d+)$/.exec(s))) {
      var p = +m[1] - 1, q = +m[2] - 1;
      if (p < 0 || q < 0) return null;
      return { c1: 0, c2: MAXC - 1, r1: Math.min(p, q), r2: Math.max(p, q), rows: true };
    }
    var parts = s.split(':');
    if (parts.length > 2) return null;
    var a = parseA1(parts[0]), b = parts[1] ? parseA1(parts[1]) : a;
    if (!a || !b) return null;
    return { c1: Math.min(a.c, b.c), c2: Math.max(a.c, b.c), r1: Math.min(a.r, b.r), r2: Math.max(a.r, b.r) };
  }
  function rangeText(g) {
    if (g.cols) return colName(g.c1) + ':' + colName(g.c2);
    if (g.rows) return (g.r1 + 1) + ':' + (g.r2 + 1);
    var t = a1(g.c1, g.r1);
    return g.c1 === g.c2 && g.r1 === g.r2 ? t : t + ':' + a1(g.c2, g.r2);
  }
  function inRange(g, c, r) { return g && c >= g.c1 && c <= g.c2 && r >= g.r1 && r <= g.r2; }
  function overlaps(a, b) { return a.c1 <= b.c2 && b.c1 <= a.c2 && a.r1 <= b.r2 && b.r1 <= a.r2; }
  // Клетки диапазона, но не дальше разумного края (целый столбец — это миллион строк).
  function eachCell(g, fn) {
    var r2 = Math.min(g.r2, 199), c2 = Math.min(g.c2, 59);
    for (var r = g.r1; r <= r2; r++) for (var c = g.c1; c <= c2; c++) fn(c, r);
  }

  Object.assign(CourseDemo, { W: W, H: H, TOP: TOP, HEAD_H: HEAD_H, HEAD_W: HEAD_W, ROW_H: ROW_H,
    COL_W: COL_W, GRID_W: GRID_W, ROWS_H: ROWS_H, MAXR: MAXR, MAXC: MAXC, FONT: FONT,
    PX_PER_CHAR: PX_PER_CHAR, PX_PER_PT: PX_PER_PT, REF_COLORS: REF_COLORS,
    CHART_COLORS: CHART_COLORS, FONT_MAP: FONT_MAP, esc: esc, clone: clone, clamp: clamp, num: num,
    plural: plural, decimalText: decimalText, colName: colName, colIndex: colIndex, a1: a1,
    parseA1: parseA1, parseRange: parseRange, rangeText: rangeText, inRange: inRange,
    overlaps: overlaps, eachCell: eachCell });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
