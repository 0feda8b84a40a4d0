// The course package under scorm-again, the LMS-side runtime from the npm registry: this page plays
// the platform. It reads the package's manifest, launches every SCO in a frame with a fresh runtime,
// drives the chapter's pages and self-test as a student would, and checks what the runtime's data
// model holds. The verdict goes back to runtime.py by POST /verdict.
'use strict';

const failures = [];
const log = [];
let checks = 0;

const ADLCP12 = 'http://www.adlnet.org/xsd/adlcp_rootv1p2';
const ADLCP2004 = 'http://www.adlnet.org/xsd/adlcp_v1p3';
const IMSSS = 'http://www.imsglobal.org/xsd/imsss';
const CP12 = 'http://www.imsproject.org/xsd/imscp_rootv1p1p2';

function fail(what) {
  failures.push(what);
}

function eq(actual, expected, what) {
  checks += 1;
  if (actual !== expected) {
    fail(what + ': ожидалось ' + JSON.stringify(expected) + ', получено ' + JSON.stringify(actual));
  }
}

function expect(condition, what) {
  checks += 1;
  if (!condition) fail(what);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(predicate, what, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      if (predicate()) return;
    } catch (e) {
      // The frame is between documents; ask again.
    }
    await sleep(20);
  }
  throw new Error('не дождались: ' + what);
}

/* ---------------- the manifest ---------------- */

function childText(element, localName) {
  for (const child of element.children) {
    if (child.localName === localName) return child.textContent.trim();
  }
  return '';
}

async function readManifest() {
  const text = await (await fetch('../pkg/imsmanifest.xml')).text();
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  if (doc.getElementsByTagName('parsererror').length > 0) throw new Error('манифест не разобрать');
  const version = doc.documentElement.namespaceURI === CP12 ? '1.2' : '2004';
  const resources = new Map();
  for (const r of doc.getElementsByTagNameNS('*', 'resource')) {
    resources.set(r.getAttribute('identifier'), r);
  }
  const scos = [];
  const assets = [];
  for (const item of doc.getElementsByTagNameNS('*', 'item')) {
    const ref = item.getAttribute('identifierref');
    if (!ref) continue;
    const resource = resources.get(ref);
    if (!resource) throw new Error('пункт ' + item.getAttribute('identifier') + ' без ресурса');
    const type = resource.getAttributeNS(ADLCP12, 'scormtype') ||
      resource.getAttributeNS(ADLCP2004, 'scormType');
    const entry = {
      title: childText(item, 'title'),
      href: resource.getAttribute('href'),
    };
    if (type !== 'sco') {
      assets.push(entry);
      continue;
    }
    if (version === '1.2') {
      entry.mastery = childText(item, 'masteryscore');
      entry.sections = Array.from(item.children)
        .filter((c) => c.localName === 'item')
        .map((c) => childText(c, 'title'));
    } else {
      const measure = item.getElementsByTagNameNS(IMSSS, 'minNormalizedMeasure')[0];
      entry.mastery = measure ? measure.textContent.trim() : '';
    }
    scos.push(entry);
  }
  return { version, scos, assets };
}

/* ---------------- the runtime ---------------- */

function makeApi(version, mastery, start) {
  delete window.API;
  delete window.API_1484_11;
  // The runtime is told nothing it would decide for the SCO: status and score are the SCO's.
  const settings = {
    logLevel: 5,
    autocommit: false,
    mastery_override: false,
    score_overrides_status: false,
    autoCompleteLessonStatus: false,
  };
  if (version === '1.2') {
    const api = new Scorm12API(settings);
    if (start) api.loadFromJSON(start);
    if (mastery !== '') api.cmi.student_data.mastery_score = mastery;
    window.API = api;
    return api;
  }
  const api = new Scorm2004API(settings);
  if (start) api.loadFromJSON(start);
  if (mastery !== '') api.cmi.scaled_passing_score = mastery;
  window.API_1484_11 = api;
  return api;
}

