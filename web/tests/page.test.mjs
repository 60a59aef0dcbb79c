// The page in headless Chromium, driven through its file input as a person
// would: every text it shows and every file it downloads is compared with
// quorvel-cli's translation of the same file.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { unzipSync } from 'fflate';

import { serve } from '../serve.mjs';
import {
  cliCompile, cliInfo, cliTranslate, cliVerify, corpusFiles, corpusSources, hasCorpus, hasSources, latin1,
  launchChromium, makeFixtures, noCorpus, noSources, renamed, renamedText, siteDir, sourceDir, warningText,
} from './support.mjs';

const LONG = 120_000;

let fixtures, server, url, browser, page, cdp, downloads;
// The mode of the page opened last, and the downloads it started.
let pageMode = 'text';
let savesOnPage = 0;

// Chromium drops without a word a download beyond the tenth that one page
// starts in quick succession: saving a file every half second, it lost
// every eleventh. Tests that save file after file open the page afresh
// before that.
const SAVES_PER_PAGE = 8;

const byName = (suffix) => fixtures.good.find((file) => file.endsWith(suffix));
const bosName = (file) => path.basename(file).replace(/\.cob$/i, '') + '.bos';

// What the page must show and save for `file` in `mode`: quorvel-cli's
// bytes with the banner naming the file as the browser does, its status
// line, and the line it prints after it (`cause`), which the page shows
// under the red warning; in the structured mode, the window's status line,
// which says what quorvel-cli --verify says of the file, and the
// translation's warning.
function expected(file, { mode = 'text' } = {}) {
  const cli = cliTranslate(file, { mode });
  const name = path.basename(file);
  // Text given as a COB file: the page names its own button for compiling.
  const message = renamedText(cli.message, file, name).replace('quorvel-cli --compile compiles it', 'Open .BOS compiles it');
  const want = { bos: renamed(cli.bos, file, name), message, ok: cli.ok, cause: cli.cause };
  if (mode === 'structured' && cli.ok) {
    const [status] = cliVerify(file).summary.split('\n');
    const text = expected(file);
    const warned = text.message.endsWith(warningText);
    want.message = `STRUCTURED: ${status}${warned ? `; ${warningText}` : ''}`;
    want.cause = text.cause;
  }
  return want;
}

// What a file's line says after its name: a refusal names the file at its
// start, which the line does not repeat.
function lineText(file, message) {
  const name = path.basename(file);
  return message.startsWith(`${name} `) ? message.slice(name.length + 1) : message;
}

// The status text that a line's message shows: the message without the
// warning, which the red panel shows.
const statusOf = (message) => message.endsWith(`; ${warningText}`) ? message.slice(0, -warningText.length - 2) : message;

async function openPage(mode = 'text') {
  await page.goto(url);
  await page.waitForSelector('body[data-ready]');
  // The browser may bring back the mode of the last visit.
  await page.select('#mode', mode);
  pageMode = mode;
  savesOnPage = 0;
}

async function pick(...files) {
  const input = await page.$('#cob-files');
  await input.uploadFile(...files);
}

async function pickSources(...files) {
  const input = await page.$('#bos-files');
  await input.uploadFile(...files);
}

// Brings the file of line `n` (from 1) into view through its link. Clicked
// in the page: a click at a place on the screen may land beside a line that
// the list lays out only once it is scrolled into sight.
async function showLine(n) {
  await page.$eval(`#file-list li:nth-child(${n}) a`, (link) => link.click());
  await page.waitForSelector(`#file-list li:nth-child(${n}).shown`);
}

// The messages listed beside the source in view.
const messages = () => page.$$eval('#messages li', (items) => items.map((item) => item.textContent));

// Writes `files` ({ name: text }) into a new folder of the fixtures.
let folders = 0;
function writeSources(files) {
  const dir = path.join(fixtures.dir, `sources-${++folders}`);
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    writeFileSync(path.join(dir, name), Buffer.from(text, 'latin1'));
  }
  return dir;
}

