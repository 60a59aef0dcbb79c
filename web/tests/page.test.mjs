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
  cliInfo, cliTranslate, cliVerify, corpusFiles, hasCorpus, latin1, launchChromium, makeFixtures, noCorpus, renamed,
  renamedText, siteDir, warningText,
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
// bytes with the banner naming the file as the browser does, and its status
// line; in the structured mode, the window's status line, which says what
// quorvel-cli --verify says of the file.
function expected(file, { mode = 'text' } = {}) {
  const cli = cliTranslate(file, { mode });
  const name = path.basename(file);
  const want = { bos: renamed(cli.bos, file, name), message: renamedText(cli.message, file, name), ok: cli.ok };
  if (mode === 'structured' && cli.ok) {
    const [status] = cliVerify(file).summary.split('\n');
    const warned = expected(file).message.endsWith(warningText);
    want.message = `STRUCTURED: ${status}${warned ? `; ${warningText}` : ''}`;
  }
  return want;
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

async function view() {
  return page.evaluate(() => ({
    status: document.querySelector('#status').textContent,
    warning: !document.querySelector('#warning').hidden,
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
  assert.equal(lines.at(-1).text, want.message, file);
  const shown = await view();
  assert.equal(shown.status, statusOf(want.message), file);
  assert.equal(shown.warning, want.message.endsWith(warningText), file);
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
    await page.click('#file-list li:nth-child(2) a');
    for (const mode of ['structured', 'literal', 'text']) {
      await page.select('#mode', mode);
      const lines = await settledLines(files.length);
      assert.deepEqual(lines.map((l) => l.text), files.map((f) => expected(f, { mode }).message), mode);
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
      assert.equal(lines.at(-1).text, expected(file).message, file);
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
    await page.click('#file-list li:first-child a');
    assert.equal((await view()).text, latin1(sampleBos));
    assert.ok((await saveShown()).bytes.equals(sampleBos));
  });

  test('many files: one line each with its status, a link to its text, and "Download all" as a zip', async () => {
    await openPage();
    const files = [...fixtures.good, ...Object.values(fixtures.bad)];
    await pick(...files);
    const lines = await settledLines(files.length);
    assert.deepEqual(lines.map((l) => l.name), files.map((f) => path.basename(f)));
    assert.deepEqual(lines.map((l) => l.text), files.map((f) => expected(f).message));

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
    await page.click('#file-list li:nth-child(2) a');
    assert.equal((await view()).text, latin1(expected(files[1]).bos));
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
          assert.equal(lines[i].text, want.message, `${file} (${mode})`);
          if (want.ok) assert.ok(Buffer.from(zip[bosName(file)]).equals(want.bos), `${file} (${mode}): the zip's bytes differ`);
        }
      }
    });

  test('every corpus file alone: "Save as .BOS" gives quorvel-cli\'s bytes', { skip: !hasCorpus && noCorpus }, async () => {
    await openPage();
    for (const file of corpusFiles()) await expectTranslatedAlone(file);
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
