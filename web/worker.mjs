// Runs the translations and compilations off the page's thread, one file at
// a time, so that the page never freezes. Messages in:
//   { module }                                the core's compiled module, to
//                                             share with the page's other
//                                             worker (before anything else)
//   { id, texts: true }                       what the core says of itself
//   { files: [{ id, bytes, name, mode, progress, headers }, ...] }
//                                             files to translate, in order;
//                                             { id, compile: { files, options } }
//                                             among them compiles a source
//   { forget: true }                          the kept files are let go
//   { warmUp: true }                          the page is ready: compile a
//                                             source of its own while idle
// A header or any other file given with many sources comes once as
// { name, key, bytes } and is kept; after that { name, key } stands for it.
// Messages out: { id, progress: { status, percent } } while a file with
// `progress` runs (at most one every PROGRESS_INTERVAL ms, and at each new
// status text); { results: [{ id, result } or { id, error }, ...] } as files
// are done; { id, result } or { id, error } for the texts.
//
// Results go back together, as they come at most every FLUSH_INTERVAL ms:
// a message for each of hundreds of small files would cost the page more
// than their translation. A file whose progress is shown goes back at once,
// and so does the last one waiting.
import { about, compile, translate, useCoreModule } from './quorvel.mjs';

const PROGRESS_INTERVAL = 40;
const FLUSH_INTERVAL = 25;

const waiting = [];
// Files given with a key, by key.
const kept = new Map();
let outbox = [];
let transfer = [];
let lastFlush = 0;
let running = false;

function flush() {
  if (outbox.length > 0) self.postMessage({ results: outbox }, transfer);
  outbox = [];
  transfer = [];
  lastFlush = performance.now();
}

function progressReporter(id) {
  let lastStatus = null;
  let lastTime = 0;
  return (status, percent) => {
    const now = performance.now();
    if (status === lastStatus && now - lastTime < PROGRESS_INTERVAL) return;
    lastStatus = status;
    lastTime = now;
    self.postMessage({ id, progress: { status, percent } });
  };
}

async function run() {
  running = true;
  while (waiting.length > 0) {
    const { id, bytes, name, mode, progress, headers, compile: compilation } = waiting.shift();
    try {
      if (compilation) {
        const result = await compile(compilation.files, compilation.options);
        outbox.push({ id, result });
        if (result.cob) transfer.push(result.cob.buffer);
      } else {
        const result = await translate(bytes, name,
          { mode, headers: headers ?? [], onProgress: progress ? progressReporter(id) : null });
        // The page shows no lists: they would only cost copying.
        const { scripts, pieces, extents, ...shown } = result;
        outbox.push({ id, result: shown });
        if (result.bos) transfer.push(result.bos.buffer);
      }
    } catch (error) {
      outbox.push({ id, error: String(error?.message ?? error) });
    }
    if (progress || waiting.length === 0 || performance.now() - lastFlush >= FLUSH_INTERVAL) flush();
  }
  running = false;
}

// Compiling is run at a slow first tier until the browser has seen a
// function run a while; the first hundred sources a visitor picks would
// pay for it. While nothing is asked, the worker compiles a made-up unit
// script of the usual statements, WARM_UP_TIME ms at most and a little at
// a time, and stops at once when files come.
const WARM_UP_TIME = 600;
const WARM_UP_SCRIPTS = 10;