// The data model as one shape for both versions. The SCO's write-only elements (exit, session time)
// are read the way the runtime sends them to the platform, from its JSON.
function model(api, version) {
  if (version === '1.2') {
    const core = api.cmi.core;
    const sent = JSON.parse(JSON.stringify(api.cmi)).core;
    return {
      raw: core.score.raw, min: core.score.min, max: core.score.max,
      status: core.lesson_status, location: core.lesson_location,
      exit: sent.exit, time: sent.session_time, suspend: api.cmi.suspend_data,
    };
  }
  const cmi = api.cmi;
  const sent = JSON.parse(JSON.stringify(api.cmi));
  const status = cmi.success_status !== 'unknown' ? cmi.success_status : cmi.completion_status;
  return {
    raw: cmi.score.raw, min: cmi.score.min, max: cmi.score.max, status,
    completion: cmi.completion_status, location: cmi.location,
    exit: sent.exit, time: sent.session_time, suspend: cmi.suspend_data,
  };
}

// Start data in each version's JSON shape.
function startData(version, location, suspend) {
  if (version === '1.2') {
    return { core: { lesson_location: location, lesson_status: 'incomplete', entry: 'resume' },
      suspend_data: suspend };
  }
  return { location, completion_status: 'incomplete', entry: 'resume', suspend_data: suspend };
}

/* ---------------- a launched SCO ---------------- */

class Launch {
  constructor(sco, version, api) {
    this.sco = sco;
    this.version = version;
    this.api = api;
    this.frame = document.createElement('iframe');
    this.frame.width = '1100';
    this.frame.height = '800';
    this.frame.src = '../pkg/' + sco.href;
    document.getElementById('stage').appendChild(this.frame);
  }

  async ready() {
    await until(() => this.frame.contentWindow.CourseScorm !== undefined,
      this.sco.href + ': scorm.js запустился');
    await until(() => this.page().location.pathname.endsWith('.html') &&
      this.page().document.readyState === 'complete', this.sco.href + ': первая страница');
    const bar = this.frame.contentDocument.querySelectorAll('nav.sco-bar a');
    this.pages = Array.from(bar).map((a) => a.getAttribute('href'));
    this.captions = Array.from(bar).map((a) => a.textContent.trim());
    this.test = this.pages.find((p) => /^t\d+\.html$/.test(p));
    this.sections = this.pages.filter((p) => p !== this.test);
  }

  page() {
    return this.frame.contentDocument.querySelector('iframe.sco-page').contentWindow;
  }

