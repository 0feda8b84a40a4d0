/* Проигрыватель демонстраций: изображение окна Excel — лист с ячейками, выделением и ссылками,
   диаграммы, фигуры, строка формул, ярлыки листов и строка состояния. */
(function (CourseDemo) {
  'use strict';

  var a1 = CourseDemo.a1, BORDER_KEYS = CourseDemo.BORDER_KEYS, Calc = CourseDemo.Calc,
      CHART_COLORS = CourseDemo.CHART_COLORS, colName = CourseDemo.colName,
      colWidth = CourseDemo.colWidth, cur = CourseDemo.cur, displayOf = CourseDemo.displayOf,
      eachCell = CourseDemo.eachCell, esc = CourseDemo.esc, fbarText = CourseDemo.fbarText,
      findButton = CourseDemo.findButton, fontCss = CourseDemo.fontCss,
      formatNumber = CourseDemo.formatNumber, generalText = CourseDemo.generalText,
      groupThousands = CourseDemo.groupThousands, icon = CourseDemo.icon,
      isEmptyCell = CourseDemo.isEmptyCell, Layout = CourseDemo.Layout,
      measure = CourseDemo.measure, mergeAt = CourseDemo.mergeAt, normKeys = CourseDemo.normKeys,
      numberFormatName = CourseDemo.numberFormatName, overlaps = CourseDemo.overlaps,
      parseA1 = CourseDemo.parseA1, parseRange = CourseDemo.parseRange,
      REF_COLORS = CourseDemo.REF_COLORS, refPart = CourseDemo.refPart,
      renderBackstage = CourseDemo.renderBackstage, renderDialog = CourseDemo.renderDialog,
      renderMenu = CourseDemo.renderMenu, renderRibbon = CourseDemo.renderRibbon,
      sheetIndexByName = CourseDemo.sheetIndexByName, tokenize = CourseDemo.tokenize,
      TOP = CourseDemo.TOP, toStr = CourseDemo.toStr, W = CourseDemo.W;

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
        // Скрытая строка или столбец (фильтр, высота 0) не рисуется вовсе: ни заливки, ни текста.
        if (!rc.w || !rc.h) return;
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
    if (!rc.w || !rc.h) return '';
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
    // Заголовок скрытого столбца или строки пропущен, а у следующего — двойная черта на месте пропуска,
    // как в Excel: по ней и по номерам с пропусками видно, что строки спрятаны.
    out += '<div class="dm-colheads" data-t="colheads">' + lay.cols.map(function (col, i) {
      if (!col.w) return '';
      var on = col.c >= sel.c1 && col.c <= sel.c2, gap = i > 0 && !lay.cols[i - 1].w;
      return '<div class="dm-ch' + (on ? ' on' : '') + (on && sel.cols ? ' full' : '') + (gap ? ' gap' : '') + '" data-t="col:' + colName(col.c) + '" style="left:' + col.x + 'px;width:' + col.w + 'px">' + colName(col.c) + '</div>';
    }).join('') + '</div>';
    out += '<div class="dm-rowheads" data-t="rowheads">' + lay.rows.map(function (row, i) {
      if (!row.h) return '';
      var on = row.r >= sel.r1 && row.r <= sel.r2, gap = i > 0 && !lay.rows[i - 1].h;
      return '<div class="dm-rh' + (on ? ' on' : '') + (on && sel.rows ? ' full' : '') + (gap ? ' gap' : '') + '" data-t="row:' + (row.r + 1) + '" style="top:' + row.y + 'px;height:' + row.h + 'px">' + (row.r + 1) + '</div>';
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
    // Панель сообщений сдвигает строку формул и лист вниз; ярлыки листов закрывают низ листа.
    if (st.bar) {
      html += '<div class="dm-msgbar" data-t="bar">' + icon('security') + '<b>' + esc(st.bar.text.split('  ')[0]) + '</b><span>' + esc(st.bar.text.split('  ').slice(1).join(' ').trim()) + '</span>' +
        (st.bar.button ? '<span class="dm-msgbtn" data-t="bar:btn">' + esc(st.bar.button) + '</span>' : '') + '</div>';
    }
    html += '<div class="dm-shift' + (st.bar ? ' on' : '') + '">' + renderFbar(st, sh) + renderGrid(st, sh, calc, lay) + '</div>';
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

  Object.assign(CourseDemo, { objRect: objRect, renderApp: renderApp });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
