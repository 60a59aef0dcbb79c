// Times the page and the module on this machine (best of several runs; set
// the figures beside build-bench/bench/quorvel_bench's BM_CorpusTranslation):
//   node web/speed.mjs          (after scripts/web.sh and scripts/setup.sh)
//   RUNS=3 ONLY=compile node web/speed.mjs
//   ONLY=compile PICK_AFTER=3000 node web/speed.mjs   (the pick 3 s after load)
// - the site's size, and gzipped as a server would send it
// - time to first translation: from opening the page to the sample unit's
//   text on screen, in a fresh browser
// - the corpus through the page: all its files picked at once, from the pick
//   to the last file's outcome, in a fresh page and again in the same page
// - the corpus through quorvel.mjs alone, in Chromium and in Node, and in
//   the structured mode in Node
// - the corpus sources with their headers compiled: by quorvel-cli --compile
//   -j 1 (native), picked at once in the page (from the pick to the last
//   outcome), only read in a blank page (what the browser's reading alone
//   costs), and through compile() of quorvel.mjs in Node
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { serve } from './serve.mjs';
import { buildDir, corpusFiles, corpusSources, launchChromium, siteDir, sourceDir } from './tests/support.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
// ONLY=compile times compiling alone.
const only = process.env.ONLY;
const best = (times) => Math.min(...times);
const ms = (t) => `${t.toFixed(0)} ms`;

// The time of each of `runs` passes over the files, after one warm-up file.
async function timeCorpus(translate, files, runs) {
  await translate(files[0], 'warm-up.cob');
  const times = [];
  for (let r = 0; r < runs; ++r) {
    const start = performance.now();
    for (const [i, file] of files.entries()) await translate(file, `${i}.cob`);
    times.push(performance.now() - start);
  }
  return times;
}

function siteSize(dir) {
  let raw = 0;
  let gzip = 0;
  for (const name of readdirSync(dir, { recursive: true })) {
    const file = path.join(dir, name);
    if (!statSync(file).isFile() || name.endsWith('.LICENSE')) continue;
    const bytes = readFileSync(file);
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gzip };
}

// The processor time of every thread of a browser, by the browser's kinds of
// thread: the page's own thread, its workers, the renderer's pool (where
// the browser compiles WebAssembly at its optimising tier), the browser's
// process (where picked files are read), and the rest. Linux only (/proc).
function threadTimes(rootPid) {
  if (!existsSync(`/proc/${rootPid}/task`)) return null;
  const children = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(pid)]);
    } catch {}
  }
  const times = {};
  const tick = 1000 / 100;
  for (let todo = [rootPid]; todo.length > 0;) {
    const pid = todo.pop();
    todo.push(...(children.get(pid) ?? []));
    try {
      const kind = /--type=renderer/.test(readFileSync(`/proc/${pid}/cmdline`, 'latin1')) ? 'renderer'
        : pid === rootPid ? 'browser' : 'other';
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, 'latin1');
        const thread = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const [utime, stime] = stat.slice(stat.lastIndexOf(')') + 2).split(' ').slice(11, 13).map(Number);
        const group = kind === 'renderer' ? (thread === 'chromium' || thread === 'CrRendererMain' ? 'page thread'
          : thread.startsWith('DedicatedWorker') ? 'workers' : thread.startsWith('ThreadPoolForeg') ? 'renderer pool' : 'other')
          : kind === 'browser' ? 'browser' : 'other';
        times[group] = (times[group] ?? 0) + (utime + stime) * tick;
      }
    } catch {}
  }
  return times;
}
const timesBetween = (before, after) => before && after &&
  Object.fromEntries(Object.entries(after).map(([group, time]) => [group, time - (before[group] ?? 0)]));

const dir = mkdtempSync(path.join(tmpdir(), 'quorvel-speed-'));
const sample = path.join(dir, 'sample.cob');
execFileSync(path.join(buildDir, 'tests/quorvel-make-sample'), [sample]);
const corpus = corpusFiles();
const { server, url } = await serve(siteDir);