  pageName() {
    return this.page().location.pathname.replace(/^.*\//, '');
  }

  now() {
    return model(this.api, this.version);
  }

  // Follows a link of the chapter's bar, as a student does, and waits for the page's scripts.
  async open(name) {
    const before = this.page().document;
    const link = Array.from(this.frame.contentDocument.querySelectorAll('nav.sco-bar a'))
      .find((a) => a.getAttribute('href') === name);
    link.click();
    await until(() => this.page().document !== before && this.pageName() === name &&
      this.page().document.readyState === 'complete', this.sco.href + ': открылась ' + name);
  }

  // Goes to a page by its address from the chapter's folder, as a link inside a page does.
  async go(address) {
    const before = this.page().document;
    this.page().location.href = new URL(address, this.page().location.href).href;
    await until(() => this.page().document !== before &&
      this.page().document.readyState === 'complete', this.sco.href + ': открылась ' + address);
  }

  // Answers the first `right` questions of the self-test right and the rest wrong, then presses
  // «Проверить». Returns the number of questions.
  async answer(right) {
    const doc = this.page().document;
    const again = doc.querySelector('form.quiz button.again');
    if (again && !again.hidden) again.click();
    const questions = Array.from(doc.querySelectorAll('form.quiz fieldset.question'));
    questions.forEach((q, i) => {
      const answer = q.getAttribute('data-answer').split(',').map((s) => s.trim()).filter(Boolean);
      const inputs = Array.from(q.querySelectorAll('input'));
      inputs.forEach((input) => { input.checked = false; });
      if (i < right) {
        inputs.filter((x) => answer.includes(x.value)).forEach((x) => { x.checked = true; });
      } else {
        const wrong = inputs.find((x) => !answer.includes(x.value));
        if (wrong) wrong.checked = true;
      }
    });
    doc.querySelector('form.quiz button.check').click();
    const shown = doc.querySelector('form.quiz .result');
    eq(shown ? shown.textContent : null,
      'Правильных ответов: ' + Math.min(right, questions.length) + ' из ' + questions.length,
      this.sco.href + ': итог на странице');
    return questions.length;
  }

  async waitLocation(name) {
    try {
      await until(() => this.now().location === name, '', 3000);
    } catch (e) {
      // eq below says what was there instead.
    }
    eq(this.now().location, name, this.sco.href + ': место в главе');
  }

  async leave() {
    this.frame.remove();
    try {
      await until(() => this.api.isTerminated(), '', 3000);
    } catch (e) {
      // reported below
    }
    expect(this.api.isTerminated(), this.sco.href + ': сеанс закончен при уходе со страницы');
  }
}

/* ---------------- the cases ---------------- */

function percent(right, total) {
  return String(Math.round((100 * right) / total));
}

function threshold(sco, version) {
  return version === '1.2' ? Number(sco.mastery) : Number(sco.mastery) * 100;
}

// A chapter from its start: location, the self-test right and wrong around the threshold, the
// sections, the end of the session.
async function wholeChapter(sco, version) {
  const api = makeApi(version, sco.mastery, null);
  const run = new Launch(sco, version, api);
  await run.ready();
  const name = sco.href;
  if (version === '1.2') {
    eq(run.captions.map((c) => c.toUpperCase()).join('|'), sco.sections.join('|').toUpperCase(),
      name + ': страницы главы те же, что в оглавлении');
  }
  await run.waitLocation(run.sections[0]);
  eq(run.now().status, 'incomplete', name + ': статус в начале');
  expect(run.test !== undefined, name + ': у главы есть самотест');

  await run.open(run.test);
  await run.waitLocation(run.test);
  const limit = threshold(sco, version);
  const total = await run.answer(0);
  const below = Math.ceil((total * limit) / 100) - 1;
  const above = below + 1;
  const steps = [
    // right answers, the score the runtime holds after it, the status
    [0, '0', 'failed'],
    [below, percent(below, total), 'failed'],
    [above, percent(above, total), 'passed'],
    [total, '100', 'passed'],
    // A later worse try leaves the best score of the attempt.
    [0, '100', 'passed'],
  ];
  let commits = 0;
  api.on(version === '1.2' ? 'LMSCommit' : 'Commit', () => { commits += 1; });
  let sessionTime = '';
  const timeElement = version === '1.2' ? 'cmi.core.session_time' : 'cmi.session_time';
  api.on((version === '1.2' ? 'LMSSetValue.' : 'SetValue.') + timeElement, (element, value) => {
    sessionTime = value;
  });
  for (const [right, raw, status] of steps) {
    const before = commits;
    if (right !== 0 || raw !== '0') {
      await run.answer(right);
      expect(commits > before, name + ': итог ' + right + ' из ' + total + ' сохранён (Commit)');
    }
    const now = run.now();
    eq(now.raw, raw, name + ': балл после ' + right + ' из ' + total);
    eq(now.status, status, name + ': статус после ' + right + ' из ' + total);
    eq(now.min + '/' + now.max, '0/100', name + ': пределы балла');
  }

  for (const section of run.sections) {
    await run.open(section);
    await run.waitLocation(section);
  }
  eq(run.now().status, 'passed', name + ': сданная глава после всех разделов');
  if (version === '2004') eq(run.now().completion, 'completed', name + ': глава пройдена');
  await run.leave();
  eq(run.now().exit, version === '1.2' ? '' : 'normal', name + ': выход из сданной главы');
  const timeFormat = version === '1.2' ? /^\d{4}:[0-5]\d:[0-5]\d\.\d\d$/ : /^PT\d+\.\d\dS$/;
  expect(timeFormat.test(sessionTime), name + ': время сеанса записано: ' + sessionTime);
  log.push(name + ': ' + total + ' вопросов, порог ' + limit + ' %, проверено');
}

// The platform's own threshold wins over the package's, and reaching it exactly passes.
async function platformThreshold(sco, version) {
  const probe = new Launch(sco, version, makeApi(version, sco.mastery, null));
  await probe.ready();
  await probe.open(probe.test);
  const total = await probe.answer(0);
  await probe.leave();
  const exact = Math.round((100 * (total - 1)) / total);
  const mastery = version === '1.2' ? String(exact) : String(exact / 100);
  for (const [right, status] of [[total - 2, 'failed'], [total - 1, 'passed']]) {
    const run = new Launch(sco, version, makeApi(version, mastery, null));
    await run.ready();
    await run.open(run.test);
    await run.answer(right);
    eq(run.now().status, status, sco.href + ': ' + right + ' из ' + total + ' при пороге ' + exact);
    await run.leave();
  }
}

// Opening every section completes a chapter without a self-test; leaving it earlier suspends it.
async function completion(sco, version) {
  const api = makeApi(version, sco.mastery, null);
  const run = new Launch(sco, version, api);
  await run.ready();
  await run.waitLocation(run.sections[0]);
  const last = run.sections[run.sections.length - 1];
  for (const section of run.sections.slice(1)) {
    eq(run.now().status, 'incomplete', sco.href + ': не все разделы открыты');
    await run.open(section);
    await run.waitLocation(section);
  }
  eq(run.now().status, 'completed', sco.href + ': все разделы открыты');
  eq(run.now().raw, '', sco.href + ': без самотеста нет балла');
  // Another chapter's self-test, reached by a link, is not this chapter's score or place.
  const other = version === '1.2' ? '../2/t2.html' : '../3/t3.html';
  await run.go(other);
  const total = await run.answer(1000);
  expect(total > 0, sco.href + ': чужой самотест открыт');
  await sleep(200);
  eq(run.now().raw, '', sco.href + ': чужой самотест не даёт балла');
  eq(run.now().location, last, sco.href + ': чужая страница — не место в главе');
  await run.leave();
  eq(run.now().location, last, sco.href + ': место при выходе');
}

// A second launch goes on where the first stopped, with the sections opened then.
async function resume(sco, version) {
  const first = makeApi(version, sco.mastery, null);
  let run = new Launch(sco, version, first);
  await run.ready();
  await run.waitLocation(run.sections[0]);
  const sections = run.sections;
  if (sections.length < 3) return;
  await run.open(sections[1]);
  await run.waitLocation(sections[1]);
  await run.leave();
  const saved = run.now();
  eq(saved.exit, 'suspend', sco.href + ': незаконченная глава отложена');
  const api = makeApi(version, sco.mastery, startData(version, saved.location, saved.suspend));
  run = new Launch(sco, version, api);
  await run.ready();
  eq(run.pageName(), sections[1], sco.href + ': продолжение с того же места');
  for (const section of sections.slice(2)) {
    eq(run.now().status, 'incomplete', sco.href + ': после продолжения не всё открыто');
    await run.open(section);
    await run.waitLocation(section);
  }
  eq(run.now().status, 'completed', sco.href + ': разделы обоих сеансов засчитаны');
  await run.leave();
}

// Start data the SCO did not write: it opens the first section and counts nothing of it.
async function hostileStart(sco, version) {
  const firstRun = makeApi(version, sco.mastery, null);
  const probe = new Launch(sco, version, firstRun);
  await probe.ready();
  const first = probe.sections[0];
  const second = probe.sections[1];
  await probe.leave();
  const cases = [
    // lesson_location, suspend_data
    ['../../lab/laba1.html', ''],
    ['javascript:parent.hacked=1', ''],
    ['http://127.0.0.1:9/x.html', ''],
    ['%2e%2e/slov.html', ''],
    [' ' + second, ''],
    [second + '#x', ''],
    ['x'.repeat(255), 'x'.repeat(4096)],
    ['', '../' + second + ',' + second.toUpperCase() + ',\u0000,,' + second + '/'],
    ['', '{"opened":["' + second + '"]}'],
  ];
  for (const [location, suspend] of cases) {
    const api = makeApi(version, sco.mastery, startData(version, location, suspend));
    const run = new Launch(sco, version, api);
    await run.ready();
    eq(run.pageName(), first, sco.href + ': начало при месте ' + JSON.stringify(location));
    await run.waitLocation(first);
    eq(run.now().suspend, first, sco.href + ': открытые страницы при данных ' +
      JSON.stringify(suspend.slice(0, 40)));
    expect(window.hacked === undefined, sco.href + ': место из платформы не выполнено как код');
    await run.leave();
  }
}

// Start data drawn at random from a fixed seed: bits of the chapter's page names, separators,
// climbing paths, control and non-Latin characters. Whatever comes, the SCO opens a page of its
// chapter (the stored one only if it names one exactly) and writes back only names of its pages,
// each once, the opened one among them.
async function randomStart(sco, version) {
  const probe = new Launch(sco, version, makeApi(version, sco.mastery, null));
  await probe.ready();
  const pages = probe.pages;
  await probe.leave();
  let seed = 20241218;
  const next = (n) => {
    seed ^= seed << 13; seed ^= seed >>> 17; seed ^= seed << 5;
    return (seed >>> 0) % n;
  };
  const bits = pages.concat(['../', ',', ',,', ' ', '.html', '%00', '\u0000', '/', '#', '?x=1',
    'ё', '\ud83d\ude00', 'javascript:', '\n', '"', 'scorm.html']);
  const draw = (parts) => Array.from({ length: parts }, () => bits[next(bits.length)]).join('');
  for (let i = 0; i < 10; i += 1) {
    const location = i % 3 === 0 ? pages[next(pages.length)] : draw(1 + next(4));
    const suspend = draw(next(12));
    const run = new Launch(sco, version, makeApi(version, sco.mastery,
      startData(version, location, suspend)));
    await run.ready();
    const expected = pages.includes(location) ? location : pages[0];
    const what = sco.href + ': место ' + JSON.stringify(location) + ', данные ' + JSON.stringify(suspend);
    eq(run.pageName(), expected, what + ': открытая страница');
    await run.waitLocation(expected);
    const written = run.now().suspend.split(',');
    expect(written.every((n) => pages.includes(n)) && new Set(written).size === written.length &&
      written.includes(expected), what + ': записано ' + JSON.stringify(run.now().suspend));
    const kept = suspend.split(',').filter((n) => pages.includes(n));
    expect(kept.every((n) => written.includes(n)), what + ': прежние страницы сохранены');
    await run.leave();
  }
}

// No runtime anywhere: the chapter page only shows its pages, and the self-test works as in the
// course shell.
async function withoutPlatform(sco, version) {
  const api = makeApi(version, sco.mastery, null);
  delete window.API;
  delete window.API_1484_11;
  const run = new Launch(sco, version, api);
  await run.ready();
  eq(run.frame.contentWindow.CourseScorm.version, null, sco.href + ': без платформы API не найден');
  eq(run.pageName(), run.sections[0], sco.href + ': без платформы — первая страница');
  await run.open(run.test);
  const total = await run.answer(1);
  expect(total > 1, sco.href + ': самотест без платформы проверен');
  expect(!api.isInitialized() && !api.isTerminated(), sco.href + ': к среде не обращались');
  run.frame.remove();
}

async function labNotes(assets) {
  const labs = assets.filter((a) => a.href.startsWith('lab/'));
  expect(labs.length > 0, 'в пакете есть лабораторные работы');
  for (const lab of labs) {
    const text = await (await fetch('../pkg/' + lab.href)).text();
    const doc = new DOMParser().parseFromString(text, 'text/html');
    const note = doc.querySelector('div.note.scorm-desktop');
    expect(note && /только в программе\s+курса/.test(note.textContent),
      lab.href + ': сказано, что начальные книги и проверка — в программе курса');
  }
}

async function main() {
  const manifest = await readManifest();
  const version = manifest.version;
  log.push('SCORM ' + version + ', SCO: ' + manifest.scos.length);
  expect(manifest.scos.length >= 11, 'каждая глава — SCO');
  for (const sco of manifest.scos) {
    try {
      await wholeChapter(sco, version);
    } catch (e) {
      fail(sco.href + ': ' + e.message);
    }
  }
  const sco = manifest.scos[0];
  for (const test of [platformThreshold, completion, resume, hostileStart, randomStart,
    withoutPlatform]) {
    try {
      await test(sco, version);
    } catch (e) {
      fail(test.name + ': ' + e.message);
    }
  }
  await labNotes(manifest.assets);
}

async function report() {
  try {
    await main();
  } catch (e) {
    fail('проверка прервана: ' + e.message);
  }
  document.getElementById('state').textContent = failures.length ? 'Ошибки' : 'Всё верно';
  await fetch('/verdict', {
    method: 'POST',
    body: JSON.stringify({ ok: failures.length === 0, checks, failures, log }),
  });
}

report();
