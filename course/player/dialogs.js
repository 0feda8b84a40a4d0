/* Проигрыватель демонстраций: окна, меню и Backstage, собранные из данных демонстрации. */
(function (CourseDemo) {
  'use strict';

  var esc = CourseDemo.esc, fontCss = CourseDemo.fontCss, icon = CourseDemo.icon,
      itemKey = CourseDemo.itemKey;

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

  Object.assign(CourseDemo, { renderDialog: renderDialog, renderMenu: renderMenu,
    renderBackstage: renderBackstage });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