// A unit script of the usual kinds of statements, written out SCRIPTS times
// with other numbers: enough work for the compiler's busy functions to be
// run hot.
function warmUpSource(scripts) {
  const lines = [
    '// Made up to warm the compiler up; never shown.',
    '#include "warm-up.h"',
    '#define SIG_AIM 2',
    '#define SIG_MOVE 4',
    '',
    '/* The pieces and the unit\'s state. */',
    'piece base, turret, sleeve, barrel, flare, wheel1, wheel2, door;',
    'static-var moving, aiming, restore, gun, speed;',
    '',
  ];
  for (let i = 0; i < scripts; ++i) {
    lines.push(
      `Script${i}(heading, pitch)`,
      '{',
      '\tvar health, delay;',
      '\tsignal SIG_AIM;\t\t// a new aim stops the last one',
      '\tset-signal-mask SIG_AIM;',
      '\twhile( get BUILD_PERCENT_LEFT )',
      '\t{',
      `\t\tsleep ${100 + i};`,
      '\t}',
      `\tturn turret to y-axis heading speed <${(120 + i * 1.5).toFixed(6)}>;`,
      `\tturn sleeve to x-axis <0.000000> - pitch speed <${(90 + i).toFixed(6)}>;`,
      `\tmove barrel to z-axis [${(-2.5 - i / 8).toFixed(6)}] speed [${(10 + i).toFixed(6)}] * speed / 100;`,
      '\tspin wheel1 around x-axis speed <360.000000> accelerate <30.000000>;',
      '\tstop-spin wheel2 around x-axis decelerate <20.000000>;',
      '\twait-for-turn turret around y-axis;',
      '\twait-for-move barrel along z-axis;',
      '\thealth = get HEALTH;',
      `\tif( health < ${25 + (i % 50)} && !moving || aiming == ${i % 3} )`,
      '\t{',
      '\t\temit-sfx SFX_SMOKE from flare;',
      `\t\tdelay = health * ${i + 3} / 100 + 50;`,
      '\t}',
      '\telse',
      '\t{',
      '\t\tdelay = 200;',
      '\t}',
      '\tshow flare;',
      '\tsleep delay;',
      '\thide flare;',
      '\tset INBUILDSTANCE to 1;',
      `\tcall-script Script${Math.max(0, i - 1)}(heading, ${i});`,
      `\tstart-script Script${i}(heading - <${i}.000000>, pitch);`,
      '\texplode base type FALL | SMOKE | BITMAP1;',
      `\treturn (${i});`,
      '}',
      '',
    );
  }
  return lines.join('\r\n');
}

// The header it includes: definitions, as a mod's headers are mostly.
function warmUpHeader() {
  const names = ['HEALTH 4', 'BUILD_PERCENT_LEFT 5', 'INBUILDSTANCE 31', 'SFX_SMOKE 257', 'SHATTER 1',
    'EXPLODE_ON_HIT 2', 'FALL 4', 'SMOKE 8', 'FIRE 16', 'BITMAP1 256', 'BITMAP2 512'];
  return ['#ifndef WARM_UP_H', '#define WARM_UP_H', '',
    ...names.map((definition) => `#define ${definition}\t\t// a value the engine reads`), '', '#endif', ''].join('\r\n');
}

async function warmUp() {
  const files = [{ name: 'warm-up.bos', bytes: warmUpSource(WARM_UP_SCRIPTS) },
    { name: 'warm-up.h', bytes: warmUpHeader() }];
  const start = performance.now();
  while (!running && waiting.length === 0 && performance.now() - start < WARM_UP_TIME) {
    await compile(files);
    // Files that came meanwhile go first.
    await new Promise((resolve) => setTimeout(resolve));
  }
}

// The bytes of a file given by key, kept when they come with it.
function keptFile({ key, ...file }) {
  if (key === undefined) return file;
  if (file.bytes) kept.set(key, file.bytes);
  else file.bytes = kept.get(key);
  return file;
}

self.onmessage = async ({ data }) => {
  if (data.module) return useCoreModule(data.module);
  if (data.forget) return kept.clear();
  if (data.warmUp) return warmUp().catch(() => {});
  if (data.files) {
    for (const job of data.files) {
      if (job.headers) job.headers = job.headers.map(keptFile);
      if (job.compile) job.compile.files = job.compile.files.map(keptFile);
    }
    waiting.push(...data.files);
    if (!running) run();
    return;
  }
  try {
    self.postMessage({ id: data.id, result: await about() });
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error?.message ?? error) });
  }
};