// The lines of the file list once every file has an outcome.
async function settledLines(count, timeout = LONG) {
  await page.waitForFunction((n) => {
    const lines = [...document.querySelectorAll('#file-list li')];
    return lines.length === n && lines.every((l) => ['done', 'refused', 'failed'].includes(l.dataset.state));
  }, { timeout, polling: 50 }, count);
  return page.$$eval('#file-list li', (lines) => lines.map((l) => ({
    name: l.querySelector('a').textContent,
    state: l.dataset.state,
    text: l.querySelector('.state').textContent,
  })));
}

// Runs `action` and returns the file it made the browser download.
async function download(action) {
  const names = new Map();
  let onBegin, onProgress;
  const done = new Promise((resolve, reject) => {
    onBegin = (event) => names.set(event.guid, event.suggestedFilename);
    onProgress = (event) => {
      if (event.state === 'completed') resolve(event.guid);
      if (event.state === 'canceled') reject(new Error('the download was canceled'));
    };
  });
  cdp.on('Browser.downloadWillBegin', onBegin);
  cdp.on('Browser.downloadProgress', onProgress);
  let timer;
  try {
    if (++savesOnPage > SAVES_PER_PAGE) throw new Error(`more than ${SAVES_PER_PAGE} downloads from one page`);
    await action();
    const guid = await Promise.race([done, new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error('no download within 30 s')), 30_000);
    })]);
    return { name: names.get(guid), bytes: readFileSync(path.join(downloads, guid)) };
  } finally {
    clearTimeout(timer);
    cdp.off('Browser.downloadWillBegin', onBegin);
    cdp.off('Browser.downloadProgress', onProgress);
  }
}

const saveShown = () => download(() => page.click('#save'));

// What the view shows: `cause` is the line under the red warning, null
// while the warning is hidden.
async function view() {
  return page.evaluate(() => ({
    status: document.querySelector('#status').textContent,
    warning: !document.querySelector('#warning').hidden,
    cause: document.querySelector('#warning').hidden ? null : document.querySelector('#warning-cause').textContent,
    percent: Number(document.querySelector('#pie').getAttribute('aria-valuenow')),
    text: document.querySelector('#bos-text').textContent,
    info: Object.fromEntries([...document.querySelectorAll('#info .row')]
      .map((row) => [row.querySelector('dt').textContent, row.querySelector('dd').textContent])),
  }));
}

// Picks one file alone and checks the view and the saved file, in the mode
// of the page.
async function expectTranslatedAlone(file) {
  if (savesOnPage === SAVES_PER_PAGE) await openPage(pageMode);
  const want = expected(file, { mode: pageMode });
  const count = (await page.$$('#file-list li')).length;
  await pick(file);
  const lines = await settledLines(count + 1);
  assert.equal(lines.at(-1).text, lineText(file, want.message), file);
  const shown = await view();
  assert.equal(shown.status, statusOf(want.message), file);
  assert.equal(shown.warning, want.message.endsWith(warningText), file);
  assert.equal(shown.cause, want.cause, file);
  assert.equal(shown.text, latin1(want.bos), file);
  const saved = await saveShown();
  assert.equal(saved.name, bosName(file));
  assert.ok(saved.bytes.equals(want.bos), `${file}: the saved bytes differ from quorvel-cli's`);
  return shown;
}

