/* Проигрыватель демонстраций: что ячейка хранит и показывает — разбор ввода, форматы чисел,
   формулы, их функции и вычислитель книги. Формулы те же, что в программе практического
   задания (drill); случаи, которые обе обязаны считать одинаково, — drill/tests/formulacases.tsv. */
(function (CourseDemo) {
  'use strict';

  var a1 = CourseDemo.a1, colIndex = CourseDemo.colIndex, colName = CourseDemo.colName,
      MAXC = CourseDemo.MAXC, MAXR = CourseDemo.MAXR, num = CourseDemo.num;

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

  // Формулы.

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
      if (t.t === 'ref') {
        var from = refPart(t.a), to = t.b ? refPart(t.b) : null;
        // За краем листа (A1048577, XFE1) это не адрес, а имя, и без такого имени — #ИМЯ?.
        if (refPartText(from) === null || (to && refPartText(to) === null)) return { k: 'name', v: t.s };
        return { k: 'ref', sheet: t.sheet, a: from, b: to };
      }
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
    if (p && typeof p.v === 'number' && isFinite(p.v)) return p.v;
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
      else if (x.v === '') return E('#ЗНАЧ!'); // пустой текст — не число, в отличие от пустой ячейки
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
        // Ссылка в аргументе — диапазон, даже из одной ячейки: текст в ней функции пропускают,
        // как в диапазоне (СУММ(A5) с текстом в A5 — 0, а не #ЗНАЧ!).
        var args = n.args.map(function (a) {
          return self.ev(a.k === 'ref' && !a.b ? { k: 'ref', sheet: a.sheet, a: a.a, b: a.a } : a, si);
        });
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

  Object.assign(CourseDemo, { MON3: MON3, MONTHS: MONTHS, DAYS: DAYS, DAYS2: DAYS2, serial: serial,
    isErr: isErr, parseInput: parseInput, generalText: generalText, groupThousands: groupThousands,
    formatNumber: formatNumber, displayOf: displayOf, fbarText: fbarText,
    numberFormatName: numberFormatName, tokenize: tokenize, normalizeFormula: normalizeFormula,
    refPart: refPart, refPartText: refPartText, mapRefs: mapRefs, refText: refText,
    shiftFormula: shiftFormula, toStr: toStr, sheetIndexByName: sheetIndexByName, Calc: Calc });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
