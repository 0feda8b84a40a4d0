/* Электронный курс «MS Excel»: проигрыватель демонстраций (страницы video/*.html).
   Демонстрация — это данные: список шагов в <script type="application/json" id="demo">.
   Проигрыватель рисует упрощённое окно Excel (HTML и SVG), ведёт указатель, заполняет ячейки,
   открывает меню и окна и показывает подпись к каждому шагу. Формат шагов — в video/README.md.
   Ничего не сохраняет и никуда не отправляет. */
(function () {
  'use strict';

  /* ================= Размеры сцены ================= */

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

  /* ================= Мелочи ================= */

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

  /* ================= Адреса ================= */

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

  /* ================= Значения: ввод и отображение ================= */

  var EPOCH = Date.UTC(1899, 11, 30);
  var MON3 = ['янв', 'фев', 'мар', 'апр', 'май', 'июн', 'июл', 'авг', 'сен', 'окт', 'ноя', 'дек'];
  var MONTHS = ['Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь', 'Июль', 'Август', 'Сентябрь',
    'Октябрь', 'Ноябрь', 'Декабрь'];
  var DAYS = ['Понедельник', 'Вторник', 'Среда', 'Четверг', 'Пятница', 'Суббота', 'Воскресенье'];
  var DAYS2 = ['Пн', 'Вт', 'Ср', 'Чт', 'Пт', 'Сб', 'Вс'];

  function serial(y, m, d) {
    if (y < 100) y += y < 30 ? 2000 : 1900;
    var t = Date.UTC(y, m - 1, d);
    var dt = new Date(t);
    if (m < 1 || m > 12 || dt.getUTCMonth() !== m - 1 || dt.getUTCDate() !== d) return null;
    return Math.round((t - EPOCH) / 864e5);
  }
  function fromSerial(n) {
    var dt = new Date(EPOCH + Math.floor(n) * 864e5);
    return { y: dt.getUTCFullYear(), m: dt.getUTCMonth() + 1, d: dt.getUTCDate() };
  }
  function isErr(v) { return v !== null && typeof v === 'object' && typeof v.e === 'string'; }
  function E(code) { return { e: code }; }

  // Что получится в ячейке, если напечатать текст: {v, f, apos, nf}. Так же разбираются данные страниц.
  function parseInput(raw, year) {
    var s = String(raw == null ? '' : raw);
    if (s === '') return null;
    if (s.charAt(0) === "'") return { v: s.slice(1), apos: true };
    if (s.charAt(0) === '=' && s.length > 1) return { f: normalizeFormula(s) };
    var t = s.trim(), m;
    if (/^(ИСТИНА|ЛОЖЬ)$/i.test(t)) return { v: t.toUpperCase() === 'ИСТИНА' };
    if ((m = /^([-+]?\d[\d \u00a0]*(?:,\d+)?)\s*%$/.exec(t)) && /^[-+]?\d{1,3}([ \u00a0]\d{3})*(,\d+)?$|^[-+]?\d+(,\d+)?$/.test(m[1]))
      return { v: num(m[1]) / 100, nf: m[1].indexOf(',') >= 0 ? '0,00%' : '0%' };
    if (/^[-+]?\d+(,\d+)?([Ee][-+]?\d+)?$/.test(t)) return { v: num(t) };
    if ((m = /^[-+]?\d{1,3}(?:[ \u00a0]\d{3})+(,\d+)?$/.exec(t))) return { v: num(t), nf: m[1] ? '# ##0,00' : '# ##0' };
    if ((m = /^(-?)(\d+) (\d+)\/(\d+)$/.exec(t)) && +m[4] > 0 && +m[3] < +m[4]) {
      var fv = +m[2] + (+m[3]) / (+m[4]);
      return { v: m[1] ? -fv : fv, nf: +m[4] < 10 ? '# ?/?' : '# ??/??' };
    }
    if ((m = /^(\d{1,2})[./](\d{1,2})[./](\d{2}|\d{4})$/.exec(t))) {
      var sd = serial(+m[3], +m[2], +m[1]);
      if (sd != null) return { v: sd, nf: 'ДД.ММ.ГГГГ' };
    }
    if ((m = /^(\d{1,2})[./](\d{1,2})$/.exec(t))) {
      var sm = serial(year || 2025, +m[2], +m[1]);
      if (sm != null) return { v: sm, nf: 'ДД.МММ' };
    }
    if ((m = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/.exec(t)) && +m[1] < 24 && +m[2] < 60)
      return { v: (+m[1] * 3600 + +m[2] * 60 + (+m[3] || 0)) / 86400, nf: m[3] ? 'ч:мм:сс' : 'ч:мм' };
    return { v: s };
  }

  // Общий формат: до 11 знаков, запятая в дробной части.
  function generalText(v) {
    if (!isFinite(v)) return '#ЧИСЛО!';
    var a = Math.abs(v);
    if (Number.isInteger(v) && a < 1e11) return String(v);
    if (a >= 1e11 || (a < 1e-9 && a !== 0)) {
      return v.toExponential(5).replace(/\.?0+e/, 'e').replace('.', ',').replace('e', 'E').replace(/E([+-])(\d)$/, 'E$10$2');
    }
    var s = String(+v.toPrecision(10));
    if (s.length > 11) {
      var intLen = String(Math.trunc(a)).length + (v < 0 ? 1 : 0);
      s = String(+v.toFixed(Math.max(0, 10 - intLen)));
    }
    return s.replace('.', ',');
  }

  function groupThousands(intStr) { return intStr.replace(/\B(?=(\d{3})+(?!\d))/g, '\u00a0'); }

  function fractionText(v, maxDen) {
    var sign = v < 0 ? '-' : '';
    v = Math.abs(v);
    var whole = Math.floor(v), frac = v - whole, best = [0, 1], bestErr = frac;
    for (var d = 1; d <= maxDen; d++) {
      var n = Math.round(frac * d), e = Math.abs(frac - n / d);
      if (e < bestErr - 1e-12) { best = [n, d]; bestErr = e; }
    }
    if (best[0] === best[1]) { whole += 1; best = [0, 1]; }
    if (best[0] === 0) return sign + whole;
    return sign + (whole ? whole + ' ' : '') + best[0] + '/' + best[1];
  }

  function dateText(v, nf) {
    var d = fromSerial(v), secs = Math.round((v - Math.floor(v)) * 86400);
    var hh = Math.floor(secs / 3600), mi = Math.floor(secs / 60) % 60, ss = secs % 60;
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    return nf.replace(/ГГГГ|ГГ|ММММ|МММ|ММ|ДДДД|ДД|Д|чч|ч|мм|сс/g, function (t) {
      switch (t) {
        case 'ГГГГ': return String(d.y);
        case 'ГГ': return two(d.y % 100);
        case 'ММММ': return MONTHS[d.m - 1];
        case 'МММ': return MON3[d.m - 1];
        case 'ММ': return two(d.m);
        case 'ДДДД': return DAYS[(new Date(EPOCH + Math.floor(v) * 864e5).getUTCDay() + 6) % 7];
        case 'ДД': return two(d.d);
        case 'Д': return String(d.d);
        case 'чч': return two(hh);
        case 'ч': return String(hh);
        case 'мм': return two(mi);
        case 'сс': return two(ss);
      }
      return t;
    });
  }

  // Число в формате, записанном кодом в русской нотации: "0,00", "# ##0", "0%", "# ##0,00 ₽", "ДД.ММ.ГГГГ", "# ?/?", "@".
  function formatNumber(v, nf) {
    if (!nf || nf === 'general' || nf === 'Общий') return generalText(v);
    if (/[ДМГ]|ч:/.test(nf)) return dateText(v, nf);
    if (nf.indexOf('/') >= 0) return fractionText(v, /\?\?\/\?\?/.test(nf) ? 99 : 9);
    var pct = nf.indexOf('%') >= 0;
    if (pct) v = v * 100;
    var m = /[#0](?:[#0 \u00a0]*[#0])?(?:,0+)?/.exec(nf);
    if (!m) return generalText(v);
    var core = m[0], dec = (core.split(',')[1] || '').length;
    var sep = /[#0][ \u00a0][#0]/.test(core);
    var t = Math.abs(v).toFixed(dec).split('.');
    var body = (sep ? groupThousands(t[0]) : t[0]) + (dec ? ',' + t[1] : '');
    var neg = v < 0 && +Math.abs(v).toFixed(dec) !== 0;
    return (neg ? '-' : '') + nf.slice(0, m.index) + body + nf.slice(m.index + core.length);
  }

  // Текст, который виден в ячейке, и выравнивание по умолчанию.
  function displayOf(v, fmt) {
    var nf = fmt && fmt.nf;
    if (v === null || v === undefined || v === '') return { text: '', align: 'l' };
    if (isErr(v)) return { text: v.e, align: 'c', err: true };
    if (typeof v === 'boolean') return { text: v ? 'ИСТИНА' : 'ЛОЖЬ', align: 'c' };
    if (typeof v === 'number') return { text: formatNumber(v, nf), align: 'r', num: true };
    return { text: String(v), align: 'l' };
  }

  // Что показывает строка формул для ячейки.
  function fbarText(cell) {
    if (!cell) return '';
    if (cell.f) return cell.f;
    var v = cell.v, nf = cell.fmt && cell.fmt.nf;
    if (v === null || v === undefined) return '';
    if (typeof v === 'boolean') return v ? 'ИСТИНА' : 'ЛОЖЬ';
    if (typeof v === 'number') {
      if (nf && /[ДМГ]/.test(nf)) return dateText(v, 'ДД.ММ.ГГГГ') + (v % 1 ? ' ' + dateText(v, 'ч:мм:сс') : '');
      if (nf && /ч:/.test(nf) && v < 1) return dateText(v, 'ч:мм:сс');
      if (nf && nf.indexOf('%') >= 0) return generalText(+(v * 100).toPrecision(12)) + '%';
      return generalText(v);
    }
    return (cell.apos ? "'" : '') + v;
  }

  function numberFormatName(nf) {
    if (!nf || nf === 'general') return 'Общий';
    if (/ч:/.test(nf) && !/[ДМГ]/.test(nf)) return 'Время';
    if (/[ДМГ]/.test(nf)) return 'Дата';
    if (nf === '@') return 'Текстовый';
    if (nf.indexOf('/') >= 0) return 'Дробный';
    if (nf.indexOf('%') >= 0) return 'Процентный';
    if (/[₽$€]|р\./.test(nf)) return 'Денежный';
    return 'Числовой';
  }

  /* ================= Формулы ================= */

  var L = 'A-Za-zА-Яа-яЁё_';
  var RX = {
    ws: /^\s+/,
    str: /^"(?:[^"]|"")*"/,
    err: /^#(?:ССЫЛКА!|ДЕЛ\/0!|ЗНАЧ!|ИМЯ\?|Н\/Д|ЧИСЛО!|ПУСТО!)/,
    ref: new RegExp('^(?:(\'(?:[^\']|\'\')+\'|[' + L + '][' + L + '0-9.]*)!)?(\\$?[A-Za-z]{1,3}\\$?\\d+)(?::(\\$?[A-Za-z]{1,3}\\$?\\d+))?(?![' + L + '0-9(!])'),
    num: /^\d+(?:,\d+)?(?:[Ee][+-]?\d+)?/,
    fn: new RegExp('^[' + L + '][' + L + '0-9.]*(?=\\s*\\()'),
    name: new RegExp('^[' + L + '][' + L + '0-9.]*'),
    op: /^(?:<>|<=|>=|[-+*\/^&=<>%();:])/
  };

  // Лексемы с исходным текстом (s), чтобы формулу можно было собрать обратно без потерь.
  function tokenize(src) {
    var out = [], i = 0, m;
    while (i < src.length) {
      var rest = src.slice(i), tok = null;
      if ((m = RX.ws.exec(rest))) tok = { t: 'ws' };
      else if ((m = RX.str.exec(rest))) tok = { t: 'str', v: m[0].slice(1, -1).replace(/""/g, '"') };
      else if ((m = RX.err.exec(rest))) tok = { t: 'err', v: m[0] };
      else if ((m = RX.ref.exec(rest))) tok = { t: 'ref', sheet: m[1] || null, a: m[2], b: m[3] || null };
      else if ((m = RX.num.exec(rest))) tok = { t: 'num', v: num(m[0]) };
      else if ((m = RX.fn.exec(rest))) tok = { t: 'fn', v: m[0].toUpperCase() };
      else if ((m = RX.name.exec(rest))) tok = { t: 'name', v: m[0] };
      else if ((m = RX.op.exec(rest))) tok = { t: 'op', v: m[0] };
      else { m = [rest.charAt(0)]; tok = { t: 'bad', v: m[0] }; }
      tok.s = m[0];
      out.push(tok);
      i += m[0].length;
    }
    return out;
  }

  function normalizeFormula(f) {
    if (f.charAt(0) !== '=') return f;
    return '=' + tokenize(f.slice(1)).map(function (t) {
      if (t.t === 'ref') return (t.sheet ? t.sheet + '!' : '') + t.a.toUpperCase() + (t.b ? ':' + t.b.toUpperCase() : '');
      if (t.t === 'fn') return t.v;
      if (t.t === 'name' && /^(истина|ложь)$/i.test(t.s)) return t.s.toUpperCase();
      return t.s;
    }).join('');
  }

  function refPart(s) {
    var m = /^(\$?)([A-Za-z]{1,3})(\$?)(\d+)$/.exec(s);
    return { ca: !!m[1], c: colIndex(m[2]), ra: !!m[3], r: +m[4] - 1 };
  }
  function refPartText(p) {
    if (p.c < 0 || p.r < 0 || p.c >= MAXC || p.r >= MAXR) return null;
    return (p.ca ? '$' : '') + colName(p.c) + (p.ra ? '$' : '') + (p.r + 1);
  }

  // Переписать ссылки формулы: fn(ref) -> новый текст ссылки или null (тогда #ССЫЛКА!).
  // ref = {sheet, a: part, b: part|null}; part = {ca, c, ra, r}.
  function mapRefs(formula, fn) {
    if (!formula || formula.charAt(0) !== '=') return formula;
    return '=' + tokenize(formula.slice(1)).map(function (t) {
      if (t.t !== 'ref') return t.s;
      var ref = { sheet: t.sheet, a: refPart(t.a), b: t.b ? refPart(t.b) : null };
      var out = fn(ref);
      if (out === undefined) return t.s;
      if (out === null) return '#ССЫЛКА!';
      return out;
    }).join('');
  }
  function refText(ref) {
    var a = refPartText(ref.a), b = ref.b ? refPartText(ref.b) : '';
    if (a === null || b === null) return null;
    return (ref.sheet ? ref.sheet + '!' : '') + a + (ref.b ? ':' + b : '');
  }
  // Копирование формулы со сдвигом: относительные части ссылок смещаются.
  function shiftFormula(f, dc, dr) {
    return mapRefs(f, function (ref) {
      [ref.a, ref.b].forEach(function (p) {
        if (!p) return;
        if (!p.ca) p.c += dc;
        if (!p.ra) p.r += dr;
      });
      return refText(ref);
    });
  }

  function parseFormula(f) {
    var toks = tokenize(f.slice(1)).filter(function (t) { return t.t !== 'ws'; });
    var p = 0;
    function peek() { return toks[p]; }
    function isOp(v) { var t = toks[p]; return t && t.t === 'op' && t.v === v; }
    function fail() { throw new Error('formula'); }
    function cmp() {
      var a = concat();
      while (peek() && peek().t === 'op' && /^(=|<>|<|>|<=|>=)$/.test(peek().v)) { var o = toks[p++].v; a = { k: 'bin', o: o, a: a, b: concat() }; }
      return a;
    }
    function concat() { var a = add(); while (isOp('&')) { p++; a = { k: 'bin', o: '&', a: a, b: add() }; } return a; }
    function add() { var a = mul(); while (isOp('+') || isOp('-')) { var o = toks[p++].v; a = { k: 'bin', o: o, a: a, b: mul() }; } return a; }
    function mul() { var a = pow(); while (isOp('*') || isOp('/')) { var o = toks[p++].v; a = { k: 'bin', o: o, a: a, b: pow() }; } return a; }
    function pow() { var a = pct(); while (isOp('^')) { p++; a = { k: 'bin', o: '^', a: a, b: pct() }; } return a; }
    function pct() { var a = unary(); while (isOp('%')) { p++; a = { k: 'pct', a: a }; } return a; }
    function unary() {
      if (isOp('-')) { p++; return { k: 'neg', a: unary() }; }
      if (isOp('+')) { p++; return unary(); }
      return primary();
    }
    function primary() {
      var t = toks[p++];
      if (!t) fail();
      if (t.t === 'num') return { k: 'val', v: t.v };
      if (t.t === 'str') return { k: 'val', v: t.v };
      if (t.t === 'err') return { k: 'val', v: E(t.v) };
      if (t.t === 'ref') return { k: 'ref', sheet: t.sheet, a: refPart(t.a), b: t.b ? refPart(t.b) : null };
      if (t.t === 'name') {
        if (/^истина$/i.test(t.v)) return { k: 'val', v: true };
        if (/^ложь$/i.test(t.v)) return { k: 'val', v: false };
        return { k: 'name', v: t.v };
      }
      if (t.t === 'fn') {
        if (!isOp('(')) fail();
        p++;
        var args = [];
        if (isOp(')')) { p++; return { k: 'fn', v: t.v, args: args }; }
        for (;;) {
          if (isOp(';') || isOp(')')) args.push({ k: 'val', v: null }); else args.push(cmp());
          if (isOp(';')) { p++; continue; }
          if (isOp(')')) { p++; break; }
          fail();
        }
        return { k: 'fn', v: t.v, args: args };
      }
      if (t.t === 'op' && t.v === '(') { var e = cmp(); if (!isOp(')')) fail(); p++; return e; }
      fail();
    }
    var tree = cmp();
    if (p < toks.length) fail();
    return tree;
  }

  var parsedCache = {};
  function parsed(f) {
    if (!(f in parsedCache)) {
      try { parsedCache[f] = parseFormula(f); } catch (e) { parsedCache[f] = { k: 'val', v: E('#ИМЯ?') }; }
    }
    return parsedCache[f];
  }

  function toNum(v) {
    if (v === null || v === undefined || v === '') return 0;
    if (typeof v === 'number') return v;
    if (typeof v === 'boolean') return v ? 1 : 0;
    if (isErr(v)) return v;
    var p = parseInput(String(v).trim(), 2025);
    if (p && typeof p.v === 'number') return p.v;
    return E('#ЗНАЧ!');
  }
  function toStr(v) {
    if (v === null || v === undefined) return '';
    if (typeof v === 'boolean') return v ? 'ИСТИНА' : 'ЛОЖЬ';
    if (typeof v === 'number') return generalText(v);
    return String(v);
  }
  function toBool(v) {
    if (typeof v === 'boolean') return v;
    if (typeof v === 'number') return v !== 0;
    if (v === null || v === undefined) return false;
    if (isErr(v)) return v;
    if (/^истина$/i.test(v)) return true;
    if (/^ложь$/i.test(v)) return false;
    return E('#ЗНАЧ!');
  }
  function scalar(v) { return v && v.rg ? (v.rows[0] ? v.rows[0][0] : null) : v; }
  // Все значения аргументов: из диапазонов — как есть (пустые пропускаются), прямые — с пометкой.
  function flat(args) {
    var out = [];
    args.forEach(function (a) {
      if (a && a.rg) a.rows.forEach(function (row) { row.forEach(function (v) { if (v !== null) out.push({ v: v, rg: true }); }); });
      else out.push({ v: a, rg: false });
    });
    return out;
  }
  function numbersOf(args) {
    var out = [];
    var list = flat(args);
    for (var i = 0; i < list.length; i++) {
      var x = list[i];
      if (isErr(x.v)) return x.v;
      if (x.rg) { if (typeof x.v === 'number') out.push(x.v); }
      else if (x.v !== null) { var n = toNum(x.v); if (isErr(n)) return n; out.push(n); }
    }
    return out;
  }
  function criterion(c) {
    var m = /^(<>|<=|>=|=|<|>)?(.*)$/.exec(toStr(c));
    var op = m[1] || '=', rhs = m[2], n = toNum(rhs), isNum = typeof n === 'number' && rhs !== '';
    return function (v) {
      if (isNum && typeof v === 'number') {
        switch (op) { case '=': return v === n; case '<>': return v !== n; case '<': return v < n; case '>': return v > n; case '<=': return v <= n; case '>=': return v >= n; }
      }
      var s = toStr(v).toLowerCase(), r = rhs.toLowerCase();
      if (op === '=') return s === r;
      if (op === '<>') return s !== r;
      return false;
    };
  }
  function round(v, d) { var k = Math.pow(10, d); return Math.round((v + (v >= 0 ? 1e-12 : -1e-12)) * k) / k; }

  var FUNCS = {
    'СУММ': function (a) { var n = numbersOf(a); return isErr(n) ? n : n.reduce(function (s, x) { return s + x; }, 0); },
    'СРЗНАЧ': function (a) { var n = numbersOf(a); if (isErr(n)) return n; return n.length ? FUNCS['СУММ'](a) / n.length : E('#ДЕЛ/0!'); },
    'МАКС': function (a) { var n = numbersOf(a); return isErr(n) ? n : n.length ? Math.max.apply(null, n) : 0; },
    'МИН': function (a) { var n = numbersOf(a); return isErr(n) ? n : n.length ? Math.min.apply(null, n) : 0; },
    'СЧЁТ': function (a) { return flat(a).filter(function (x) { return typeof x.v === 'number' || (!x.rg && typeof toNum(x.v) === 'number' && x.v !== null); }).length; },
    'СЧЁТЗ': function (a) { return flat(a).filter(function (x) { return x.v !== null && x.v !== ''; }).length; },
    'ПРОИЗВЕД': function (a) { var n = numbersOf(a); return isErr(n) ? n : n.reduce(function (s, x) { return s * x; }, 1); },
    'ОКРУГЛ': function (a) { var x = toNum(scalar(a[0])), d = toNum(scalar(a[1])); if (isErr(x)) return x; if (isErr(d)) return d; return round(x, Math.trunc(d)); },
    'ABS': function (a) { var x = toNum(scalar(a[0])); return isErr(x) ? x : Math.abs(x); },
    'КОРЕНЬ': function (a) { var x = toNum(scalar(a[0])); return isErr(x) ? x : x < 0 ? E('#ЧИСЛО!') : Math.sqrt(x); },
    'СТЕПЕНЬ': function (a) { var x = toNum(scalar(a[0])), y = toNum(scalar(a[1])); return isErr(x) ? x : isErr(y) ? y : Math.pow(x, y); },
    'ЦЕЛОЕ': function (a) { var x = toNum(scalar(a[0])); return isErr(x) ? x : Math.floor(x); },
    'ОСТАТ': function (a) { var x = toNum(scalar(a[0])), y = toNum(scalar(a[1])); if (isErr(x)) return x; if (isErr(y)) return y; return y === 0 ? E('#ДЕЛ/0!') : x - y * Math.floor(x / y); },
    'ЕСЛИ': function (a) { var c = toBool(scalar(a[0])); if (isErr(c)) return c; var r = c ? a[1] : a[2]; return r === undefined ? (c ? true : false) : scalar(r) === null ? 0 : scalar(r); },
    'И': function (a) { var l = flat(a); for (var i = 0; i < l.length; i++) { var b = toBool(l[i].v); if (isErr(b)) return b; if (!b) return false; } return true; },
    'ИЛИ': function (a) { var l = flat(a); for (var i = 0; i < l.length; i++) { var b = toBool(l[i].v); if (isErr(b)) return b; if (b) return true; } return false; },
    'НЕ': function (a) { var b = toBool(scalar(a[0])); return isErr(b) ? b : !b; },
    'СЧЁТЕСЛИ': function (a) { var f = criterion(scalar(a[1])); var n = 0; (a[0] && a[0].rows || []).forEach(function (row) { row.forEach(function (v) { if (f(v)) n++; }); }); return n; },
    'СУММЕСЛИ': function (a) {
      var f = criterion(scalar(a[1])), src = a[0] && a[0].rows || [], sum = a[2] && a[2].rows || src, s = 0;
      src.forEach(function (row, i) { row.forEach(function (v, j) { if (f(v) && sum[i] && typeof sum[i][j] === 'number') s += sum[i][j]; }); });
      return s;
    },
    'ВПР': function (a) {
      var key = scalar(a[0]), tab = a[1] && a[1].rows, col = toNum(scalar(a[2])), exact = a[3] !== undefined && !toBool(scalar(a[3]));
      if (!tab || isErr(col) || col < 1 || col > tab[0].length) return E('#ССЫЛКА!');
      var hit = -1;
      for (var i = 0; i < tab.length; i++) {
        var v = tab[i][0];
        if (exact) { if (toStr(v).toLowerCase() === toStr(key).toLowerCase()) { hit = i; break; } }
        else if (typeof v === 'number' && typeof key === 'number' ? v <= key : toStr(v).toLowerCase() <= toStr(key).toLowerCase()) hit = i;
      }
      return hit < 0 ? E('#Н/Д') : tab[hit][col - 1] === null ? 0 : tab[hit][col - 1];
    },
    'АПЛ': function (a) { var c = toNum(scalar(a[0])), s = toNum(scalar(a[1])), l = toNum(scalar(a[2])); if ([c, s, l].some(isErr)) return E('#ЗНАЧ!'); return l === 0 ? E('#ДЕЛ/0!') : (c - s) / l; },
    'ПЛТ': function (a) {
      var r = toNum(scalar(a[0])), n = toNum(scalar(a[1])), pv = toNum(scalar(a[2])), fv = a[3] ? toNum(scalar(a[3])) : 0, ty = a[4] ? toNum(scalar(a[4])) : 0;
      if ([r, n, pv, fv, ty].some(isErr)) return E('#ЗНАЧ!');
      if (r === 0) return -(pv + fv) / n;
      var q = Math.pow(1 + r, n);
      return -(r * (pv * q + fv)) / ((1 + r * ty) * (q - 1));
    },
    'СЕГОДНЯ': function (a, ctx) { return ctx.today; },
    'СЦЕП': function (a) { return flat(a).map(function (x) { return toStr(x.v); }).join(''); },
    'ДЛСТР': function (a) { return toStr(scalar(a[0])).length; },
    'ПРОПИСН': function (a) { return toStr(scalar(a[0])).toUpperCase(); }
  };
  FUNCS['СЦЕПИТЬ'] = FUNCS['СЦЕП'];
  FUNCS['СЧЕТ'] = FUNCS['СЧЁТ'];
  FUNCS['СЧЕТЗ'] = FUNCS['СЧЁТЗ'];
  FUNCS['СЧЕТЕСЛИ'] = FUNCS['СЧЁТЕСЛИ'];

  function sheetIndexByName(st, name) {
    var n = name.replace(/^'|'$/g, '').replace(/''/g, "'").toLowerCase();
    for (var i = 0; i < st.sheets.length; i++) if (st.sheets[i].name.toLowerCase() === n) return i;
    return -1;
  }

  // Вычислитель книги: значения ячеек с запоминанием, циклические ссылки дают 0.
  function Calc(st) { this.st = st; this.memo = {}; this.busy = {}; this.today = st.today; }
  Calc.prototype.value = function (si, c, r) {
    var key = si + ':' + c + ':' + r;
    if (key in this.memo) return this.memo[key];
    var sh = this.st.sheets[si];
    var cell = sh && sh.cells[a1(c, r)];
    if (!cell) return null;
    if (!cell.f) return cell.v === undefined ? null : cell.v;
    if (this.busy[key]) return 0;
    this.busy[key] = true;
    var v;
    try { v = scalar(this.ev(parsed(cell.f), si)); } catch (e) { v = E('#ИМЯ?'); }
    delete this.busy[key];
    if (v === null) v = 0;
    if (typeof v === 'number' && !isFinite(v)) v = E('#ЧИСЛО!');
    this.memo[key] = v;
    return v;
  };
  Calc.prototype.rangeVals = function (si, g) {
    var rows = [];
    var r2 = Math.min(g.r2, 199), c2 = Math.min(g.c2, 59);
    for (var r = g.r1; r <= r2; r++) {
      var row = [];
      for (var c = g.c1; c <= c2; c++) row.push(this.value(si, c, r));
      rows.push(row);
    }
    return { rg: true, rows: rows };
  };
  Calc.prototype.ev = function (n, si) {
    var self = this;
    switch (n.k) {
      case 'val': return n.v;
      case 'ref': {
        var s2 = si;
        if (n.sheet) { s2 = sheetIndexByName(this.st, n.sheet); if (s2 < 0) return E('#ССЫЛКА!'); }
        if (!n.b) return this.value(s2, n.a.c, n.a.r);
        return this.rangeVals(s2, { c1: Math.min(n.a.c, n.b.c), c2: Math.max(n.a.c, n.b.c), r1: Math.min(n.a.r, n.b.r), r2: Math.max(n.a.r, n.b.r) });
      }
      case 'name': {
        var target = this.st.names && this.st.names[n.v.toLowerCase()];
        if (!target) return E('#ИМЯ?');
        return this.ev(parsed('=' + target), si);
      }
      case 'neg': { var x = toNum(scalar(this.ev(n.a, si))); return isErr(x) ? x : -x; }
      case 'pct': { var y = toNum(scalar(this.ev(n.a, si))); return isErr(y) ? y : y / 100; }
      case 'fn': {
        var f = FUNCS[n.v];
        if (!f) return E('#ИМЯ?');
        var args = n.args.map(function (a) { return self.ev(a, si); });
        return f(args, this);
      }
      case 'bin': {
        var a = scalar(this.ev(n.a, si)), b = scalar(this.ev(n.b, si));
        if (isErr(a)) return a;
        if (isErr(b)) return b;
        if (n.o === '&') return toStr(a) + toStr(b);
        if (/^(=|<>|<|>|<=|>=)$/.test(n.o)) {
          if (a === null) a = typeof b === 'string' ? '' : 0;
          if (b === null) b = typeof a === 'string' ? '' : 0;
          var ka = typeof a === 'string' ? 1 : typeof a === 'boolean' ? 2 : 0;
          var kb = typeof b === 'string' ? 1 : typeof b === 'boolean' ? 2 : 0;
          var d = ka !== kb ? ka - kb : ka === 1 ? a.toLowerCase().localeCompare(b.toLowerCase()) : (a > b) - (a < b);
          switch (n.o) { case '=': return d === 0; case '<>': return d !== 0; case '<': return d < 0; case '>': return d > 0; case '<=': return d <= 0; case '>=': return d >= 0; }
        }
        var p = toNum(a), q = toNum(b);
        if (isErr(p)) return p;
        if (isErr(q)) return q;
        switch (n.o) {
          case '+': return p + q;
          case '-': return p - q;
          case '*': return p * q;
          case '/': return q === 0 ? E('#ДЕЛ/0!') : p / q;
          case '^': return Math.pow(p, q);
        }
      }
    }
    return E('#ИМЯ?');
  };

  /* ================= Книга: листы и ячейки ================= */

  function isEmptyCell(cell) { return !cell || (cell.f == null && (cell.v === undefined || cell.v === null || cell.v === '')); }

  function makeSheet(d, year) {
    d = d || {};
    var sh = {
      name: d.name || 'Лист1', cells: {}, widths: {}, heights: {}, merges: [], objects: clone(d.objects) || [],
      color: d.color || null, chart: clone(d.chart) || null,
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

  /* ================= Состояние и шаги ================= */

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
    st.overlays.push({ kind: 'menu', items: clone(m.items || []), at: at, side: side, w: m.w || null });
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

  /* ================= Изображение: размеры и текст ================= */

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

  /* ================= Значки ================= */

  // Простые значки 16×16, нарисованные для курса.
  var ICONS = {
    paste: '<rect x="2.5" y="2.5" width="9" height="11" rx="1" fill="#f3e3bf" stroke="#8a6d3b"/><rect x="5" y="1.5" width="4" height="3" rx="1" fill="#fff" stroke="#555"/><rect x="7.5" y="6.5" width="7" height="8" fill="#fff" stroke="#555"/>',
    cut: '<circle cx="4.5" cy="12" r="2.3" fill="none" stroke="#444" stroke-width="1.3"/><circle cx="11.5" cy="12" r="2.3" fill="none" stroke="#444" stroke-width="1.3"/><path d="M6 10.3 11 2M10 10.3 5 2" stroke="#444" stroke-width="1.3"/>',
    copy: '<rect x="2.5" y="1.5" width="8" height="10" fill="#fff" stroke="#555"/><rect x="5.5" y="4.5" width="8" height="10" fill="#fff" stroke="#555"/>',
    painter: '<rect x="2.5" y="2.5" width="10" height="4" rx="1" fill="#f6c343" stroke="#8a6d3b"/><path d="M12.5 4.5h1.5v4H8v2" fill="none" stroke="#555"/><rect x="7" y="10" width="2" height="5" fill="#555"/>',
    border: '<rect x="2.5" y="2.5" width="11" height="11" fill="none" stroke="#888" stroke-dasharray="1.5 1.5"/><path d="M8 2.5v11M2.5 8h11" stroke="#888" stroke-dasharray="1.5 1.5"/><path d="M2 13.5h12" stroke="#222" stroke-width="1.6"/>',
    fill: '<path d="M3 8 8 3l5 5-5 5z" fill="#fff" stroke="#444"/><path d="M13 9.5c1 1.5 1 2.5 0 2.5s-1-1 0-2.5z" fill="#444"/><rect x="1" y="13.5" width="14" height="2.5" fill="#ffd500"/>',
    fontColor: '<path d="M4 12 8 2l4 10M5.6 8.5h4.8" fill="none" stroke="#333" stroke-width="1.5"/><rect x="1" y="13.5" width="14" height="2.5" fill="#e02020"/>',
    alignTop: '<path d="M2 2.5h12" stroke="#333" stroke-width="1.3"/><path d="M5 5h6M5 7.5h6M5 10h6" stroke="#777"/>',
    alignMiddle: '<path d="M2 8h12" stroke="#333" stroke-width="1.3" stroke-dasharray="2 1"/><path d="M5 5.5h6M5 10.5h6" stroke="#777"/>',
    alignBottom: '<path d="M2 13.5h12" stroke="#333" stroke-width="1.3"/><path d="M5 6h6M5 8.5h6M5 11h6" stroke="#777"/>',
    alignLeft: '<path d="M2 3.5h12M2 6.5h8M2 9.5h12M2 12.5h8" stroke="#333" stroke-width="1.2"/>',
    alignCenter: '<path d="M2 3.5h12M4 6.5h8M2 9.5h12M4 12.5h8" stroke="#333" stroke-width="1.2"/>',
    alignRight: '<path d="M2 3.5h12M6 6.5h8M2 9.5h12M6 12.5h8" stroke="#333" stroke-width="1.2"/>',
    orient: '<text x="2" y="13" font-size="9" font-family="sans-serif" fill="#333" transform="rotate(-40 8 8)">ab</text><path d="M11 13l3-3" stroke="#333"/>',
    indentDec: '<path d="M6 3.5h8M6 6.5h8M6 9.5h8M6 12.5h8" stroke="#333" stroke-width="1.1"/><path d="M4 5.5 1.5 8 4 10.5z" fill="#217346"/>',
    indentInc: '<path d="M6 3.5h8M6 6.5h8M6 9.5h8M6 12.5h8" stroke="#333" stroke-width="1.1"/><path d="M1.5 5.5 4 8l-2.5 2.5z" fill="#217346"/>',
    wrap: '<path d="M2 3.5h12M2 7.5h10a2 2 0 0 1 0 4H9" fill="none" stroke="#333" stroke-width="1.2"/><path d="M10 9.5 8 11.5l2 2" fill="none" stroke="#217346" stroke-width="1.2"/><path d="M2 11.5h4" stroke="#333" stroke-width="1.2"/>',
    merge: '<rect x="1.5" y="3.5" width="13" height="9" fill="#fff" stroke="#555"/><path d="M3.5 8h9M5.5 6 3.5 8l2 2M10.5 6l2 2-2 2" fill="none" stroke="#217346" stroke-width="1.2"/>',
    sum: '<path d="M12.5 3H3.5l5 5-5 5h9" fill="none" stroke="#333" stroke-width="1.6"/>',
    sort: '<text x="1" y="7" font-size="7" font-family="sans-serif" fill="#333">А</text><text x="1" y="15" font-size="7" font-family="sans-serif" fill="#333">Я</text><path d="M11.5 2v11M9 10.5l2.5 3 2.5-3" fill="none" stroke="#217346" stroke-width="1.3"/>',
    filter: '<path d="M2 3h12l-4.5 5v5l-3 1.5V8z" fill="#fff" stroke="#444"/>',
    find: '<circle cx="6.5" cy="6.5" r="4" fill="#fff" stroke="#333" stroke-width="1.5"/><path d="m9.5 9.5 5 5" stroke="#333" stroke-width="2"/>',
    insert: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#777"/><path d="M1.5 6.5h13M1.5 10h13M6 2.5v11" stroke="#bbb"/><path d="M11 5v6M8 8h6" stroke="#217346" stroke-width="2"/>',
    'delete': '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#777"/><path d="M1.5 6.5h13M1.5 10h13M6 2.5v11" stroke="#bbb"/><path d="m8.5 5.5 5 5m0-5-5 5" stroke="#c0392b" stroke-width="1.8"/>',
    format: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#777"/><path d="M1.5 6.5h13M1.5 10h13M6 2.5v11" stroke="#bbb"/><rect x="8" y="7" width="6" height="7" fill="#d3e8d9" stroke="#217346"/>',
    clear: '<path d="m3 10 6-6 4 4-6 6H5z" fill="#f3b6c0" stroke="#a33"/>',
    chartCol: '<path d="M1.5 14.5h13" stroke="#666"/><rect x="2.5" y="8" width="3" height="6" fill="#4472c4"/><rect x="6.5" y="4" width="3" height="10" fill="#ed7d31"/><rect x="10.5" y="6" width="3" height="8" fill="#4472c4"/>',
    chartBar: '<path d="M1.5 1.5v13" stroke="#666"/><rect x="2" y="2.5" width="8" height="3" fill="#4472c4"/><rect x="2" y="6.5" width="12" height="3" fill="#ed7d31"/><rect x="2" y="10.5" width="6" height="3" fill="#4472c4"/>',
    chartLine: '<path d="M1.5 14.5h13M1.5 1.5v13" stroke="#666"/><path d="m2.5 11 4-4 3 2 4.5-6" fill="none" stroke="#4472c4" stroke-width="1.6"/>',
    chartPie: '<circle cx="8" cy="8" r="6" fill="#4472c4"/><path d="M8 8V2a6 6 0 0 1 5.2 9z" fill="#ed7d31"/>',
    chartRec: '<path d="M1.5 14.5h13" stroke="#666"/><rect x="2.5" y="8" width="3" height="6" fill="#4472c4"/><rect x="6.5" y="5" width="3" height="9" fill="#ed7d31"/><path d="m12.5 2 .8 1.8 1.9.2-1.4 1.3.4 1.9-1.7-1-1.7 1 .4-1.9L10 4l1.9-.2z" fill="#f2b600"/>',
    table: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><path d="M1.5 6h13M1.5 9.5h13M6 2.5v11M10.5 2.5v11" stroke="#999"/><rect x="1.5" y="2.5" width="13" height="3.5" fill="#4472c4"/>',
    pivot: '<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#555"/><path d="M1.5 5.5h13M5.5 1.5v13" stroke="#555"/><path d="M8 9h4m-1.5-1.5L12 9l-1.5 1.5" fill="none" stroke="#217346"/>',
    pictures: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><path d="m2 13 4-5 3 3 2-2 3.5 4z" fill="#70ad47"/><circle cx="11" cy="5.5" r="1.5" fill="#f2b600"/>',
    shapes: '<circle cx="6" cy="6" r="4" fill="#4472c4"/><rect x="7.5" y="7.5" width="7" height="7" fill="#ed7d31" stroke="#fff"/>',
    textbox: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><path d="M4.5 11 8 4.5l3.5 6.5M5.8 8.8h4.4" fill="none" stroke="#333" stroke-width="1.2"/>',
    symbol: '<text x="2" y="13.5" font-size="13" font-family="serif" fill="#333">Ω</text>',
    fx: '<text x="1" y="12.5" font-size="11" font-style="italic" font-family="serif" fill="#333">fx</text>',
    recent: '<circle cx="8" cy="8" r="6" fill="#fff" stroke="#444"/><path d="M8 4.5V8l2.5 1.5" fill="none" stroke="#444"/>',
    money: '<rect x="1.5" y="4.5" width="13" height="8" fill="#d3e8d9" stroke="#217346"/><circle cx="8" cy="8.5" r="2" fill="none" stroke="#217346"/>',
    logic: '<text x="1" y="12" font-size="10" font-family="sans-serif" fill="#333">?!</text>',
    text: '<text x="2" y="12.5" font-size="11" font-family="sans-serif" fill="#333">A</text><path d="M10 13V4" stroke="#333"/>',
    date: '<rect x="1.5" y="2.5" width="13" height="12" fill="#fff" stroke="#555"/><rect x="1.5" y="2.5" width="13" height="3" fill="#c0392b"/><path d="M4 8h2M7 8h2M10 8h2M4 11h2M7 11h2" stroke="#555"/>',
    math: '<text x="1.5" y="12.5" font-size="10" font-family="serif" fill="#333">θ</text><path d="M9 5h5M11.5 2.5v5M9 11h5" stroke="#333"/>',
    names: '<rect x="1.5" y="4.5" width="13" height="7" fill="#fff" stroke="#555"/><path d="M3.5 8h6" stroke="#333"/>',
    trace: '<circle cx="3.5" cy="12" r="1.8" fill="#2c6fd6"/><path d="M4.5 11 12 4" stroke="#2c6fd6"/><path d="m9.5 3.5 3-.5-.5 3" fill="none" stroke="#2c6fd6"/>',
    show: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><text x="3" y="11" font-size="7.5" font-family="sans-serif" fill="#333">=fx</text>',
    calc: '<rect x="3" y="1.5" width="10" height="13" rx="1" fill="#fff" stroke="#555"/><rect x="4.5" y="3" width="7" height="3" fill="#d3e8d9"/><path d="M5 8.5h1.5M7.5 8.5H9M10 8.5h1.5M5 11h1.5M7.5 11H9M10 11h1.5" stroke="#555"/>',
    normal: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><path d="M1.5 6h13M1.5 9.5h13M6 2.5v11M10.5 2.5v11" stroke="#bbb"/>',
    pagebreak: '<rect x="2.5" y="1.5" width="11" height="13" fill="#fff" stroke="#555"/><path d="M2.5 8h11" stroke="#2c6fd6" stroke-dasharray="2 1"/>',
    zoom: '<circle cx="6.5" cy="6.5" r="4" fill="#fff" stroke="#333" stroke-width="1.5"/><path d="m9.5 9.5 5 5M4.5 6.5h4M6.5 4.5v4" stroke="#333" stroke-width="1.3"/>',
    freeze: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><path d="M1.5 6h13M5 2.5v11" stroke="#2c6fd6" stroke-width="1.5"/>',
    window: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><rect x="1.5" y="2.5" width="13" height="2.5" fill="#217346"/>',
    macro: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><path d="M4 5.5h5M4 8h4M4 10.5h5" stroke="#999"/><path d="m10 6 4 2.5-4 2.5z" fill="#217346"/>',
    record: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><circle cx="8" cy="8" r="3" fill="#c0392b"/>',
    vba: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><text x="2.8" y="11" font-size="7" font-weight="bold" font-family="sans-serif" fill="#1f5f93">VB</text>',
    security: '<path d="M8 1.5 13.5 4v4c0 3-2.5 5.5-5.5 6.5C5 13.5 2.5 11 2.5 8V4z" fill="#f2b600" stroke="#8a6d3b"/>',
    controls: '<rect x="1.5" y="4.5" width="13" height="7" rx="1" fill="#eee" stroke="#555"/><rect x="3" y="6.5" width="3" height="3" fill="#fff" stroke="#555"/>',
    protect: '<rect x="3.5" y="7.5" width="9" height="7" fill="#f2b600" stroke="#8a6d3b"/><path d="M5.5 7.5V5a2.5 2.5 0 0 1 5 0v2.5" fill="none" stroke="#555" stroke-width="1.3"/>',
    spell: '<text x="1" y="9" font-size="8" font-family="sans-serif" fill="#333">АБВ</text><path d="m4 12 2.5 2.5L13 9" fill="none" stroke="#217346" stroke-width="1.5"/>',
    comment: '<path d="M2 2.5h12v8H7l-3 3v-3H2z" fill="#fff6d6" stroke="#8a6d3b"/>',
    theme: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><rect x="3" y="9" width="3" height="3" fill="#4472c4"/><rect x="6.5" y="9" width="3" height="3" fill="#ed7d31"/><rect x="10" y="9" width="3" height="3" fill="#70ad47"/><text x="3" y="7.5" font-size="6" font-family="sans-serif" fill="#333">Аа</text>',
    margins: '<rect x="2.5" y="1.5" width="11" height="13" fill="#fff" stroke="#555"/><rect x="4.5" y="3.5" width="7" height="9" fill="none" stroke="#2c6fd6" stroke-dasharray="1.5 1"/>',
    orientation: '<rect x="2.5" y="1.5" width="8" height="11" fill="#fff" stroke="#555"/><rect x="5.5" y="8.5" width="9" height="6" fill="#fff" stroke="#217346"/>',
    size: '<rect x="3.5" y="1.5" width="9" height="13" fill="#fff" stroke="#555"/><path d="M6 5h4M6 8h4M6 11h4" stroke="#bbb"/>',
    printarea: '<rect x="2.5" y="1.5" width="11" height="13" fill="#fff" stroke="#555"/><rect x="4.5" y="4.5" width="7" height="5" fill="#d3e8d9" stroke="#217346"/>',
    getdata: '<rect x="1.5" y="3.5" width="9" height="10" fill="#fff" stroke="#555"/><path d="M11 8.5h4M13 6.5l2 2-2 2" fill="none" stroke="#217346" stroke-width="1.3"/><path d="M3 6.5h6M3 9h6M3 11.5h6" stroke="#bbb"/>',
    refresh: '<path d="M13 8a5 5 0 1 1-1.5-3.5" fill="none" stroke="#217346" stroke-width="1.6"/><path d="M12.5 1.5v3.5H9" fill="none" stroke="#217346" stroke-width="1.6"/>',
    textcols: '<rect x="1.5" y="2.5" width="6" height="11" fill="#fff" stroke="#555"/><rect x="8.5" y="2.5" width="6" height="11" fill="#fff" stroke="#555"/><path d="M3 5h3M3 8h3M10 5h3M10 8h3" stroke="#999"/>',
    dupes: '<rect x="1.5" y="2.5" width="8" height="8" fill="#fff" stroke="#555"/><rect x="6.5" y="5.5" width="8" height="8" fill="#fff" stroke="#555"/><path d="m8.5 9.5 4 4m0-4-4 4" stroke="#c0392b" stroke-width="1.4"/>',
    validation: '<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#555"/><path d="m4 8 2.5 2.5L12 5" fill="none" stroke="#217346" stroke-width="1.6"/>',
    xlsx: '<path d="M3.5 1.5h6l3 3v10h-9z" fill="#fff" stroke="#217346"/><rect x="1" y="5" width="8" height="8" fill="#217346"/><path d="m3 7 4 4m0-4-4 4" stroke="#fff" stroke-width="1.3"/>',
    folder: '<path d="M1.5 4.5h5l1.5 1.5h6.5v7.5h-13z" fill="#f6c343" stroke="#b88a1b"/>',
    pc: '<rect x="1.5" y="2.5" width="13" height="8.5" fill="#cfe3f7" stroke="#555"/><path d="M5.5 13.5h5M8 11v2.5" stroke="#555" stroke-width="1.3"/>',
    cloud: '<path d="M4 12.5a3 3 0 0 1 0-6 4 4 0 0 1 7.5 1 2.5 2.5 0 0 1 .5 5z" fill="#2f7cd6"/>',
    browse: '<path d="M1.5 4.5h5l1.5 1.5h6.5v7.5h-13z" fill="#f6c343" stroke="#b88a1b"/><circle cx="9.5" cy="9.5" r="2.2" fill="#fff" stroke="#333"/><path d="m11 11 2.5 2.5" stroke="#333" stroke-width="1.3"/>',
    newdoc: '<path d="M3.5 1.5h6l3 3v10h-9z" fill="#fff" stroke="#555"/><path d="M8 7v5M5.5 9.5h5" stroke="#217346" stroke-width="1.5"/>',
    save: '<path d="M2.5 2.5h9l2 2v9h-11z" fill="none" stroke="currentColor" stroke-width="1.2"/><rect x="5" y="2.5" width="5" height="3.5" fill="none" stroke="currentColor"/><rect x="4.5" y="9" width="7" height="4.5" fill="none" stroke="currentColor"/>',
    undo: '<path d="M4 7.5h6a3 3 0 0 1 0 6H7" fill="none" stroke="currentColor" stroke-width="1.4"/><path d="M6.5 4.5 3.5 7.5l3 3" fill="none" stroke="currentColor" stroke-width="1.4"/>',
    redo: '<path d="M12 7.5H6a3 3 0 0 0 0 6h3" fill="none" stroke="currentColor" stroke-width="1.4"/><path d="m9.5 4.5 3 3-3 3" fill="none" stroke="currentColor" stroke-width="1.4"/>',
    home: '<path d="M2 8 8 2.5 14 8M4 7v6.5h8V7" fill="none" stroke="currentColor" stroke-width="1.3"/>',
    grow: '<text x="0.5" y="13" font-size="11" font-family="sans-serif" fill="#333">A</text><path d="M10.5 6 12.5 3l2 3" fill="none" stroke="#333"/>',
    shrink: '<text x="1" y="13" font-size="9" font-family="sans-serif" fill="#333">A</text><path d="M10.5 3l2 3 2-3" fill="none" stroke="#333"/>'
  };
  function icon(name, size) {
    if (!name) return '';
    if (!ICONS[name]) return '<span class="dm-ico dm-ico-t">' + esc(name) + '</span>';
    size = size || 16;
    return '<svg class="dm-ico" width="' + size + '" height="' + size + '" viewBox="0 0 16 16">' + ICONS[name] + '</svg>';
  }

  /* ================= Лента ================= */

  var DEFAULT_TABS = ['Файл', 'Главная', 'Вставка', 'Разметка страницы', 'Формулы', 'Данные', 'Рецензирование', 'Вид'];
  function B(id, text, icon, more) { var b = { id: id, text: text, icon: icon }; return Object.assign(b, more || {}); }
  function BIG(id, text, icon, more) { return B(id, text, icon, Object.assign({ big: true }, more || {})); }
  // Группы вкладок: { name, launcher, cols: [столбец] }; столбец — большая кнопка или до трёх строк кнопок.
  var RIBBON = {
    'Главная': [
      { name: 'Буфер обмена', launcher: true, cols: [BIG('paste', 'Вставить', 'paste', { drop: 'split' }),
        [B('cut', '', 'cut', { title: 'Вырезать' }), B('copy', '', 'copy', { title: 'Копировать' }), B('painter', '', 'painter', { title: 'Формат по образцу' })]] },
      { name: 'Шрифт', launcher: true, cols: [[
        [{ combo: 'font', w: 104 }, { combo: 'size', w: 40 }, B('grow', '', 'grow', { title: 'Увеличить размер шрифта' }), B('shrink', '', 'shrink', { title: 'Уменьшить размер шрифта' })],
        [B('bold', '', null, { glyph: 'Ж', title: 'Полужирный (Ctrl+B)' }), B('italic', '', null, { glyph: 'К', title: 'Курсив (Ctrl+I)' }), B('underline', '', null, { glyph: 'Ч', drop: 'split', title: 'Подчеркнутый (Ctrl+U)' }), '|',
          B('border', '', 'border', { drop: 'split', title: 'Границы' }), B('fill', '', 'fill', { drop: 'split', title: 'Цвет заливки' }), B('fontColor', '', 'fontColor', { drop: 'split', title: 'Цвет шрифта' })]]] },
      { name: 'Выравнивание', launcher: true, cols: [[
        [B('alignTop', '', 'alignTop', { title: 'По верхнему краю' }), B('alignMiddle', '', 'alignMiddle', { title: 'Выровнять по середине' }), B('alignBottom', '', 'alignBottom', { title: 'По нижнему краю' }), B('orient', '', 'orient', { drop: true, title: 'Ориентация' })],
        [B('alignLeft', '', 'alignLeft', { title: 'Выровнять по левому краю' }), B('alignCenter', '', 'alignCenter', { title: 'По центру' }), B('alignRight', '', 'alignRight', { title: 'Выровнять по правому краю' }), B('indentDec', '', 'indentDec', { title: 'Уменьшить отступ' }), B('indentInc', '', 'indentInc', { title: 'Увеличить отступ' })]],
        [B('wrap', '', 'wrap', { title: 'Перенести текст' }), B('merge', '', 'merge', { drop: 'split', title: 'Объединить и поместить в центре' })]] },
      { name: 'Число', launcher: true, cols: [[{ combo: 'numFormat', w: 100 },
        [B('currency', '', null, { glyph: '₽', drop: 'split', title: 'Финансовый числовой формат' }), B('percent', '', null, { glyph: '%', title: 'Процентный формат' }), B('thousands', '', null, { glyph: '000', title: 'Формат с разделителями' }), B('decInc', '', null, { glyph: ',0→', title: 'Увеличить разрядность' }), B('decDec', '', null, { glyph: '←,0', title: 'Уменьшить разрядность' })]]] },
      { name: 'Ячейки', cols: [[B('insert', 'Вставить', 'insert', { drop: true }), B('delete', 'Удалить', 'delete', { drop: true }), B('format', 'Формат', 'format', { drop: true })]] },
      { name: 'Редактирование', cols: [[B('sum', 'Автосумма', 'sum', { drop: 'split' }), B('sort', '', 'sort', { drop: true, title: 'Сортировка и фильтр' }), B('find', '', 'find', { drop: true, title: 'Найти и выделить' })]] }
    ],
    'Вставка': [
      { name: 'Таблицы', cols: [BIG('pivot', 'Сводная таблица', 'pivot'), BIG('table', 'Таблица', 'table')] },
      { name: 'Иллюстрации', cols: [BIG('pictures', 'Рисунки', 'pictures', { drop: true }), BIG('shapes', 'Фигуры', 'shapes', { drop: true })] },
      { name: 'Диаграммы', launcher: true, cols: [BIG('chartRec', 'Рекомендуемые диаграммы', 'chartRec'),
        [[B('chartCol', '', 'chartCol', { drop: true, title: 'Вставить гистограмму или линейчатую диаграмму' }), B('chartLine', '', 'chartLine', { drop: true, title: 'Вставить график или диаграмму с областями' })],
          [B('chartPie', '', 'chartPie', { drop: true, title: 'Вставить круговую или кольцевую диаграмму' })]]] },
      { name: 'Текст', cols: [BIG('textbox', 'Надпись', 'textbox')] },
      { name: 'Символы', cols: [BIG('symbol', 'Символ', 'symbol')] }
    ],
    'Разметка страницы': [
      { name: 'Темы', cols: [BIG('themes', 'Темы', 'theme', { drop: true })] },
      { name: 'Параметры страницы', launcher: true, cols: [BIG('margins', 'Поля', 'margins', { drop: true }), BIG('orientation', 'Ориентация', 'orientation', { drop: true }), BIG('paper', 'Размер', 'size', { drop: true }), BIG('printArea', 'Область печати', 'printarea', { drop: true })] },
      { name: 'Параметры листа', launcher: true, cols: [[{ label: 'Сетка' }, { check: 'Показать', id: 'gridShow', on: true }, { check: 'Печать', id: 'gridPrint' }],
        [{ label: 'Заголовки' }, { check: 'Показать', id: 'headShow', on: true }, { check: 'Печать', id: 'headPrint' }]] }
    ],
    'Формулы': [
      { name: 'Библиотека функций', cols: [BIG('insertFunction', 'Вставить функцию', 'fx'), BIG('sum', 'Автосумма', 'sum', { drop: 'split' }),
        [B('fnRecent', 'Последние', 'recent', { drop: true }), B('fnMoney', 'Финансовые', 'money', { drop: true }), B('fnLogic', 'Логические', 'logic', { drop: true })],
        [B('fnText', 'Текстовые', 'text', { drop: true }), B('fnDate', 'Дата и время', 'date', { drop: true }), B('fnMath', 'Математические', 'math', { drop: true })]] },
      { name: 'Определенные имена', cols: [BIG('nameManager', 'Диспетчер имен', 'names'), [B('nameDefine', 'Присвоить имя', 'names', { drop: true }), B('nameUse', 'Использовать в формуле', 'fx', { drop: true })]] },
      { name: 'Зависимости формул', cols: [[B('tracePrec', 'Влияющие ячейки', 'trace'), B('traceDep', 'Зависимые ячейки', 'trace'), B('showFormulas', 'Показать формулы', 'show')]] },
      { name: 'Вычисление', cols: [BIG('calcOptions', 'Параметры вычислений', 'calc', { drop: true })] }
    ],
    'Данные': [
      { name: 'Получить и преобразовать данные', cols: [BIG('getData', 'Получить данные', 'getdata', { drop: true })] },
      { name: 'Запросы и подключения', cols: [BIG('refreshAll', 'Обновить все', 'refresh', { drop: true })] },
      { name: 'Сортировка и фильтр', cols: [[B('sortAZ', '', null, { glyph: 'А→Я', title: 'Сортировка от А до Я' }), B('sortZA', '', null, { glyph: 'Я→А', title: 'Сортировка от Я до А' })], BIG('sortDialog', 'Сортировка', 'sort'), BIG('filter', 'Фильтр', 'filter')] },
      { name: 'Работа с данными', cols: [BIG('textToCols', 'Текст по столбцам', 'textcols'), [B('dupes', 'Удалить дубликаты', 'dupes'), B('validation', 'Проверка данных', 'validation', { drop: true })]] }
    ],
    'Рецензирование': [
      { name: 'Правописание', cols: [BIG('spelling', 'Орфография', 'spell')] },
      { name: 'Примечания', cols: [BIG('newComment', 'Создать примечание', 'comment')] },
      { name: 'Защита', cols: [BIG('protectSheet', 'Защитить лист', 'protect'), BIG('protectBook', 'Защитить книгу', 'protect')] }
    ],
    'Вид': [
      { name: 'Режимы просмотра книги', cols: [BIG('viewNormal', 'Обычный', 'normal'), BIG('viewPage', 'Страничный режим', 'pagebreak')] },
      { name: 'Отображение', cols: [[{ check: 'Линейка', id: 'ruler' }, { check: 'Строка формул', id: 'showFbar', on: true }], [{ check: 'Сетка', id: 'showGrid', on: true }, { check: 'Заголовки', id: 'showHeads', on: true }]] },
      { name: 'Масштаб', cols: [BIG('zoom', 'Масштаб', 'zoom'), BIG('zoom100', '100%', 'zoom')] },
      { name: 'Окно', cols: [BIG('newWindow', 'Новое окно', 'window'), BIG('freeze', 'Закрепить области', 'freeze', { drop: true })] },
      { name: 'Макросы', cols: [BIG('macros', 'Макросы', 'macro', { drop: 'split' })] }
    ],
    'Разработчик': [
      { name: 'Код', cols: [BIG('vba', 'Visual Basic', 'vba'), BIG('macros', 'Макросы', 'macro'), [B('recordMacro', 'Запись макроса', 'record'), B('relRefs', 'Относительные ссылки', 'normal'), B('macroSecurity', 'Безопасность макросов', 'security')]] },
      { name: 'Элементы управления', cols: [BIG('controls', 'Вставить', 'controls', { drop: true }), BIG('designMode', 'Режим конструктора', 'controls')] }
    ]
  };

  function ribbonTabs(demo) { return (demo.ribbon && demo.ribbon.tabs) || DEFAULT_TABS; }
  function ribbonGroups(demo, tab) { return (demo.ribbon && demo.ribbon.groups && demo.ribbon.groups[tab]) || RIBBON[tab] || []; }
  // Описание кнопки ленты по id — для всплывающей подсказки.
  function findButton(demo, id) {
    var hit = null;
    ribbonTabs(demo).forEach(function (tab) {
      ribbonGroups(demo, tab).forEach(function (g) {
        (function walk(x) {
          if (hit || !x) return;
          if (Array.isArray(x)) { x.forEach(walk); return; }
          if (typeof x === 'object' && (x.id === id || x.combo === id)) hit = x;
        })(g.cols);
      });
    });
    return hit;
  }

  function renderRibbon(st, demo, act) {
    var tabs = ribbonTabs(demo).map(function (t) {
      return '<span class="dm-tab' + (t === 'Файл' ? ' dm-file' : '') + (t === st.tab ? ' on' : '') + '" data-t="tab:' + esc(t) + '">' + esc(t) + '</span>';
    }).join('');
    var groups = ribbonGroups(demo, st.tab).map(function (g) {
      var cols = (g.cols || []).map(function (col) {
        if (!Array.isArray(col)) return '<div class="dm-gcol">' + ribbonItem(col, act) + '</div>';
        return '<div class="dm-gcol dm-small">' + col.map(function (row) {
          return '<div class="dm-grow">' + (Array.isArray(row) ? row.map(function (x) { return ribbonItem(x, act); }).join('') : ribbonItem(row, act)) + '</div>';
        }).join('') + '</div>';
      }).join('');
      return '<div class="dm-grp" data-t="group:' + esc(g.name) + '"><div class="dm-gbody">' + cols + '</div><div class="dm-gname">' + esc(g.name) + '</div>' +
        (g.launcher ? '<span class="dm-launch" data-t="launch:' + esc(g.name) + '"><svg width="9" height="9" viewBox="0 0 9 9"><path d="M1 1h4M1 1v4M3 3l5 5M8 4v4H4" fill="none" stroke="#555"/></svg></span>' : '') + '</div>';
    }).join('');
    return '<div class="dm-tabs" data-t="tabs">' + tabs + '</div><div class="dm-ribbon" data-t="ribbon">' + groups + '</div>';
  }

  function ribbonItem(it, act) {
    if (it === '|') return '<span class="dm-rsep"></span>';
    if (!it || typeof it !== 'object') return '';
    if (it.label) return '<span class="dm-rlabel">' + esc(it.label) + '</span>';
    if (it.check != null) return '<span class="dm-rchk" data-t="btn:' + esc(it.id) + '"><span class="dm-box' + (it.on ? ' on' : '') + '"></span>' + esc(it.check) + '</span>';
    if (it.combo) {
      var val = it.value || act.combo[it.combo] || '';
      return '<span class="dm-rcombo" data-t="btn:' + esc(it.combo) + '" style="width:' + (it.w || 90) + 'px"><span class="dm-rcv">' + esc(val) + '</span><span class="dm-drop" data-t="drop:' + esc(it.combo) + '">▾</span></span>';
    }
    var on = act.on[it.id] ? ' on' : '';
    var face = (it.glyph ? '<span class="dm-glyph dm-g-' + esc(it.id) + '">' + esc(it.glyph) + '</span>' : icon(it.icon, it.big ? 30 : 16)) +
      (it.text ? '<span class="dm-rt">' + esc(it.text) + '</span>' : '');
    var cls = 'dm-rb' + (it.big ? ' dm-big' : '') + on;
    if (it.drop === 'split') {
      return '<span class="' + cls + ' dm-split"><span class="dm-rmain" data-t="btn:' + esc(it.id) + '">' + face + '</span><span class="dm-drop" data-t="drop:' + esc(it.id) + '">▾</span></span>';
    }
    return '<span class="' + cls + '" data-t="btn:' + esc(it.id) + '">' + face + (it.drop ? '<span class="dm-dropin">▾</span>' : '') + '</span>';
  }

  /* ================= Окна, меню, Backstage: элементы из данных ================= */

  function fmtStyle(f) {
    if (!f) return '';
    var s = 'font:' + fontCss(f) + ';';
    if (f.u) s += 'text-decoration:underline;';
    if (f.s) s += 'text-decoration:line-through;';
    if (f.color) s += 'color:' + f.color + ';';
    if (f.fill) s += 'background:' + f.fill + ';';
    return s;
  }
  function sizeStyle(e) {
    return (e.w ? 'width:' + e.w + 'px;' : '') + (e.h ? 'height:' + e.h + 'px;' : '') + (e.grow ? 'flex:1 1 0;min-width:0;' : '');
  }
  function lineSample(kind, w) {
    var d = { thin: [1, ''], medium: [2, ''], thick: [3, ''], dashed: [1, '5 3'], dotted: [1, '1.5 2'], double: [1, ''] }[kind] || [1, ''];
    var y = 8;
    var body = kind === 'double'
      ? '<path d="M4 6.5H' + (w - 4) + 'M4 9.5H' + (w - 4) + '" stroke="#111"/>'
      : '<path d="M4 ' + y + 'H' + (w - 4) + '" stroke="#111" stroke-width="' + d[0] + '"' + (d[1] ? ' stroke-dasharray="' + d[1] + '"' : '') + '/>';
    if (kind === 'none') body = '<text x="' + (w / 2 - 14) + '" y="12" font-size="11" fill="#333">Нет</text>';
    return '<svg width="' + w + '" height="16" viewBox="0 0 ' + w + ' 16">' + body + '</svg>';
  }

  function renderEls(els, st) { return (els || []).map(function (e) { return renderEl(e, st); }).join(''); }

  function renderEl(e, st) {
    if (e == null) return '';
    if (typeof e === 'string') return '<p class="dm-t">' + esc(e) + '</p>';
    var id = e.id ? ' data-t="dlg:' + esc(e.id) + '"' : '';
    var focus = e.id && st.focus === 'dlg:' + e.id;
    var caret = focus ? '<span class="dm-caret"></span>' : '';
    if (e.row) return '<div class="dm-row" style="' + (e.gap != null ? 'gap:' + e.gap + 'px;' : '') + sizeStyle(e) + (e.end ? 'justify-content:flex-end;' : '') + '">' + renderEls(e.row, st) + '</div>';
    if (e.col) return '<div class="dm-colbox" style="' + sizeStyle(e) + '">' + renderEls(e.col, st) + '</div>';
    if (e.group != null) return '<div class="dm-frame" style="' + sizeStyle(e) + '"><span class="dm-legend">' + esc(e.group) + '</span>' + renderEls(e.body, st) + '</div>';
    if (e.title != null) return '<p class="dm-h"' + id + '>' + esc(e.title) + '</p>';
    if (e.text != null) return '<p class="dm-t' + (e.b ? ' dm-b' : '') + (e.small ? ' dm-small-t' : '') + (e.muted ? ' dm-muted' : '') + '"' + id + ' style="' + sizeStyle(e) + '">' + esc(e.text) + '</p>';
    var label = function (t) { return t ? '<span class="dm-lab">' + esc(t) + '</span>' : ''; };
    var wrapCls = 'dm-fld' + (e.above ? ' dm-above' : '');
    if (e.field != null) {
      return '<div class="' + wrapCls + '" style="' + (e.grow ? 'flex:1 1 0;min-width:0;' : '') + '">' + label(e.field) + '<span class="dm-in' + (focus ? ' focus' : '') + '"' + id + ' style="' + (e.w ? 'width:' + e.w + 'px;' : '') + '">' + esc(e.value || '') + caret + '</span></div>';
    }
    if (e.search != null) {
      var empty = !e.value;
      return '<div class="' + wrapCls + '" style="' + (e.grow ? 'flex:1 1 0;min-width:0;' : '') + '"><span class="dm-in dm-search' + (focus ? ' focus' : '') + '"' + id + ' style="' + (e.w ? 'width:' + e.w + 'px;' : '') + '">' + icon('find', 13) +
        (empty && !focus ? '<span class="dm-ph">' + esc(e.search) + '</span>' : esc(e.value || '') + caret) + '</span></div>';
    }
    if (e.combo != null) {
      return '<div class="' + wrapCls + '" style="' + (e.grow ? 'flex:1 1 0;min-width:0;' : '') + '">' + label(e.combo) + '<span class="dm-in dm-cmb' + (focus ? ' focus' : '') + '"' + id + ' style="' + (e.w ? 'width:' + e.w + 'px;' : '') + '"><span class="dm-cv">' + esc(e.value || '') + '</span><span class="dm-cbtn">▾</span></span></div>';
    }
    if (e.check != null) return '<span class="dm-chk"' + id + '><span class="dm-box' + (e.on ? ' on' : '') + '"></span>' + esc(e.check) + '</span>';
    if (e.radio != null) return '<span class="dm-chk"' + id + '><span class="dm-radio' + (e.on ? ' on' : '') + '"></span>' + esc(e.radio) + '</span>';
    if (e.button != null) return '<span class="dm-btn' + (e.main ? ' dm-main' : '') + (e.small ? ' dm-sbtn' : '') + (e.on ? ' on' : '') + '"' + id + '>' + (e.icon ? icon(e.icon, 16) : '') + esc(e.button) + '</span>';
    if (e.buttons) {
      return '<div class="dm-btns">' + e.buttons.map(function (b, i) {
        return '<span class="dm-btn' + (i === 0 ? ' dm-main' : '') + '" data-t="dlg:' + esc(b) + '">' + esc(b) + '</span>';
      }).join('') + '</div>';
    }
    if (e.list) {
      var head = e.head ? '<div class="dm-li dm-lhead">' + e.head.map(function (h, i) { return '<span style="' + (e.cols && e.cols[i] ? 'width:' + e.cols[i] + 'px;' : 'flex:1;') + '">' + esc(h) + '</span>'; }).join('') + '</div>' : '';
      var items = e.list.map(function (it) {
        var key = itemKey(it), sel = e.sel != null && String(e.sel) === key;
        var inner;
        if (Array.isArray(it) || (it && it.cells)) {
          var cells = Array.isArray(it) ? it : it.cells, ic = (!Array.isArray(it) && it.icon) || e.icon;
          inner = cells.map(function (v, i) { return '<span class="dm-lc" style="' + (e.cols && e.cols[i] ? 'width:' + e.cols[i] + 'px;' : 'flex:1;') + '">' + (i === 0 && ic ? icon(ic, 15) : '') + esc(v) + '</span>'; }).join('');
        } else if (typeof it === 'object') {
          inner = (it.icon || e.icon ? icon(it.icon || e.icon, e.big ? 26 : 15) : '') + '<span class="dm-lt"><span>' + esc(it.text) + '</span>' + (it.sub ? '<span class="dm-lsub">' + esc(it.sub) + '</span>' : '') + '</span>';
        } else inner = (e.icon ? icon(e.icon, 15) : '') + '<span>' + esc(it) + '</span>';
        var indent = it && it.indent ? 'padding-left:' + (6 + it.indent * 14) + 'px;' : '';
        return '<div class="dm-li' + (sel ? ' sel' : '') + '" data-t="dlg:' + esc(e.id || 'list') + ':' + esc(key) + '" style="' + indent + '">' + inner + '</div>';
      }).join('');
      return '<div class="dm-fld dm-above" style="' + (e.grow ? 'flex:1 1 0;min-width:0;' : '') + '">' + label(e.label) + '<div class="dm-list' + (e.big ? ' dm-biglist' : '') + (e.flat ? ' dm-flat' : '') + '"' + id + ' style="' + (e.w ? 'width:' + e.w + 'px;' : '') + (e.h ? 'height:' + e.h + 'px;' : '') + '">' + head + items + '</div></div>';
    }
    if (e.preview != null) {
      return '<div class="dm-fld dm-above">' + label(e.label || 'Образец') + '<div class="dm-preview" style="' + sizeStyle(e) + '"><span style="' + fmtStyle(e.fmt) + '">' + esc(e.preview) + '</span></div></div>';
    }
    if (e.lines) {
      return '<div class="dm-fld dm-above">' + label(e.label) + '<div class="dm-list dm-lines"' + id + '>' + e.lines.map(function (l) {
        return '<div class="dm-li' + (e.sel === l ? ' sel' : '') + '" data-t="dlg:' + esc(e.id || 'lines') + ':' + esc(l) + '">' + lineSample(l, 70) + '</div>';
      }).join('') + '</div></div>';
    }
    if (e.borders) {
      var b = e.borders, w = e.w || 150, h = e.h || 90, seg = function (k, d) {
        if (!b[k]) return '';
        var style = b[k], sw = style === 'thick' ? 3 : style === 'medium' ? 2 : 1;
        if (style === 'double') return '<path d="' + d + '" stroke="#111" stroke-width="3"/><path d="' + d + '" stroke="#fff" stroke-width="1"/>';
        return '<path d="' + d + '" stroke="#111" stroke-width="' + sw + '"' + (style === 'dashed' ? ' stroke-dasharray="5 3"' : style === 'dotted' ? ' stroke-dasharray="1.5 2"' : '') + '/>';
      };
      var x1 = 14, y1 = 10, x2 = w - 14, y2 = h - 10, mx = w / 2, my = h / 2;
      var corners = '<path d="M' + (x1 - 8) + ' ' + y1 + 'h5M' + x1 + ' ' + (y1 - 8) + 'v5M' + (x2 + 3) + ' ' + y1 + 'h5M' + x2 + ' ' + (y1 - 8) + 'v5M' + (x1 - 8) + ' ' + y2 + 'h5M' + x1 + ' ' + (y2 + 3) + 'v5M' + (x2 + 3) + ' ' + y2 + 'h5M' + x2 + ' ' + (y2 + 3) + 'v5" stroke="#888"/>';
      return '<div class="dm-fld dm-above">' + label(e.label) + '<svg class="dm-bbox"' + id + ' width="' + w + '" height="' + h + '" viewBox="0 0 ' + w + ' ' + h + '">' + corners +
        '<text x="' + (mx / 2 + 4) + '" y="' + (my / 2 + 12) + '" font-size="12" fill="#333" text-anchor="middle">Надпись</text><text x="' + (mx * 1.5 - 4) + '" y="' + (my / 2 + 12) + '" font-size="12" fill="#333" text-anchor="middle">Надпись</text>' +
        '<text x="' + (mx / 2 + 4) + '" y="' + (my * 1.5 + 6) + '" font-size="12" fill="#333" text-anchor="middle">Надпись</text><text x="' + (mx * 1.5 - 4) + '" y="' + (my * 1.5 + 6) + '" font-size="12" fill="#333" text-anchor="middle">Надпись</text>' +
        seg('t', 'M' + x1 + ' ' + y1 + 'H' + x2) + seg('b', 'M' + x1 + ' ' + y2 + 'H' + x2) + seg('l', 'M' + x1 + ' ' + y1 + 'V' + y2) + seg('r', 'M' + x2 + ' ' + y1 + 'V' + y2) +
        seg('h', 'M' + x1 + ' ' + my + 'H' + x2) + seg('v', 'M' + mx + ' ' + y1 + 'V' + y2) + '</svg></div>';
    }
    if (e.palette) {
      return '<div class="dm-fld dm-above">' + label(e.label) + '<div class="dm-pal"' + id + '>' + e.palette.map(function (c) {
        return '<span class="dm-sw' + (e.sel === c ? ' sel' : '') + '" data-t="dlg:' + esc(e.id || 'palette') + ':' + esc(c) + '" style="background:' + esc(c) + '"></span>';
      }).join('') + '</div></div>';
    }
    if (e.orient != null) {
      var a = (+e.orient || 0) * Math.PI / 180, cx = 20, cy = 60, R = 50;
      var tick = '';
      for (var k = -90; k <= 90; k += 15) { var t = k * Math.PI / 180; tick += '<circle cx="' + (cx + R * Math.cos(t)).toFixed(1) + '" cy="' + (cy - R * Math.sin(t)).toFixed(1) + '" r="' + (k % 45 ? 1.2 : 2) + '" fill="' + (k === +e.orient ? '#c0392b' : '#333') + '"/>'; }
      return '<div class="dm-fld dm-above">' + label(e.label || 'Ориентация') + '<div class="dm-orient"' + id + '><svg width="90" height="122" viewBox="0 0 90 122">' +
        '<text x="6" y="100" font-size="13" fill="#333" transform="rotate(-90 12 96)">Текст</text>' + tick +
        '<path d="M' + (cx + 14 * Math.cos(a)).toFixed(1) + ' ' + (cy - 14 * Math.sin(a)).toFixed(1) + 'L' + (cx + (R - 6) * Math.cos(a)).toFixed(1) + ' ' + (cy - (R - 6) * Math.sin(a)).toFixed(1) + '" stroke="#c0392b" stroke-width="1.5"/>' +
        '<text x="' + (cx + 16) + '" y="' + (cy + 4) + '" font-size="12" fill="#333" transform="rotate(' + (-(+e.orient || 0)) + ' ' + cx + ' ' + cy + ')">Надпись</text></svg></div></div>';
    }
    if (e.code != null) return '<pre class="dm-code" style="' + sizeStyle(e) + '">' + esc(e.code) + '</pre>';
    if (e.spacer != null) return '<span class="dm-spacer" style="' + (e.spacer ? 'height:' + e.spacer + 'px;' : 'flex:1;') + '"></span>';
    return '';
  }

  function renderDialog(d, st, i) {
    var tabs = '';
    var body = d.body || [];
    if (d.tabs) {
      var names = d.tabOrder || Object.keys(d.tabs);
      var tab = d.tab || names[0];
      tabs = '<div class="dm-dtabs">' + names.map(function (n) { return '<span class="dm-dtab' + (n === tab ? ' on' : '') + '" data-t="dlg:tab:' + esc(n) + '">' + esc(n) + '</span>'; }).join('') + '</div>';
      body = d.tabs[tab] || [];
    }
    return '<div class="dm-dlg" data-t="dialog' + (i ? ':' + i : '') + '" style="width:' + (d.w || 420) + 'px;' + (d.h ? 'min-height:' + d.h + 'px;' : '') + '">' +
      '<div class="dm-dtitle"><span>' + esc(d.title || '') + '</span><span class="dm-dq">?</span><span class="dm-dx" data-t="dlg:close">✕</span></div>' + tabs +
      '<div class="dm-dbody">' + renderEls(body, st) + '</div>' +
      (d.buttons ? '<div class="dm-dfoot">' + renderEl({ buttons: d.buttons }, st) + '</div>' : '') + '</div>';
  }

  function renderMenu(m, st) {
    var items = m.items.map(function (it) {
      if (it === '-' || (it && it.sep)) return '<div class="dm-msep"></div>';
      if (typeof it === 'string') it = { text: it };
      if (it.head) return '<div class="dm-mhead">' + esc(it.head) + '</div>';
      if (it.palette) {
        return '<div class="dm-mpal">' + it.palette.map(function (c) { return '<span class="dm-sw" data-t="menu:' + esc(c) + '" style="background:' + esc(c) + '"></span>'; }).join('') + '</div>';
      }
      if (it.icons) {
        return '<div class="dm-micons">' + it.icons.map(function (x) { return '<span class="dm-mib" data-t="menu:' + esc(x.id || x.icon) + '">' + icon(x.icon, 20) + '</span>'; }).join('') + '</div>';
      }
      var key = it.id || it.text;
      return '<div class="dm-mi' + (it.off ? ' off' : '') + '" data-t="menu:' + esc(key) + '"><span class="dm-mic">' + (it.on ? '✓' : it.icon ? icon(it.icon, 16) : it.line ? lineSample(it.line, 30) : '') + '</span><span class="dm-mt">' + esc(it.text) +
        '</span>' + (it.key ? '<span class="dm-mk">' + esc(it.key) + '</span>' : '') + (it.sub ? '<span class="dm-msub">▸</span>' : '') + '</div>';
    }).join('');
    return '<div class="dm-menu" style="' + (m.w ? 'min-width:' + m.w + 'px;' : '') + '">' + items + '</div>';
  }

  var BS_NAV = ['Главная', 'Создать', 'Открыть', '-', 'Сведения', 'Сохранить', 'Сохранить как', 'Печать', 'Общий доступ', 'Экспорт', 'Опубликовать', 'Закрыть', '-', 'Учетная запись', 'Параметры'];
  function renderBackstage(st, demo) {
    var nav = ((demo.backstage && demo.backstage.nav) || BS_NAV).map(function (n) {
      if (n === '-') return '<div class="dm-bsep"></div>';
      return '<div class="dm-bsi' + (n === st.backstage.page ? ' on' : '') + '" data-t="bs:' + esc(n) + '">' + esc(n) + '</div>';
    }).join('');
    return '<div class="dm-bs"><div class="dm-bsnav"><div class="dm-bsback" data-t="bs:back">' +
      '<svg width="30" height="30" viewBox="0 0 30 30"><circle cx="15" cy="15" r="13" fill="none" stroke="#fff" stroke-width="1.5"/><path d="M21 15H9m5-5-5 5 5 5" fill="none" stroke="#fff" stroke-width="1.8"/></svg></div>' + nav +
      '</div><div class="dm-bsmain"><p class="dm-bsh">' + esc(st.backstage.page) + '</p>' + renderEls(st.backstage.body, st) + '</div></div>';
  }

  /* ================= Лист, диаграммы, фигуры ================= */

  function refColorsOf(text) {
    var map = {}, n = 0, toks = /^=/.test(text) ? tokenize(text.slice(1)) : [];
    toks.forEach(function (t) { if (t.t === 'ref' && !(t.s.toUpperCase() in map)) map[t.s.toUpperCase()] = REF_COLORS[n++ % REF_COLORS.length]; });
    return { toks: toks, map: map };
  }
  function editHtml(text) {
    var rc = refColorsOf(text);
    if (!rc.toks.length) return esc(text);
    return '=' + rc.toks.map(function (t) {
      return t.t === 'ref' ? '<span style="color:' + rc.map[t.s.toUpperCase()] + '">' + esc(t.s) + '</span>' : esc(t.s);
    }).join('');
  }

  function fitGeneral(v, f, w) {
    var t = displayOf(v, f).text;
    if (measure(t, f) + 6 <= w) return t;
    if (typeof v === 'number' && (!f.nf || f.nf === 'general') && !Number.isInteger(v) && Math.abs(v) < 1e11) {
      for (var dec = 9; dec >= 0; dec--) {
        var s = String(+v.toFixed(dec)).replace('.', ',');
        if (measure(s, f) + 6 <= w) return s;
      }
    }
    return new Array(Math.max(1, Math.floor((w - 4) / measure('#', f))) + 1).join('#');
  }

  function borderDivs(rc, b) {
    var out = '';
    var line = function (k, st) {
      var t = st === 'thick' ? 3 : st === 'medium' ? 2 : st === 'double' ? 3 : 1;
      var css = st === 'dashed' ? 'dashed' : st === 'dotted' ? 'dotted' : st === 'double' ? 'double' : 'solid';
      var off = Math.floor(t / 2);
      if (k === 't' || k === 'b') {
        var y = (k === 't' ? rc.y : rc.y + rc.h) - 1 - off;
        return '<div class="dm-bd" style="left:' + (rc.x - 1) + 'px;top:' + y + 'px;width:' + (rc.w + 1) + 'px;border-top:' + t + 'px ' + css + ' #111"></div>';
      }
      var x = (k === 'l' ? rc.x : rc.x + rc.w) - 1 - off;
      return '<div class="dm-bd" style="left:' + x + 'px;top:' + (rc.y - 1) + 'px;height:' + (rc.h + 1) + 'px;border-left:' + t + 'px ' + css + ' #111"></div>';
    };
    BORDER_KEYS.forEach(function (k) { if (b[k]) out += line(k, b[k]); });
    return out;
  }

  function renderCells(st, sh, calc, lay) {
    var si = st.si, sel = sh.sel.g, single = sel.c1 === sel.c2 && sel.r1 === sel.r2;
    var m0 = mergeAt(sh, sh.sel.ac, sh.sel.ar);
    if (m0 && m0.c1 === sel.c1 && m0.r1 === sel.r1 && m0.c2 === sel.c2 && m0.r2 === sel.r2) single = true;
    var boxes = '', borders = '', texts = '';
    var editing = st.edit && st.edit.where === 'cell' && st.edit.si === si ? st.edit : null;
    lay.rows.forEach(function (row) {
      lay.cols.forEach(function (col) {
        var c = col.c, r = row.r, m = mergeAt(sh, c, r);
        if (m && (m.c1 !== c || m.r1 !== r)) return;
        var g = m || { c1: c, r1: r, c2: c, r2: r }, rc = lay.rect(g);
        var cell = sh.cells[a1(c, r)], f = (cell && cell.fmt) || {};
        var active = c === sh.sel.ac && r === sh.sel.ar;
        var shaded = !single && !active && overlaps(g, sel);
        boxes += '<div class="dm-cell' + (shaded ? ' sel' : '') + (f.fill ? ' filled' : '') + '" style="left:' + rc.x + 'px;top:' + rc.y + 'px;width:' + rc.w + 'px;height:' + rc.h + 'px;' + (f.fill ? 'background-color:' + f.fill + ';' : '') + '"></div>';
        if (f.border) borders += borderDivs(rc, f.border);
        if (isEmptyCell(cell) || (editing && editing.c === c && editing.r === r)) return;
        var v = calc.value(si, c, r), d = displayOf(v, f);
        var align = f.align && f.align !== 'general' ? f.align : d.align === 'r' ? 'right' : d.align === 'c' ? 'center' : 'left';
        var x = rc.x, w = rc.w, text = d.text;
        var tw = measure(text, f) + 6;
        if (align === 'centerAcross' && !m) {
          for (var cc = c + 1; cc < c + 30; cc++) {
            var nb = sh.cells[a1(cc, r)];
            if (!isEmptyCell(nb) || !nb || !nb.fmt || nb.fmt.align !== 'centerAcross') break;
            w += colWidth(sh, cc);
          }
        }
        if (d.num && !f.wrap && !f.rot && align !== 'centerAcross') text = fitGeneral(v, f, w);
        else if (align === 'centerAcross') { /* уже растянуто по выделению */ }
        else if (!f.wrap && !m && !f.rot && tw > w) {
          var blocked = function (cc) { return cc < 0 || !isEmptyCell(sh.cells[a1(cc, r)]) || mergeAt(sh, cc, r) || (editing && editing.c === cc && editing.r === r); };
          var left = c, right = c;
          if (align === 'left' || align === 'fill') { while (tw > w && right < c + 30 && !blocked(right + 1)) { right++; w += colWidth(sh, right); } }
          else if (align === 'right') { while (tw > w && left > 0 && !blocked(left - 1)) { left--; w += colWidth(sh, left); x -= colWidth(sh, left); } }
          else {
            var turn = 0;
            while (tw > w && turn < 30) {
              var canL = left > 0 && !blocked(left - 1), canR = !blocked(right + 1);
              if (!canL && !canR) break;
              if (canL) { left--; w += colWidth(sh, left); x -= colWidth(sh, left); }
              if (canR) { right++; w += colWidth(sh, right); }
              turn++;
            }
          }
        }
        var va = f.valign === 'top' ? 'flex-start' : f.valign === 'middle' ? 'center' : 'flex-end';
        var ja = align === 'right' ? 'flex-end' : align === 'center' || align === 'centerAcross' ? 'center' : 'flex-start';
        var style = 'left:' + x + 'px;top:' + rc.y + 'px;width:' + w + 'px;height:' + rc.h + 'px;font:' + fontCss(f) + ';' +
          'align-items:' + va + ';justify-content:' + ja + ';text-align:' + (align === 'centerAcross' ? 'center' : align) + ';' +
          (f.color ? 'color:' + f.color + ';' : '') + (f.u || f.s ? 'text-decoration:' + (f.u ? 'underline' : 'line-through') + ';' : '') +
          (f.indent ? 'padding-left:' + (3 + f.indent * 9) + 'px;' : '') + (f.wrap ? 'white-space:normal;' : '');
        var inner = esc(text);
        if (f.rot) inner = '<span class="dm-rot" style="transform:rotate(' + (-f.rot) + 'deg)">' + inner + '</span>';
        texts += '<div class="dm-txt' + (d.err ? ' err' : '') + '" style="' + style + '">' + inner + '</div>';
      });
    });
    return boxes + borders + texts;
  }

  function renderSelection(st, sh, lay) {
    if (sh.objSel) return '';
    var g = sh.sel.g, rc = lay.rect(g), out = '';
    out += '<div class="dm-selbox" style="left:' + (rc.x - 1) + 'px;top:' + (rc.y - 1) + 'px;width:' + (rc.w + 1) + 'px;height:' + (rc.h + 1) + 'px"></div>';
    if (!g.cols && !g.rows && !(st.edit && st.edit.where === 'cell')) {
      out += '<div class="dm-handle" data-t="fill" style="left:' + (rc.x + rc.w - 4) + 'px;top:' + (rc.y + rc.h - 4) + 'px"></div>';
    }
    return out;
  }

  function renderRefs(st, sh, lay) {
    var e = st.edit;
    if (!e || e.where !== 'cell' || !/^=/.test(e.text)) return '';
    var rc = refColorsOf(e.text), out = '', seen = {};
    rc.toks.forEach(function (t) {
      if (t.t !== 'ref') return;
      var key = t.s.toUpperCase();
      if (seen[key]) return;
      seen[key] = true;
      var on = t.sheet ? sheetIndexByName(st, t.sheet) === st.si : e.si === st.si;
      if (!on) return;
      var a = refPart(t.a), b = t.b ? refPart(t.b) : a;
      var g = { c1: Math.min(a.c, b.c), c2: Math.max(a.c, b.c), r1: Math.min(a.r, b.r), r2: Math.max(a.r, b.r) };
      var r = lay.rect(g), col = rc.map[key];
      out += '<div class="dm-refbox" style="left:' + (r.x - 1) + 'px;top:' + (r.y - 1) + 'px;width:' + (r.w + 1) + 'px;height:' + (r.h + 1) + 'px;border-color:' + col + ';background:' + col + '14"><i style="background:' + col + '"></i><i style="background:' + col + '"></i><i style="background:' + col + '"></i><i style="background:' + col + '"></i></div>';
    });
    return out;
  }

  function niceStep(max) {
    var raw = max / 5, p = Math.pow(10, Math.floor(Math.log(raw) / Math.LN10)), n = raw / p;
    return (n <= 1 ? 1 : n <= 2 ? 2 : n <= 2.5 ? 2.5 : n <= 5 ? 5 : 10) * p;
  }
  function axisText(v) { var t = generalText(+v.toPrecision(10)); return /^-?\d+$/.test(t) ? (v < 0 ? '-' : '') + groupThousands(String(Math.abs(v))) : t; }

  function chartData(st, o, calc) {
    var ref = o.range || '', si = st.si, m = /^(.+)!([^!]+)$/.exec(ref);
    if (m) { si = sheetIndexByName(st, m[1]); ref = m[2]; }
    var g = parseRange(ref);
    if (!g || si < 0) return null;
    var rows = calc.rangeVals(si, g).rows, nr = rows.length, nc = rows[0].length;
    var headRow = nr > 1 && rows[0].some(function (v, i) { return typeof v === 'string' || (i === 0 && v === null); });
    var catCol = nc > 1 && rows.some(function (row, i) { return (i > 0 || !headRow) && typeof row[0] === 'string'; });
    var body = rows.slice(headRow ? 1 : 0);
    var byCols = body.length >= nc - (catCol ? 1 : 0);
    var series = [], cats = [];
    var n = function (v) { return typeof v === 'number' ? v : 0; };
    if (byCols) {
      for (var j = catCol ? 1 : 0; j < nc; j++) series.push({ name: headRow ? toStr(rows[0][j]) : 'Ряд' + (series.length + 1), vals: body.map(function (r) { return n(r[j]); }) });
      cats = body.map(function (r, i) { return catCol ? toStr(r[0]) : String(i + 1); });
    } else {
      body.forEach(function (r, i) { series.push({ name: catCol ? toStr(r[0]) : 'Ряд' + (i + 1), vals: r.slice(catCol ? 1 : 0).map(n) }); });
      cats = headRow ? rows[0].slice(catCol ? 1 : 0).map(toStr) : series[0].vals.map(function (v, i) { return String(i + 1); });
    }
    return { series: series, cats: cats };
  }

  function chartSvg(st, o, w, h, calc) {
    var d = chartData(st, o, calc);
    var out = '<svg width="' + w + '" height="' + h + '" viewBox="0 0 ' + w + ' ' + h + '">';
    if (!d || !d.series.length) return out + '</svg>';
    var title = o.title != null ? o.title : d.series.length === 1 ? d.series[0].name : 'Название диаграммы';
    var type = o.type || 'column', legend = o.legend != null ? o.legend : d.series.length > 1 || type === 'pie';
    var top = title ? 32 : 12, bottom = h - (legend ? 28 : 8);
    if (title) out += '<text x="' + w / 2 + '" y="22" class="dm-ct" text-anchor="middle">' + esc(title) + '</text>';
    var names = type === 'pie' ? d.cats : d.series.map(function (s) { return s.name; });
    if (legend) {
      var lw = names.reduce(function (s, nm) { return s + 22 + measure(nm, { size: 9 }) + 10; }, 0), lx = Math.max(6, (w - lw) / 2);
      names.forEach(function (nm, i) {
        out += '<rect x="' + lx + '" y="' + (h - 19) + '" width="9" height="9" fill="' + CHART_COLORS[i % 6] + '"/><text x="' + (lx + 13) + '" y="' + (h - 10) + '" class="dm-cl">' + esc(nm) + '</text>';
        lx += 22 + measure(nm, { size: 9 }) + 10;
      });
    }
    if (type === 'pie') {
      var vals = d.series[0].vals, total = vals.reduce(function (s, v) { return s + Math.max(0, v); }, 0) || 1;
      var cx = w / 2, cy = (top + bottom) / 2, R = Math.max(10, Math.min(w / 2 - 20, (bottom - top) / 2 - 4)), ang = -Math.PI / 2;
      vals.forEach(function (v, i) {
        var a2 = ang + 2 * Math.PI * Math.max(0, v) / total;
        var large = a2 - ang > Math.PI ? 1 : 0;
        var p1 = [cx + R * Math.cos(ang), cy + R * Math.sin(ang)], p2 = [cx + R * Math.cos(a2), cy + R * Math.sin(a2)];
        out += vals.length === 1 ? '<circle cx="' + cx + '" cy="' + cy + '" r="' + R + '" fill="' + CHART_COLORS[0] + '"/>'
          : '<path d="M' + cx + ' ' + cy + 'L' + p1[0].toFixed(1) + ' ' + p1[1].toFixed(1) + 'A' + R + ' ' + R + ' 0 ' + large + ' 1 ' + p2[0].toFixed(1) + ' ' + p2[1].toFixed(1) + 'Z" fill="' + CHART_COLORS[i % 6] + '" stroke="#fff" stroke-width="1.5"/>';
        ang = a2;
      });
      return out + '</svg>';
    }
    var all = [];
    d.series.forEach(function (s) { all = all.concat(s.vals); });
    var max = Math.max.apply(null, all.concat([0])), min = Math.min.apply(null, all.concat([0]));
    var step = niceStep(Math.max(max - min, 1e-9) || 1), hi = Math.ceil(max / step) * step, lo = Math.floor(min / step) * step;
    if (hi === lo) hi = lo + step;
    var labW = Math.max(measure(axisText(hi), { size: 9 }), measure(axisText(lo), { size: 9 })) + 10;
    var horizontal = type === 'bar';
    var left = horizontal ? Math.min(w / 3, Math.max.apply(null, d.cats.map(function (c) { return measure(c, { size: 9 }); })) + 12) : labW + 6;
    var right = w - 12, pb = horizontal ? bottom - 18 : bottom - 20;
    var nCat = d.cats.length, nSer = d.series.length;
    var scale = function (v) { return (v - lo) / (hi - lo); };
    for (var t = lo; t <= hi + step / 2; t += step) {
      if (horizontal) {
        var gx = left + (right - left) * scale(t);
        out += '<path d="M' + gx.toFixed(1) + ' ' + top + 'V' + pb + '" class="dm-cg"/><text x="' + gx.toFixed(1) + '" y="' + (pb + 14) + '" class="dm-cl" text-anchor="middle">' + esc(axisText(t)) + '</text>';
      } else {
        var gy = pb - (pb - top) * scale(t);
        out += '<path d="M' + left + ' ' + gy.toFixed(1) + 'H' + right + '" class="dm-cg"/><text x="' + (left - 5) + '" y="' + (gy + 4).toFixed(1) + '" class="dm-cl" text-anchor="end">' + esc(axisText(t)) + '</text>';
      }
    }
    var band = ((horizontal ? pb - top : right - left) / nCat);
    d.cats.forEach(function (cat, i) {
      if (horizontal) {
        var cy2 = pb - band * (i + 0.5);
        out += '<text x="' + (left - 5) + '" y="' + (cy2 + 4).toFixed(1) + '" class="dm-cl" text-anchor="end">' + esc(cat) + '</text>';
      } else {
        var cx2 = left + band * (i + 0.5), label = cat;
        while (label.length > 3 && measure(label, { size: 9 }) > band - 2) label = label.slice(0, -2) + '…';
        out += '<text x="' + cx2.toFixed(1) + '" y="' + (pb + 15) + '" class="dm-cl" text-anchor="middle">' + esc(label) + '</text>';
      }
    });
    var zero = horizontal ? left + (right - left) * scale(0) : pb - (pb - top) * scale(0);
    d.series.forEach(function (s, j) {
      var color = CHART_COLORS[j % 6];
      if (type === 'line') {
        var pts = s.vals.map(function (v, i) { return [left + band * (i + 0.5), pb - (pb - top) * scale(v)]; });
        out += '<path d="M' + pts.map(function (p) { return p[0].toFixed(1) + ' ' + p[1].toFixed(1); }).join('L') + '" fill="none" stroke="' + color + '" stroke-width="2.5"/>';
        pts.forEach(function (p) { out += '<circle cx="' + p[0].toFixed(1) + '" cy="' + p[1].toFixed(1) + '" r="3" fill="' + color + '"/>'; });
        return;
      }
      var inner = band * 0.62, bw = inner / nSer;
      s.vals.forEach(function (v, i) {
        if (horizontal) {
          var y = pb - band * (i + 1) + (band - inner) / 2 + (nSer - 1 - j) * bw, x2 = left + (right - left) * scale(v);
          out += '<rect x="' + Math.min(zero, x2).toFixed(1) + '" y="' + y.toFixed(1) + '" width="' + Math.abs(x2 - zero).toFixed(1) + '" height="' + (bw - 1).toFixed(1) + '" fill="' + color + '"/>';
        } else {
          var x = left + band * i + (band - inner) / 2 + j * bw, y2 = pb - (pb - top) * scale(v);
          out += '<rect x="' + x.toFixed(1) + '" y="' + Math.min(zero, y2).toFixed(1) + '" width="' + (bw - 1).toFixed(1) + '" height="' + Math.abs(zero - y2).toFixed(1) + '" fill="' + color + '"/>';
        }
      });
    });
    out += horizontal ? '<path d="M' + zero.toFixed(1) + ' ' + top + 'V' + pb + '" class="dm-ca"/>' : '<path d="M' + left + ' ' + zero.toFixed(1) + 'H' + right + '" class="dm-ca"/>';
    return out + '</svg>';
  }

  function objRect(lay, o) {
    var p = parseA1(o.at), q = parseA1(o.to || o.at);
    var r1 = lay.rect({ c1: p.c, r1: p.r, c2: p.c, r2: p.r }), r2 = lay.rect({ c1: q.c, r1: q.r, c2: q.c, r2: q.r });
    return { x: Math.min(r1.x, r2.x), y: Math.min(r1.y, r2.y), w: Math.abs(r2.x + r2.w - r1.x), h: Math.abs(r2.y + r2.h - r1.y) };
  }
  function shapeSvg(o, w, h) {
    var fill = o.fill || '#4472c4', stroke = o.stroke || '#2f528f', body = '';
    switch (o.shape) {
      case 'oval': body = '<ellipse cx="' + w / 2 + '" cy="' + h / 2 + '" rx="' + (w / 2 - 1) + '" ry="' + (h / 2 - 1) + '" fill="' + fill + '" stroke="' + stroke + '"/>'; break;
      case 'line': body = '<path d="M1 1L' + (w - 1) + ' ' + (h - 1) + '" stroke="' + (o.stroke || '#4472c4') + '" stroke-width="2"/>'; break;
      case 'arrow': {
        var ang = Math.atan2(h - 2, w - 2), ex = w - 1, ey = h - 1;
        var p1 = [ex - 12 * Math.cos(ang - 0.45), ey - 12 * Math.sin(ang - 0.45)], p2 = [ex - 12 * Math.cos(ang + 0.45), ey - 12 * Math.sin(ang + 0.45)];
        body = '<path d="M1 1L' + ex + ' ' + ey + '" stroke="' + (o.stroke || '#4472c4') + '" stroke-width="2"/><path d="M' + ex + ' ' + ey + 'L' + p1[0].toFixed(1) + ' ' + p1[1].toFixed(1) + 'L' + p2[0].toFixed(1) + ' ' + p2[1].toFixed(1) + 'Z" fill="' + (o.stroke || '#4472c4') + '"/>';
        break;
      }
      case 'text': body = '<rect x="0.5" y="0.5" width="' + (w - 1) + '" height="' + (h - 1) + '" fill="' + (o.fill || '#fff') + '" stroke="' + (o.stroke || '#333') + '"/>'; break;
      default: body = '<rect x="0.5" y="0.5" width="' + (w - 1) + '" height="' + (h - 1) + '" fill="' + fill + '" stroke="' + stroke + '"/>';
    }
    return '<svg width="' + w + '" height="' + h + '" viewBox="0 0 ' + w + ' ' + h + '">' + body + '</svg>';
  }
  function renderObjects(st, sh, lay, calc) {
    return sh.objects.map(function (o) {
      var r = objRect(lay, o), sel = sh.objSel === o.id;
      var inner = o.kind === 'chart' ? chartSvg(st, o, r.w, r.h, calc) : shapeSvg(o, r.w, r.h);
      var text = o.kind === 'shape' && o.text ? '<div class="dm-otext' + (o.shape === 'text' ? ' dark' : '') + '">' + esc(o.text) + '</div>' : '';
      var handles = sel ? '<i class="h1"></i><i class="h2"></i><i class="h3"></i><i class="h4"></i><i class="h5"></i><i class="h6"></i><i class="h7"></i><i class="h8"></i>' : '';
      return '<div class="dm-obj' + (o.kind === 'chart' ? ' chart' : '') + (sel ? ' on' : '') + '" data-t="obj:' + esc(o.id) + '" style="left:' + r.x + 'px;top:' + r.y + 'px;width:' + r.w + 'px;height:' + r.h + 'px">' + inner + text + handles + '</div>';
    }).join('');
  }

  function renderGrid(st, sh, calc, lay) {
    var sel = sh.sel.g, out = '';
    if (sh.chart) {
      return '<div class="dm-grid"><div class="dm-chartsheet" data-t="grid">' + chartSvg(st, sh.chart, W - 40, TOP.sheets - TOP.grid - 30, calc) + '</div></div>';
    }
    out += '<div class="dm-corner" data-t="corner"><svg width="12" height="12" viewBox="0 0 12 12"><path d="M11 2V11H2z" fill="#b5bcb8"/></svg></div>';
    out += '<div class="dm-colheads" data-t="colheads">' + lay.cols.map(function (col) {
      var on = col.c >= sel.c1 && col.c <= sel.c2;
      return '<div class="dm-ch' + (on ? ' on' : '') + (on && sel.cols ? ' full' : '') + '" data-t="col:' + colName(col.c) + '" style="left:' + col.x + 'px;width:' + col.w + 'px">' + colName(col.c) + '</div>';
    }).join('') + '</div>';
    out += '<div class="dm-rowheads" data-t="rowheads">' + lay.rows.map(function (row) {
      var on = row.r >= sel.r1 && row.r <= sel.r2;
      return '<div class="dm-rh' + (on ? ' on' : '') + (on && sel.rows ? ' full' : '') + '" data-t="row:' + (row.r + 1) + '" style="top:' + row.y + 'px;height:' + row.h + 'px">' + (row.r + 1) + '</div>';
    }).join('') + '</div>';
    var layer = renderCells(st, sh, calc, lay) + renderSelection(st, sh, lay) + renderRefs(st, sh, lay);
    if (st.clip && st.clip.si === st.si) {
      var cr = lay.rect(parseRange(st.clip.g));
      layer += '<svg class="dm-ants" style="left:' + (cr.x - 2) + 'px;top:' + (cr.y - 2) + 'px" width="' + (cr.w + 3) + '" height="' + (cr.h + 3) + '"><rect x="1.5" y="1.5" width="' + cr.w + '" height="' + cr.h + '"/></svg>';
    }
    layer += renderObjects(st, sh, lay, calc);
    if (st.ghost && /^obj:/.test(st.ghost)) {
      var parts = st.ghost.split(':'), gr = objRect(lay, { at: parts[1], to: parts[2] });
      layer += '<div class="dm-ghost" style="left:' + gr.x + 'px;top:' + gr.y + 'px;width:' + gr.w + 'px;height:' + gr.h + 'px"></div>';
    } else if (st.ghost && !/^sheet:/.test(st.ghost)) {
      var gg = lay.rect(parseRange(st.ghost));
      layer += '<div class="dm-ghost" style="left:' + (gg.x - 1) + 'px;top:' + (gg.y - 1) + 'px;width:' + (gg.w + 1) + 'px;height:' + (gg.h + 1) + 'px"></div>';
    }
    var e = st.edit;
    if (e && e.where === 'cell' && e.si === st.si) {
      var cellFmt = (sh.cells[a1(e.c, e.r)] || {}).fmt || {};
      var er = lay.rect(mergeAt(sh, e.c, e.r) || { c1: e.c, r1: e.r, c2: e.c, r2: e.r });
      var caret = e.via === 'fbar' ? '' : '<span class="dm-caret"></span>';
      layer += '<div class="dm-editbox" style="left:' + (er.x - 1) + 'px;top:' + (er.y - 1) + 'px;min-width:' + (er.w + 1) + 'px;height:' + (er.h + 1) + 'px;font:' + fontCss(cellFmt) + (cellFmt.color ? ';color:' + cellFmt.color : '') + '">' + editHtml(e.text) + caret + '</div>';
    }
    out += '<div class="dm-cells" data-t="grid">' + layer + '</div>';
    return '<div class="dm-grid">' + out + '</div>';
  }

  function renderFbar(st, sh) {
    var e = st.edit, name, content;
    if (e && e.where === 'namebox') name = esc(e.text) + (e.sel ? '' : '<span class="dm-caret"></span>');
    else {
      var m = mergeAt(sh, sh.sel.ac, sh.sel.ar);
      name = sh.objSel ? esc(sh.objSel) : esc(a1(m ? m.c1 : sh.sel.ac, m ? m.r1 : sh.sel.ar));
    }
    if (e && e.where === 'cell') content = editHtml(e.text) + (e.via === 'fbar' ? '<span class="dm-caret"></span>' : '');
    else content = sh.chart || sh.objSel ? '' : esc(fbarText(sh.cells[a1(sh.sel.ac, sh.sel.ar)]));
    var live = e && e.where === 'cell' ? ' live' : '';
    return '<div class="dm-fbar"><span class="dm-namebox' + (e && e.where === 'namebox' && e.sel ? ' picked' : '') + '" data-t="namebox"><span>' + name + '</span><span class="dm-nbd">▾</span></span><span class="dm-fsep">⋮</span>' +
      '<span class="dm-fbtn' + live + '" data-t="fbar:cancel">✕</span><span class="dm-fbtn' + live + '" data-t="fbar:ok">✓</span><span class="dm-fbtn dm-fx" data-t="fx">fx</span>' +
      '<span class="dm-fcontent" data-t="fbar">' + content + '</span></div>';
  }

  function renderSheetTabs(st) {
    var marker = st.ghost && /^sheet:\d+$/.test(st.ghost) ? +st.ghost.slice(6) : -1;
    var tabs = st.sheets.map(function (sh, i) {
      var txt = st.edit && st.edit.where === 'sheet' && st.edit.si === i
        ? '<span class="dm-tedit' + (st.edit.sel ? ' picked' : '') + '">' + esc(st.edit.text) + (st.edit.sel ? '' : '<span class="dm-caret"></span>') + '</span>'
        : esc(sh.name);
      return (i === marker ? '<span class="dm-smark">▼</span>' : '') + '<span class="dm-stab' + (i === st.si ? ' on' : '') + '" data-t="sheet:' + esc(sh.name) + '"' +
        (sh.color ? ' style="box-shadow:inset 0 -4px 0 ' + esc(sh.color) + '"' : '') + '>' + txt + '</span>';
    }).join('') + (marker >= st.sheets.length ? '<span class="dm-smark">▼</span>' : '');
    return '<div class="dm-sheetbar"><span class="dm-snav">◀</span><span class="dm-snav">▶</span><span class="dm-stabs" data-t="sheets">' + tabs +
      '<span class="dm-splus" data-t="sheet:+">+</span></span><span class="dm-hscroll"><i></i></span></div>';
  }

  function renderStatus(st, sh, calc) {
    var e = st.edit, mode = 'Готово';
    if (e && e.where === 'cell') mode = e.mode === 'point' ? 'Укажите' : e.mode === 'edit' ? 'Правка' : 'Ввод';
    var info = '', g = sh.sel.g;
    if (!e && !sh.chart && (g.c1 !== g.c2 || g.r1 !== g.r2)) {
      var nums = [], count = 0, nf = null;
      eachCell({ c1: g.c1, c2: Math.min(g.c2, 30), r1: g.r1, r2: Math.min(g.r2, 100) }, function (c, r) {
        var cell = sh.cells[a1(c, r)];
        if (isEmptyCell(cell)) return;
        count++;
        var v = calc.value(st.si, c, r);
        if (typeof v === 'number') { nums.push(v); if (nf == null) nf = (cell.fmt && cell.fmt.nf) || 'general'; }
      });
      var show = function (v) { return formatNumber(+v.toPrecision(12), nf); };
      if (nums.length && count > 1) {
        var sum = nums.reduce(function (s, x) { return s + x; }, 0);
        info = 'Среднее: ' + show(sum / nums.length) + '<span class="dm-gap"></span>Количество: ' + count + '<span class="dm-gap"></span>Сумма: ' + show(sum);
      } else if (count > 1) info = 'Количество: ' + count;
    }
    return '<div class="dm-status" data-t="status"><span class="dm-mode">' + mode + '</span><span class="dm-agg">' + esc(info).replace(/&lt;span class=&quot;dm-gap&quot;&gt;&lt;\/span&gt;/g, '<span class="dm-gap"></span>') + '</span>' +
      '<span class="dm-views"><i class="on"></i><i></i><i></i></span><span class="dm-zoom">−<span class="dm-zbar"><b></b></span>+ 100%</span></div>';
  }

  function activeInfo(st, demo, sh, calc) {
    var cell = sh.cells[a1(sh.sel.ac, sh.sel.ar)], f = (cell && cell.fmt) || {};
    var merged = mergeAt(sh, sh.sel.ac, sh.sel.ar);
    return {
      combo: { font: f.font || 'Calibri', size: String(f.size || 11), numFormat: numberFormatName(f.nf) },
      on: {
        bold: f.b, italic: f.i, underline: f.u, wrap: f.wrap, merge: !!merged,
        alignLeft: f.align === 'left', alignCenter: f.align === 'center', alignRight: f.align === 'right',
        alignTop: f.valign === 'top', alignMiddle: f.valign === 'middle', alignBottom: !f.valign || f.valign === 'bottom'
      }
    };
  }

  function keyCap(k) {
    var map = { Up: '↑', Down: '↓', Left: '←', Right: '→' };
    return '<kbd>' + esc(map[k] || k) + '</kbd>';
  }

  function renderApp(st, demo) {
    var sh = cur(st), calc = new Calc(st), lay = new Layout(st, sh, calc);
    var title = String(st.book).replace(/\.xls[xm]?$/i, '') + ' – Excel';
    var html = '<div class="dm-title" data-t="title"><span class="dm-qat" data-t="qat"><span data-t="qat:save">' + icon('save') + '</span><span data-t="qat:undo">' + icon('undo') + '</span><span data-t="qat:redo">' + icon('redo') + '</span></span>' +
      '<span class="dm-ttext">' + esc(title) + '</span><span class="dm-win"><span>—</span><span>▢</span><span data-t="win:close">✕</span></span></div>';
    html += renderRibbon(st, demo, activeInfo(st, demo, sh, calc));
    html += renderFbar(st, sh);
    html += renderGrid(st, sh, calc, lay);
    html += renderSheetTabs(st);
    html += renderStatus(st, sh, calc);
    if (st.backstage) html += renderBackstage(st, demo);
    var layer = '';
    st.overlays.forEach(function (o, i) {
      if (o.kind === 'dialog') layer += '<div class="dm-modal">' + renderDialog(o.d, st, i) + '</div>';
      else layer += '<div class="dm-mwrap" data-ov="' + i + '">' + renderMenu(o, st) + '</div>';
    });
    html += '<div class="dm-layer">' + layer + '</div>';
    if (st.hl) html += st.hl.map(function (h, i) { return '<div class="dm-hl" data-hl="' + i + '"></div>' + (h.label ? '<div class="dm-hllab" data-hll="' + i + '">' + esc(h.label) + '</div>' : ''); }).join('');
    if (st.tip) {
      var tip = st.tip, text = tip.text, head = tip.title;
      if (text === true || (!text && !head)) {
        var m = /^(?:btn|drop):(.+)$/.exec(tip.at || '');
        var b = m ? findButton(demo, m[1]) : null;
        head = b ? (b.title || b.text) : '';
        text = '';
      }
      html += '<div class="dm-tip">' + (head ? '<b>' + esc(head) + '</b>' : '') + (text ? '<span>' + esc(text) + '</span>' : '') + '</div>';
    }
    if (st.keys) html += '<div class="dm-keys">' + normKeys(st.keys).split('+').map(keyCap).join('<span>+</span>') + '</div>';
    return { html: html, lay: lay };
  }

  /* ================= Указатель ================= */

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

  /* ================= Сцена в странице ================= */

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
  View.prototype.fit = function () {
    var w = this.screen.clientWidth || W;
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
    var gx = HEAD_W, gy = TOP.grid + HEAD_H;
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
      if ((m = /^coledge:(.+)$/.exec(t))) return pt(gx + lay.x(colIndex(m[1]) + 1), TOP.grid + HEAD_H / 2);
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
        var p = self.pointerPoint(st);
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

  /* ================= Проигрыватель ================= */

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
    var refit = function () { self.view.fit(); };
    if (window.ResizeObserver) new ResizeObserver(refit).observe(root); else window.addEventListener('resize', refit);
    this.show(0);
  }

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

  // Для проверок без браузера (Node): разбор ввода, форматы и формулы.
  if (typeof module === 'object' && module.exports) {
    module.exports = { parseInput: parseInput, formatNumber: formatNumber, displayOf: displayOf, fbarText: fbarText, shiftFormula: shiftFormula,
      normalizeFormula: normalizeFormula, parseRange: parseRange, Calc: Calc, makeSheet: makeSheet, initialState: initialState, applyStep: applyStep, Run: Run,
      ACTIONS: ACTIONS, BUTTONS: BUTTONS, RIBBON: RIBBON, normKeys: normKeys, serial: serial };
    return;
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start); else start();
})();