describe('the page in Chromium', () => {
  before(async () => {
    fixtures = makeFixtures();
    downloads = mkdtempSync(path.join(tmpdir(), 'quorvel-downloads-'));
    ({ server, url } = await serve(siteDir));
    browser = await launchChromium();
    cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
    page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    page.on('pageerror', (error) => {
      throw new Error(`error in the page: ${error.message}`);
    });
  });
  after(async () => {
    await browser?.close();
    server?.close();
    fixtures?.remove();
    rmSync(downloads, { recursive: true, force: true });
  });

  test('one file at a time: the panel, status, warning, text and saved bytes as quorvel-cli gives them', async () => {
    await openPage();
    for (const file of [...fixtures.good, fixtures.latin1]) {
      const shown = await expectTranslatedAlone(file);
      const { info } = cliInfo(file);
      assert.deepEqual(shown.info, { ...info, 'File : ': path.basename(file) }, file);
    }
  });

  test('the status texts while a file is translated, and the pie at its end', async () => {
    await openPage();
    await page.evaluate(() => {
      window.seen = [];
      const pie = document.querySelector('#pie');
      new MutationObserver(() => window.seen.push([document.querySelector('#status').textContent,
        Number(pie.getAttribute('aria-valuenow'))]))
        .observe(document.querySelector('.progress'), { subtree: true, childList: true, attributes: true, characterData: true });
    });
    const sample = byName('sample.cob');
    await pick(sample);
    await settledLines(1);
    const seen = await page.evaluate(() => window.seen);
    const statuses = seen.map(([status]) => status).filter((s, i, all) => s && s !== all[i - 1]);
    const { scripts } = cliInfo(sample);
    assert.deepEqual(statuses.slice(0, scripts.length), scripts.map((name) => `UNSCRIPT ${name}`).reverse());
    assert.equal(statuses.at(-1), 'UNSCRIPT COMPLETED');
    assert.equal(seen.at(-1)[1], 100);
  });

  test('literal mode: the lines as the pattern readers made them', async () => {
    await openPage('literal');
    for (const file of [byName('sample.cob'), byName('misplaced.cob')]) await expectTranslatedAlone(file);
  });

  test('structured mode: the text of quorvel-cli --structured, and the round trip as --verify says it', async () => {
    await openPage('structured');
    for (const file of [...fixtures.good, fixtures.latin1]) await expectTranslatedAlone(file);
  });

  test('another text chosen: the file in view and every other file show it, and save and zip it', async () => {
    await openPage();
    const files = [byName('sample.cob'), byName('calls.cob'), fixtures.bad.empty];
    await pick(...files);
    await settledLines(files.length);
    await showLine(2);
    for (const mode of ['structured', 'literal', 'text']) {
      await page.select('#mode', mode);
      const lines = await settledLines(files.length);
      assert.deepEqual(lines.map((l) => l.text), files.map((f) => lineText(f, expected(f, { mode }).message)), mode);
      const shown = await view();
      assert.equal(shown.text, latin1(expected(files[1], { mode }).bos), mode);
      assert.equal(shown.status, statusOf(expected(files[1], { mode }).message), mode);
      assert.ok((await saveShown()).bytes.equals(expected(files[1], { mode }).bos), mode);
      const zip = unzipSync(new Uint8Array((await download(() => page.click('#download-all'))).bytes));
      assert.deepEqual(Object.keys(zip).sort(), ['calls.bos', 'sample.bos'], mode);
      for (const file of files.slice(0, 2)) {
        assert.ok(Buffer.from(zip[bosName(file)]).equals(expected(file, { mode }).bos), `${file} (${mode})`);
      }
    }
  });

  test('bad input: the reason beside the file, the page usable throughout, nothing translated lost', async () => {
    await openPage();
    const sample = byName('sample.cob');
    const sampleBos = expected(sample).bos;
    await pick(sample);
    await settledLines(1);

    const bad = Object.values(fixtures.bad);
    for (const [i, file] of bad.entries()) {
      await pick(file);
      const lines = await settledLines(2 + i);
      assert.equal(lines.at(-1).state, 'refused', file);
      assert.equal(lines.at(-1).text, lineText(file, expected(file).message), file);
      assert.ok(!lines.at(-1).text.includes(path.basename(file)), 'the name once on its line');
      const shown = await view();
      assert.equal(shown.status, expected(file).message, 'the reason is the status too');
      assert.equal(shown.text, '');
      assert.equal(await page.$eval('#save', (b) => b.disabled), true);
    }

    // The worst case: the page answers while the worker is busy with it.
    await pick(fixtures.worst);
    await page.waitForFunction(() => document.querySelector('#file-list li:last-child').dataset.state === 'running');
    const stateWhileAnswering = await page.evaluate(() => new Promise((resolve) =>
      requestAnimationFrame(() => resolve(document.querySelector('#file-list li:last-child').dataset.state))));
    assert.equal(stateWhileAnswering, 'running', 'the page painted a frame while the worst case was translated');
    const lines = await settledLines(bad.length + 2);
    const worst = expected(fixtures.worst);
    assert.equal(lines.at(-1).text, worst.message);
    assert.equal(await page.$eval('#text-note', (note) => note.hidden), false, 'the view says it shows a part');
    const saved = await saveShown();
    assert.ok(saved.bytes.equals(worst.bos), 'the whole text of the worst case is saved');

    // The first file is still there.
    assert.equal(lines[0].text, 'UNSCRIPT COMPLETED');
    await showLine(1);
    assert.equal((await view()).text, latin1(sampleBos));
    assert.ok((await saveShown()).bytes.equals(sampleBos));
  });

  test('many files: one line each with its status, a link to its text, and "Download all" as a zip', async () => {
    await openPage();
    const files = [...fixtures.good, ...Object.values(fixtures.bad)];
    await pick(...files);
    const lines = await settledLines(files.length);
    assert.deepEqual(lines.map((l) => l.name), files.map((f) => path.basename(f)));
    assert.deepEqual(lines.map((l) => l.text), files.map((f) => lineText(f, expected(f).message)));

    // A second file of the same name gets a name of its own in the zip.
    await pick(byName('sample.cob'));
    await settledLines(files.length + 1);

    const zip = await download(() => page.click('#download-all'));
    assert.equal(zip.name, 'quorvel-bos.zip');
    const entries = unzipSync(new Uint8Array(zip.bytes));
    const want = { 'sample (2).bos': expected(byName('sample.cob')).bos };
    for (const file of fixtures.good) want[bosName(file)] = expected(file).bos;
    assert.deepEqual(Object.keys(entries).sort(), Object.keys(want).sort());
    for (const [name, bytes] of Object.entries(want)) assert.ok(Buffer.from(entries[name]).equals(bytes), name);

    // The link shows that file's text.
    await showLine(2);
    assert.equal((await view()).text, latin1(expected(files[1]).bos));
  });

  test('several files picked at once: the first in view, the list in sight, another line brings its file', async () => {
    await openPage();
    const files = [byName('misplaced.cob'), byName('sample.cob'), byName('calls.cob'), fixtures.bad.empty];
    await pick(...files);
    await settledLines(files.length);
    const expectInView = async (file) => {
      const want = expected(file);
      const shown = await view();
      assert.deepEqual([shown.text, shown.status, shown.percent, shown.cause], [latin1(want.bos), statusOf(want.message), 100,
        want.cause], file);
      assert.deepEqual(shown.info, { ...cliInfo(file).info, 'File : ': path.basename(file) }, file);
    };
    await expectInView(files[0]);
    // The line under the warning, below its fixed lines and in sight.
    const cause = await page.evaluate(() => {
      const [last, line] = [...document.querySelectorAll('#warning p')].slice(-2).map((p) => p.getBoundingClientRect());
      return { below: line.top >= last.bottom, seen: line.height > 0 && line.bottom <= window.innerHeight };
    });
    assert.deepEqual(cause, { below: true, seen: true });
    // At 1280 by 800, the list's lines are in sight without scrolling.
    const layout = await page.evaluate(() => ({
      scrolled: document.scrollingElement.scrollTop,
      lines: [...document.querySelectorAll('#file-list li')].map((li) => li.getBoundingClientRect().bottom <= window.innerHeight),
    }));
    assert.deepEqual(layout, { scrolled: 0, lines: files.map(() => true) });
    await showLine(3);
    await expectInView(files[2]);

    // More picked into a list longer than its box: the first of them in
    // view, and its line scrolled into the list's sight.
    await pick(...fixtures.good, ...Object.values(fixtures.bad));
    const count = files.length + fixtures.good.length + Object.keys(fixtures.bad).length;
    await settledLines(count);
    await pick(byName('units.cob'), byName('sample.cob'));
    await settledLines(count + 2);
    await expectInView(byName('units.cob'));
    const line = await page.evaluate(() => {
      const list = document.querySelector('#file-list');
      const [outer, shown] = [list, list.querySelector('li.shown')].map((e) => e.getBoundingClientRect());
      return {
        overflows: list.scrollHeight > list.clientHeight,
        n: [...list.children].indexOf(list.querySelector('li.shown')) + 1,
        seen: shown.top >= outer.top && shown.bottom <= outer.bottom,
      };
    });
    assert.deepEqual(line, { overflows: true, n: count + 1, seen: true });
  });

  test('a folder: its .cob files in any letter case, subfolders included, by their paths, and kept in the zip', async () => {
    const folder = path.join(fixtures.dir, 'units');
    mkdirSync(path.join(folder, 'sub'), { recursive: true });
    const files = {
      'units/sample.cob': byName('sample.cob'),
      'units/sub/MOTION.COB': byName('motion.cob'),
      'units/sub/sample.cob': byName('units.cob'),
    };
    for (const [name, from] of Object.entries(files)) copyFileSync(from, path.join(fixtures.dir, name));
    writeFileSync(path.join(folder, 'readme.txt'), 'not a unit script\n');

    await openPage();
    await (await page.$('#cob-folder')).uploadFile(folder);
    const lines = await settledLines(3);
    assert.deepEqual(lines.map((l) => l.name), Object.keys(files));
    const zip = unzipSync(new Uint8Array((await download(() => page.click('#download-all'))).bytes));
    const want = Object.fromEntries(Object.keys(files).map((name) => {
      const file = path.join(fixtures.dir, name);
      return [name.replace(/\.cob$/i, '.bos'), renamed(cliTranslate(file).bos, file, name)];
    }));
    assert.deepEqual(Object.keys(zip).sort(), Object.keys(want).sort());
    for (const [name, bytes] of Object.entries(want)) assert.ok(Buffer.from(zip[name]).equals(bytes), name);
  });

  test('every corpus file, all at once: the statuses and the zip\'s bytes as quorvel-cli\'s, in each text',
    { skip: !hasCorpus && noCorpus }, async () => {
      await openPage();
      const files = corpusFiles();
      await pick(...files);
      for (const mode of ['text', 'structured']) {
        await page.select('#mode', mode);
        const lines = await settledLines(files.length, 10 * LONG);
        const zip = unzipSync(new Uint8Array((await download(() => page.click('#download-all'))).bytes));
        for (const [i, file] of files.entries()) {
          const want = expected(file, { mode });
          assert.equal(lines[i].text, lineText(file, want.message), `${file} (${mode})`);
          if (want.ok) assert.ok(Buffer.from(zip[bosName(file)]).equals(want.bos), `${file} (${mode}): the zip's bytes differ`);
        }
      }
    });

  test('every corpus file alone: "Save as .BOS" gives quorvel-cli\'s bytes', { skip: !hasCorpus && noCorpus }, async () => {
    await openPage();
    for (const file of corpusFiles()) await expectTranslatedAlone(file);
  });

  test('sources with their headers: one line each with quorvel-cli\'s status, its messages linked to their lines, ' +
    'the .cob saved and zipped', async () => {
    await openPage();
    const dir = writeSources({
      'good.bos': 'piece base, turret;\n#include "UNIT.H"\nCreate() { turn turret to y-axis TURN speed <SPEED>; }\n',
      'warned.bos': 'piece base;\nCreate() { if (1) { return (0); } }\nKilled() { }\n',
      'broken.bos': 'piece base;\n#include "unit.h"\nCreate() {\n  move nothing to x-axis [1] now;\n  sleep\n}\n',
      'unit.h': '#define SPEED 5\n#define TURN <90>\n',
    });
    const names = ['good.bos', 'warned.bos', 'broken.bos'];
    const cli = cliCompile(dir, names);
    await pickSources(...[...names, 'unit.h'].map((name) => path.join(dir, name)));
    const lines = await settledLines(names.length);
    assert.deepEqual(lines.map((l) => [l.name, l.text]), names.map((name) => [name, cli.get(name).status]));
    assert.deepEqual(lines.map((l) => l.state), ['done', 'done', 'refused']);

    for (const [i, name] of names.entries()) {
      await showLine(i + 1);
      // The panel: the compiled file's, as quorvel-cli --info shows it.
      const compiled = cli.get(name).cob;
      if (compiled) writeFileSync(path.join(dir, 'compiled.cob'), compiled);
      const panel = compiled ? cliInfo(path.join(dir, 'compiled.cob')).info
        : Object.fromEntries(Object.keys(cliInfo(byName('sample.cob')).info).map((caption) => [caption, '????????']));
      assert.deepEqual((await view()).info, { ...panel, 'File : ': name }, name);
      assert.deepEqual(await messages(), cli.get(name).diagnostics, name);
      assert.equal((await view()).status, cli.get(name).status, name);
      assert.equal((await view()).text, readFileSync(path.join(dir, name), 'latin1'), name);
      const link = await page.$eval('#save-cob', (a) => ({ shown: !a.hidden, download: a.download, href: a.hasAttribute('href') }));
      assert.deepEqual(link, { shown: true, download: cli.get(name).cob ? name.replace('.bos', '.cob') : '', href: !!cli.get(name).cob });
      if (cli.get(name).cob) {
        const saved = await download(() => page.click('#save-cob'));
        assert.equal(saved.name, name.replace('.bos', '.cob'));
        assert.ok(saved.bytes.equals(cli.get(name).cob), `${name}: the saved bytes differ from quorvel-cli's`);
      }
    }

    // A message leads to its line, marked in the view.
    const [first] = cli.get('broken.bos').diagnostics;
    await page.$eval('#messages li:first-child a', (link) => link.click());
    const line = Number(first.split(':')[1]);
    const marked = await page.$eval('#bos-text mark', (mark) => mark.textContent);
    assert.equal(marked, readFileSync(path.join(dir, 'broken.bos'), 'latin1').split('\n')[line - 1]);

    const zip = await download(() => page.click('#download-all'));
    assert.equal(zip.name, 'quorvel-cob.zip');
    const entries = unzipSync(new Uint8Array(zip.bytes));
    assert.deepEqual(Object.keys(entries).sort(), ['good.cob', 'warned.cob']);
    for (const name of ['good.bos', 'warned.bos']) {
      assert.ok(Buffer.from(entries[name.replace('.bos', '.cob')]).equals(cli.get(name).cob), name);
    }
  });

  test('a shipped .cob given with its source: matched as --like does, the scripts that differ linked to their lines',
    async () => {
      await openPage();
      const dir = writeSources({
        'tank.bos': 'piece base;\nCreate() { move base to x-axis [1] now; }\nKilled()\n{\n  sleep 10;\n}\n',
        'shipped/tank.bos': 'piece base;\nCreate() { move base to x-axis [1] now; }\nKilled()\n{\n  sleep 20;\n}\n',
      });
      const shipped = cliCompile(path.join(dir, 'shipped'), ['tank.bos'], ['--dialect', 'rounding']).get('tank.bos').cob;
      writeFileSync(path.join(dir, 'TANK.COB'), shipped);
      const want = cliCompile(dir, ['tank.bos'], ['--like', 'TANK.COB']).get('tank.bos');
      await pickSources(path.join(dir, 'tank.bos'), path.join(dir, 'TANK.COB'));
      const [line] = await settledLines(1);
      assert.equal(line.text, want.status.split('\n')[0]);
      assert.match(line.text, /^1 of 2 scripts as in TANK\.COB with --dialect /);
      assert.deepEqual(await messages(), [...want.diagnostics, ...want.status.split('\n').slice(1)]);
      await page.$eval('#messages li:last-child a', (link) => link.click());
      assert.equal(await page.$eval('#bos-text mark', (mark) => mark.textContent), '  sleep 10;');
      assert.ok((await download(() => page.click('#save-cob'))).bytes.equals(want.cob));
    });

  test('compile settings: a definition and a dialect compile every source again, as -D and --dialect do', async () => {
    await openPage();
    const dir = writeSources({ 'a.bos': 'piece base;\nCreate() { move base to x-axis [SPEED] now; move base to y-axis [0.7] now; }\n' });
    await pickSources(path.join(dir, 'a.bos'));
    assert.equal((await settledLines(1))[0].text, cliCompile(dir, ['a.bos']).get('a.bos').status);
    await page.$eval('details.settings', (details) => { details.open = true; });
    // Set whole, not typed: the browser may bring back what an earlier visit
    // left in the fields, and a field left by typing fires a change of its own.
    await page.$eval('#dialect', (input) => { input.value = 'rounding'; });
    await page.$eval('#defines', (input) => {
      input.value = 'SPEED=2';
      input.dispatchEvent(new Event('change'));
    });
    const want = cliCompile(dir, ['a.bos'], ['-D', 'SPEED=2', '--dialect', 'rounding']).get('a.bos');
    await page.waitForFunction(() => document.querySelector('#file-list li').dataset.state === 'done');
    assert.equal((await settledLines(1))[0].text, want.status);
    assert.ok((await download(() => page.click('#save-cob'))).bytes.equals(want.cob));
  });

  test('bad sources: the reason beside the file, the page usable throughout, nothing compiled lost', async () => {
    await openPage();
    const sample = readFileSync(byName('sample.cob'));
    const dir = writeSources({
      'good.bos': 'piece base;\nCreate() { move base to x-axis [1] now; }\n',
      'cycle.bos': '#include "loop.h"\n',
      'loop.h': '#include "cycle.bos"\n',
      'huge.bos': `piece base;\n${'Create() { move base to x-axis [1] now; }\n'.repeat(250_000)}`,
    });
    writeFileSync(path.join(dir, 'empty.bos'), '');
    writeFileSync(path.join(dir, 'unit.bos'), sample);
    writeFileSync(path.join(dir, 'binary.bos'), Buffer.concat([Buffer.from('piece base;\n'), Buffer.alloc(64)]));
    await pickSources(path.join(dir, 'good.bos'));
    await settledLines(1);
    const cli = cliCompile(dir, ['cycle.bos', 'huge.bos']);
    const cases = [
      ['empty.bos', 'not compiled: the file is empty'],
      ['unit.bos', 'not compiled: this is a COB file, not BOS source; Open .COB translates it'],
      ['binary.bos', 'not compiled: a binary file, not BOS source text'],
      ['cycle.bos', cli.get('cycle.bos').status],
      ['huge.bos', cli.get('huge.bos').status],
    ];
    assert.ok(readFileSync(path.join(dir, 'huge.bos')).length > 10e6);
    for (const [i, [name, reason]] of cases.entries()) {
      await pickSources(path.join(dir, name), path.join(dir, 'loop.h'));
      const lines = await settledLines(2 + i);
      assert.equal(lines.at(-1).text, reason, name);
      assert.equal((await view()).status, reason, name);
      // The view lists the first thousand messages, and how many more.
      const listed = cli.get(name)?.diagnostics ?? [];
      const more = listed.length > 1000 ? [`and ${(listed.length - 1000).toLocaleString('en')} more`] : [];
      if (cli.has(name)) assert.deepEqual(await messages(), [...listed.slice(0, 1000), ...more], name);
    }
    // The first source is still there.
    await showLine(1);
    assert.equal((await view()).status, 'compiled');
    assert.ok((await download(() => page.click('#save-cob'))).bytes.equals(cliCompile(dir, ['good.bos']).get('good.bos').cob));
  });

  test('the round trip on the page: a translated text edited, compiled, and saved as quorvel-cli compiles it',
    async () => {
      await openPage('structured');
      const sample = byName('sample.cob');
      await pick(sample);
      await settledLines(1);
      await page.click('#edit');
      const text = await page.$eval('#bos-edit', (area) => area.value);
      const edited = text.replace(/static0 = (\d+);/, (all, n) => `static0 = ${Number(n) + 500};`);
      assert.notEqual(edited, text, 'the sample has a number to change');
      await page.$eval('#bos-edit', (area, value) => { area.value = value; }, edited);
      await page.click('#compile');
      const lines = await settledLines(2);
      // Matched with the file it came from: one script differs.
      const dir = writeSources({ 'sample.bos': edited });
      copyFileSync(sample, path.join(dir, 'sample.cob'));
      const want = cliCompile(dir, ['sample.bos'], ['--like', 'sample.cob']).get('sample.bos');
      assert.equal(lines[1].name, 'sample.bos');
      assert.match(want.status, /^\d+ of \d+ scripts as in sample\.cob with --dialect \S+\n.*the script that differs .*\n.*script 'Create' differs/);
      assert.equal(lines[1].text, want.status.split('\n')[0]);
      assert.deepEqual(await messages(), [...want.diagnostics, ...want.status.split('\n').slice(1)]);
      const saved = await download(() => page.click('#save-cob'));
      assert.equal(saved.name, 'sample.cob');
      assert.ok(saved.bytes.equals(want.cob));

      // Edited again: the same line, compiled anew.
      await page.click('#edit');
      await page.$eval('#bos-edit', (area) => { area.value = area.value.replace('sleep', 'sleeep'); });
      await page.click('#compile');
      const again = await settledLines(2);
      assert.match(again[1].text, /^not compiled: \d+ errors?$/);
      assert.ok((await messages()).length > 0);
    });

  test('every corpus source with its headers, all at once: quorvel-cli\'s statuses and files, in the zip',
    { skip: !hasSources && noSources }, async () => {
      await openPage();
      const { sources, headers } = corpusSources();
      // No header of the corpus defines it; the shipped files hold 128.
      await page.$eval('#defines', (input) => { input.value = 'NOHEATCLOUD=128'; });
      await pickSources(...sources.map((s) => s.path), ...headers.map((h) => h.path));
      const lines = await settledLines(sources.length, 10 * LONG);
      const cli = cliCompile(sourceDir, sources.map((s) => s.name), ['-D', 'NOHEATCLOUD=128']);
      const zip = unzipSync(new Uint8Array((await download(() => page.click('#download-all'))).bytes));
      for (const [i, { name }] of sources.entries()) {
        assert.equal(lines[i].text, cli.get(name).status, name);
        const cob = zip[name.replace(/\.bos$/i, '.cob')];
        if (cli.get(name).cob) assert.ok(cob && Buffer.from(cob).equals(cli.get(name).cob), `${name}: the zip's bytes differ`);
        else assert.equal(cob, undefined, name);
      }
    });

  test('copy puts the whole text on the clipboard', async () => {
    await browser.defaultBrowserContext().overridePermissions(url, ['clipboard-read', 'clipboard-write']);
    await openPage();
    const sample = byName('sample.cob');
    await pick(sample);
    await settledLines(1);
    await page.click('#copy');
    // The system's clipboard has its own line ends.
    const lines = (text) => text.split(/\r?\n/);
    assert.deepEqual(lines(await page.evaluate(() => navigator.clipboard.readText())), lines(latin1(expected(sample).bos)));
  });

  test('on a phone: one column, the text scrolled sideways, and the dark mode of the system', async () => {
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    try {
      await openPage();
      await pick(byName('expressions.cob'));
      await settledLines(1);
      const layout = await page.evaluate(() => {
        const text = document.querySelector('#bos-text');
        return {
          pageOverflows: document.documentElement.scrollWidth > window.innerWidth,
          textScrolls: text.scrollWidth > text.clientWidth,
          panelAboveText: document.querySelector('#panel').getBoundingClientRect().bottom <= text.getBoundingClientRect().top,
          background: getComputedStyle(document.body).backgroundColor,
        };
      });
      assert.deepEqual(layout, { pageOverflows: false, textScrolls: true, panelAboveText: true, background: 'rgb(22, 24, 24)' });
    } finally {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
      await page.setViewport({ width: 1280, height: 800 });
    }
  });
});
