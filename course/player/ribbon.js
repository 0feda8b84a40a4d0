/* Проигрыватель демонстраций: значки и лента с вкладками и группами кнопок. */
(function (CourseDemo) {
  'use strict';

  var esc = CourseDemo.esc, inRange = CourseDemo.inRange, parseRange = CourseDemo.parseRange;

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

  // Лента.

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
    // Контекстные вкладки: появляются, пока выделена диаграмма, фигура или ячейка таблицы.
    'Конструктор таблиц': [
      { name: 'Свойства', cols: [[{ label: 'Имя таблицы:' }, { combo: 'tableName', w: 96 }, B('tableResize', 'Размер таблицы', 'table')]] },
      { name: 'Инструменты', cols: [[B('tablePivot', 'Сводная таблица', 'pivot'), B('tableDupes', 'Удалить дубликаты', 'dupes'), B('tableToRange', 'Преобразовать в диапазон', 'table')]] },
      { name: 'Параметры стилей таблиц', cols: [[{ check: 'Строка заголовка', id: 'tableHeader', on: true }, { check: 'Строка итогов', id: 'tableTotal' }, { check: 'Чередующиеся строки', id: 'tableBanded', on: true }],
        [{ check: 'Первый столбец', id: 'tableFirst' }, { check: 'Последний столбец', id: 'tableLast' }, { check: 'Кнопка фильтра', id: 'tableFilter', on: true }]] },
      { name: 'Стили таблиц', cols: [BIG('tableStyles', 'Экспресс-стили', 'theme', { drop: true })] }
    ],
    'Формат фигуры': [
      { name: 'Вставка фигур', cols: [BIG('shapeInsert', 'Фигуры', 'shapes', { drop: true })] },
      { name: 'Стили фигур', launcher: true, cols: [BIG('shapeStyles', 'Экспресс-стили', 'theme', { drop: true }),
        [B('shapeFill', 'Заливка фигуры', 'fill', { drop: true }), B('shapeOutline', 'Контур фигуры', 'border', { drop: true }), B('shapeEffects', 'Эффекты фигуры', 'shapes', { drop: true })]] },
      { name: 'Упорядочение', cols: [[B('bringForward', 'Переместить вперед', 'normal', { drop: 'split' }), B('sendBackward', 'Переместить назад', 'normal', { drop: 'split' }), B('selectionPane', 'Область выделения', 'window')]] },
      { name: 'Размер', launcher: true, cols: [[{ label: 'Высота:' }, { label: 'Ширина:' }]] }
    ],
    'Конструктор диаграмм': [
      { name: 'Макеты диаграмм', cols: [BIG('chartElement', 'Добавить элемент диаграммы', 'chartCol', { drop: true }), BIG('quickLayout', 'Экспресс-макет', 'theme', { drop: true })] },
      { name: 'Стили диаграмм', cols: [BIG('chartColors', 'Изменить цвета', 'fill', { drop: true })] },
      { name: 'Данные', cols: [BIG('switchRowCol', 'Строка/столбец', 'textcols'), BIG('selectData', 'Выбрать данные', 'table')] },
      { name: 'Тип', cols: [BIG('chartType', 'Изменить тип диаграммы', 'chartRec')] },
      { name: 'Расположение', cols: [BIG('moveChart', 'Переместить диаграмму', 'chartCol')] }
    ],
    'Формат': [
      { name: 'Текущий фрагмент', cols: [[{ combo: 'chartPart', w: 130, value: 'Область диаграммы' }, B('formatSelection', 'Формат выделенного', 'format'), B('resetStyle', 'Восстановить стиль', 'normal')]] },
      { name: 'Стили фигур', launcher: true, cols: [[B('shapeFill', 'Заливка фигуры', 'fill', { drop: true }), B('shapeOutline', 'Контур фигуры', 'border', { drop: true }), B('shapeEffects', 'Эффекты фигуры', 'shapes', { drop: true })]] },
      { name: 'Упорядочение', cols: [[B('bringForward', 'Переместить вперед', 'normal', { drop: 'split' }), B('sendBackward', 'Переместить назад', 'normal', { drop: 'split' }), B('selectionPane', 'Область выделения', 'window')]] }
    ],
    'Разработчик': [
      { name: 'Код', cols: [BIG('vba', 'Visual Basic', 'vba'), BIG('macros', 'Макросы', 'macro'), [B('recordMacro', 'Запись макроса', 'record'), B('relRefs', 'Относительные ссылки', 'normal'), B('macroSecurity', 'Безопасность макросов', 'security')]] },
      { name: 'Элементы управления', cols: [BIG('controls', 'Вставить', 'controls', { drop: true }), BIG('designMode', 'Режим конструктора', 'controls')] }
    ]
  };

  var CONTEXT_TABS = { chart: ['Конструктор диаграмм', 'Формат'], shape: ['Формат фигуры'], table: ['Конструктор таблиц'] };
  // Контекстные вкладки выделенного: диаграмма (и лист диаграммы), фигура, ячейка таблицы.
  function contextTabs(st) {
    var sh = st && st.sheets ? st.sheets[st.si] : null, hit = null;
    if (!sh) return [];
    if (sh.chart) return CONTEXT_TABS.chart;
    if (sh.objSel) {
      (sh.objects || []).forEach(function (o) { if (o.id === sh.objSel) hit = o; });
      return hit ? CONTEXT_TABS[hit.kind === 'chart' ? 'chart' : 'shape'] : [];
    }
    (sh.tables || []).forEach(function (t) { if (inRange(parseRange(t.range), sh.sel.ac, sh.sel.ar)) hit = t; });
    return hit ? CONTEXT_TABS.table : [];
  }
  function tableAtCursor(st) {
    var sh = st.sheets[st.si], hit = null;
    (sh.tables || []).forEach(function (t) { if (inRange(parseRange(t.range), sh.sel.ac, sh.sel.ar)) hit = t; });
    return hit;
  }
  function ribbonTabs(demo) { return (demo.ribbon && demo.ribbon.tabs) || DEFAULT_TABS; }
  function ribbonGroups(demo, tab) { return (demo.ribbon && demo.ribbon.groups && demo.ribbon.groups[tab]) || RIBBON[tab] || []; }
  // Описание кнопки ленты по id — для всплывающей подсказки.
  function findButton(demo, id) {
    var hit = null;
    ribbonTabs(demo).concat(CONTEXT_TABS.table, CONTEXT_TABS.shape, CONTEXT_TABS.chart).forEach(function (tab) {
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
    var ctx = contextTabs(st), all = ribbonTabs(demo).concat(ctx);
    // Контекстная вкладка уходит вместе с выделением: лента возвращается на «Главную».
    var shown = all.indexOf(st.tab) >= 0 ? st.tab : 'Главная';
    var table = ctx === CONTEXT_TABS.table ? tableAtCursor(st) : null;
    if (table) act = Object.assign({}, act, { combo: Object.assign({}, act.combo, { tableName: table.name }) });
    var tabs = all.map(function (t) {
      return '<span class="dm-tab' + (t === 'Файл' ? ' dm-file' : '') + (ctx.indexOf(t) >= 0 ? ' dm-ctx' : '') + (t === shown ? ' on' : '') + '" data-t="tab:' + esc(t) + '">' + esc(t) + '</span>';
    }).join('');
    var groups = ribbonGroups(demo, shown).map(function (g) {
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

  Object.assign(CourseDemo, { icon: icon, RIBBON: RIBBON, findButton: findButton,
    renderRibbon: renderRibbon });
})(globalThis.CourseDemo = globalThis.CourseDemo || {});