try {
  if (only !== 'compile') {
    const size = siteSize(siteDir);
    console.log(`site: ${(size.raw / 1024).toFixed(0)} KiB, gzipped ${(size.gzip / 1024).toFixed(0)} KiB`);

    const first = [];
    for (let i = 0; i < RUNS; ++i) {
      const browser = await launchChromium();
      const page = await browser.newPage();
      await page.goto(url);
      const input = await page.waitForSelector('#cob-files');
      await input.uploadFile(sample);
      await page.waitForFunction(() => document.querySelector('#file-list li')?.dataset.state === 'done', { polling: 'mutation' });
      // From the start of the navigation, in the page's own clock.
      first.push(await page.evaluate(() => performance.now()));
      await browser.close();
    }
    console.log(`time to first translation after load: ${ms(best(first))} (best of ${RUNS})`);

    if (corpus.length === 0) {
      console.log('no corpus: the corpus figures are left out');
    } else {
      const browser = await launchChromium();
      const page = await browser.newPage();
      // The time from the pick to the last outcome, in the page's own clock.
      const pickCorpus = async () => {
        await page.evaluate(() => performance.clearMarks());
        await (await page.$('#cob-files')).uploadFile(...corpus);
        await page.waitForFunction(() => performance.getEntriesByName('quorvel:settled').length > 0,
          { polling: 100, timeout: 600_000 });
        return page.evaluate(() => performance.measure('corpus', 'quorvel:picked', 'quorvel:settled').duration);
      };
      const fresh = [];
      const again = [];
      for (let i = 0; i < RUNS; ++i) {
        await page.goto(url);
        await page.waitForSelector('body[data-ready]');
        fresh.push(await pickCorpus());
        // The browser compiles the core's hot code fully only once it has run
        // a while: the same files again, after Clear, find it compiled.
        await page.click('#clear');
        again.push(await pickCorpus());
      }
      console.log(`corpus (${corpus.length} files) picked at once in a fresh page: ${ms(best(fresh))}`);
      console.log(`the same picked again in that page: ${ms(best(again))}`);

      // The same loop in the page (given to it as a script) and in Node.
      await page.addScriptTag({ content: String(timeCorpus) });
      const bytes = corpus.map((file) => readFileSync(file).toString('base64'));
      const moduleTimes = await page.evaluate(async (files, runs) => {
        const { translate } = await import('./quorvel.mjs');
        const data = files.map((b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
        return timeCorpus(translate, data, runs);
      }, bytes, RUNS);
      console.log(`corpus through quorvel.mjs in Chromium: ${ms(best(moduleTimes))}`);
      await browser.close();

      const { translate } = await import(pathToFileURL(path.join(siteDir, 'quorvel.mjs')).href);
      const files = corpus.map((file) => readFileSync(file));
      const nodeTimes = await timeCorpus(translate, files, RUNS);
      console.log(`corpus through quorvel.mjs in Node: ${ms(best(nodeTimes))}`);
      // The walk that shows the panel and the warning, the structured text and
      // its round trip: BM_CorpusLiteralTranslation and BM_CorpusRoundTrip.
      const structured = (bytes, name) => translate(bytes, name, { mode: 'structured' });
      const structuredTimes = await timeCorpus(structured, files, RUNS);
      console.log(`the same in the structured mode, with its round trip: ${ms(best(structuredTimes))}`);
    }
  }

  const { sources, headers } = corpusSources();
  if (sources.length === 0) {
    console.log('no corpus sources: the compile figures are left out');
  } else {
    // No header of the corpus defines it; the shipped files hold 128.
    const defines = ['NOHEATCLOUD=128'];
    const nativeRun = () => {
      const out = mkdtempSync(path.join(tmpdir(), 'quorvel-speed-cob-'));
      const start = performance.now();
      spawnSync(path.join(buildDir, 'quorvel-cli'), ['--compile', '-D', defines[0], '-j', '1', '-q', '--out-dir', out,
        ...sources.map((s) => s.name)], { cwd: sourceDir });
      const time = performance.now() - start;
      rmSync(out, { recursive: true, force: true });
      return time;
    };

    // Native and the page in pairs close together (the machine may be
    // shared): each run times quorvel-cli, then a page just opened, from
    // the pick to the last outcome, picked as soon as the page is ready, or
    // PICK_AFTER ms later (a visitor takes a while to choose files), then
    // the same sources picked again in that page after Clear.
    const pickAfter = Number(process.env.PICK_AFTER ?? 0);
    const browser = await launchChromium();
    // The browser's processor time by thread from just before the pick to
    // the last outcome, for each page just opened and each second pick.
    const cpu = { fresh: [], again: [] };
    const pickSources = async (page, kind) => {
      await page.evaluate(() => performance.clearMarks());
      const before = threadTimes(browser.process().pid);
      await (await page.$('#bos-files')).uploadFile(...sources.map((s) => s.path), ...headers.map((h) => h.path));
      await page.waitForFunction(() => performance.getEntriesByName('quorvel:settled').length > 0,
        { polling: 50, timeout: 600_000 });
      cpu[kind].push(timesBetween(before, threadTimes(browser.process().pid)));
      return page.evaluate(() => performance.measure('compile', 'quorvel:picked', 'quorvel:settled').duration);
    };
    // The floor the browser sets: the same files picked in a blank page and
    // only read, all at once, as streams (as the page reads them).
    const readAlone = async () => {
      const page = await browser.newPage();
      await page.setContent('<input type="file" multiple>');
      await (await page.$('input')).uploadFile(...sources.map((s) => s.path), ...headers.map((h) => h.path));
      const time = await page.$eval('input', async (input) => {
        const start = performance.now();
        await Promise.all([...input.files].map(async (file) => {
          const reader = file.stream().getReader();
          while (!(await reader.read()).done);
        }));
        return performance.now() - start;
      });
      await page.close();
      return time;
    };
    const native = [];
    const fresh = [];
    const again = [];
    const reads = [];
    const loads = [];
    for (let i = 0; i < RUNS; ++i) {
      loads.push(loadavg()[0]);
      native.push(nativeRun());
      const page = await browser.newPage();
      await page.goto(url);
      await page.waitForSelector('body[data-ready]');
      await new Promise((resolve) => setTimeout(resolve, pickAfter));
      await page.$eval('#defines', (input, value) => { input.value = value; }, defines[0]);
      fresh.push(await pickSources(page, 'fresh'));
      await page.click('#clear');
      again.push(await pickSources(page, 'again'));
      await page.close();
      reads.push(await readAlone());
    }
    await browser.close();
    const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];
    const ratios = (times) => times.map((t, i) => t / native[i]);
    const times = (t) => `median ${ms(median(t))}, ${median(ratios(t)).toFixed(1)}x native in its pair ` +
      `(${t.map((x, i) => `${x.toFixed(0)}/${native[i].toFixed(0)}`).join(' ')})`;
    console.log(`load average ${loads.map((l) => l.toFixed(1)).join(' ')}; picked ${pickAfter} ms after the page was ready`);
    console.log(`corpus sources (${sources.length}) by quorvel-cli --compile -j 1: median ${ms(median(native))}`);
    console.log(`the same picked at once in a page just opened, with their headers: ${times(fresh)}`);
    console.log(`the same picked again in that page: ${times(again)}`);
    console.log(`the same picked in a blank page and only read: ${times(reads)}`);
    for (const [kind, runs] of Object.entries(cpu)) {
      if (runs.some((run) => !run)) break;
      const groups = [...new Set(runs.flatMap(Object.keys))].sort();
      console.log(`processor time, median, ${kind === 'fresh' ? 'page just opened' : 'picked again'}: ` +
        groups.map((group) => `${group} ${ms(median(runs.map((run) => run[group] ?? 0)))}`).join(', '));
    }

    const { compile } = await import(pathToFileURL(path.join(siteDir, 'quorvel.mjs')).href);
    const headerFiles = headers.map((h) => ({ name: h.name, bytes: readFileSync(h.path) }));
    const given = sources.map((s) => [{ name: s.name, bytes: readFileSync(s.path) }, ...headerFiles]);
    await compile(given[0], { defines });
    const moduleTimes = [];
    for (let i = 0; i < RUNS; ++i) {
      const start = performance.now();
      for (const files of given) await compile(files, { defines });
      moduleTimes.push(performance.now() - start);
    }
    console.log(`the same through compile() of quorvel.mjs in Node: ${ms(best(moduleTimes))}`);
  }
} finally {
  server.close();
  rmSync(dir, { recursive: true, force: true });
}
