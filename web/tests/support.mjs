// What the page's tests share: where the builds are, the files they
// translate (built by our own tools, and the corpus when it is there),
// quorvel-cli's translation of each, which the page and the module must
// match byte for byte, and how Chromium is started.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const root = path.resolve(fileURLToPath(import.meta.url), '../../..');
export const buildDir = path.resolve(root, process.env.QUORVEL_BUILD_DIR ?? 'build');
export const siteDir = path.resolve(root, process.env.QUORVEL_SITE_DIR ?? 'build-web/site');
export const corpusDir = path.resolve(root, '../shared/corpus/ba');
export const hasCorpus = existsSync(corpusDir);
export const noCorpus = `no corpus at ${corpusDir}`;
// The red panel's three lines, as one text.
export const warningText = 'ERROR IN .COB FILE WARNING THIS FILE CAN CRASH TOTAL ANNIHILATION';

// Headless Chromium for the page's tests and for the scripts that time and
// photograph the page. Root (as in CI) has no sandbox for Chromium.
export function launchChromium() {
  return puppeteer.launch({
    executablePath: process.env.QUORVEL_CHROMIUM ?? '/usr/bin/chromium',
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
}

const cliPath = path.join(buildDir, 'quorvel-cli');
for (const needed of [cliPath, path.join(siteDir, 'quorvel.mjs')]) {
  if (!existsSync(needed)) throw new Error(`${needed} is missing: build with scripts/setup.sh and scripts/web.sh`);
}

export function corpusFiles() {
  if (!hasCorpus) return [];
  return readdirSync(corpusDir).filter((name) => /\.cob$/i.test(name)).sort().map((name) => path.join(corpusDir, name));
}

// A small generator, so that the random file is the same in every run.
function randomBytes(size, seed) {
  const bytes = new Uint8Array(size);
  let x = seed >>> 0;
  for (let i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    bytes[i] = x & 0xff;
  }
  return bytes;
}

// Files for the tests, in a fresh folder:
//   good: the sample unit and the fuzz seeds (one of them shows the red panel)
//   worst: the costliest file of 131,072 bytes
//   bad: files that cannot be COB files, by name
//   latin1: the sample with piece names of bytes 0xE9 and 0x85
export function makeFixtures() {
  const dir = mkdtempSync(path.join(tmpdir(), 'quorvel-web-'));
  const seeds = path.join(dir, 'seeds');
  execFileSync(path.join(buildDir, 'tests/quorvel-make-fuzz-seeds'), [seeds]);
  const good = readdirSync(seeds).sort().map((name) => path.join(seeds, name));
  const worst = path.join(dir, 'worst.cob');
  execFileSync(path.join(buildDir, 'tests/quorvel-make-worst-case'), [worst]);

  const bad = {
    empty: new Uint8Array(0),
    tooLong: new Uint8Array(131073),
    random: randomBytes(4096, 20240611),
    notACob: new TextEncoder().encode('<!doctype html>\n<title>Not a unit script</title>\n'.repeat(40)),
  };
  const badDir = path.join(dir, 'bad');
  mkdirSync(badDir);
  const badFiles = {};
  for (const [name, bytes] of Object.entries(bad)) {
    badFiles[name] = path.join(badDir, `${name}.cob`);
    writeFileSync(badFiles[name], bytes);
  }

  const sample = readFileSync(path.join(seeds, 'sample.cob'));
  const latin1 = path.join(dir, 'latin1.cob');
  writeFileSync(latin1, replaceOnce(replaceOnce(sample, 'turret', '\xe9urret'), 'sleeve', 'sl\x85eve'));
  return { dir, good, worst, bad: badFiles, latin1, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// Replaces the first `from` in `bytes` by `to` of the same length, both
// texts of one byte a character.
function replaceOnce(bytes, from, to) {
  const at = bytes.indexOf(Buffer.from(from, 'latin1'));
  if (at < 0 || from.length !== to.length) throw new Error(`cannot put ${to} for ${from}`);
  const copy = Buffer.from(bytes);
  copy.write(to, at, 'latin1');
  return copy;
}

// The option of quorvel-cli that writes each mode of quorvel.mjs.
const CLI_MODES = { text: [], literal: ['--literal'], structured: ['--structured'] };

// quorvel-cli's translation of one file in `mode`: the bytes it writes,
// what its status line says as the window's status text says it (the final
// status, or the reason the file was refused, which names the file), and
// the line after it that says why the red warning shows (`cause`, null
// without one).
export function cliTranslate(file, { mode = 'text', args = [] } = {}) {
  const run = spawnSync(cliPath, [...CLI_MODES[mode], ...args, file], { maxBuffer: 1 << 28 });
  const [line, ...notes] = run.stderr.toString('latin1').trimEnd().split('\n');
  const prefix = `${file}: `;
  if (![line, ...notes].every((l) => l.startsWith(prefix)) || notes.length > 1) {
    throw new Error(`unexpected status lines of quorvel-cli: ${run.stderr}`);
  }
  // A structured text that does not compile is still written, with its
  // status, though the file counts as failed: only a file with no text is
  // refused.
  const ok = run.status === 0 || (mode === 'structured' && run.stdout.length > 0);
  // The line names the file once: a refusal loses the "FILE is " it starts
  // with, and every refusal reads "refused: ...", where the window says
  // "FILE is empty: ..." or "FILE is too long ...".
  const said = line.slice(prefix.length);
  const reason = said.replace(/^refused: (?=empty: |too long for a COB file: )/, '');
  return { bos: run.stdout, ok, message: ok ? said : `${file} is ${reason}`, cause: notes[0]?.slice(prefix.length) ?? null };
}

// quorvel-cli --verify of one file: what it says of the file (without the
// path, the lines of the scripts that do not come back included), and
// whether it ended with success.
export function cliVerify(file) {
  const run = spawnSync(cliPath, ['--verify', file]);
  const lines = run.stderr.toString('latin1').trimEnd().split('\n');
  // The last line sums up the run.
  if (!lines.pop().startsWith('quorvel-cli: ') || !lines[0].startsWith(`${file}: `)) {
    throw new Error(`unexpected output of quorvel-cli --verify: ${run.stderr}`);
  }
  return { summary: lines.join('\n').slice(file.length + 2), ok: run.status === 0 };
}

// quorvel-cli --info: the panel's values by caption, and the three lists.
export function cliInfo(file) {
  const lines = execFileSync(cliPath, ['--info', file]).toString('latin1').split('\n');
  const info = {};
  let i = 0;
  for (; i < 11; ++i) {
    const at = lines[i].indexOf(': ') + 2;
    info[lines[i].slice(0, at)] = lines[i].slice(at);
  }
  const list = (heading) => {
    if (lines[i++] !== heading) throw new Error(`expected ${heading} in quorvel-cli --info`);
    const items = [];
    while (i < lines.length && !lines[i].endsWith(' :') && lines[i] !== '') items.push(lines[i++]);
    return items;
  };
  return { info, scripts: list('Script names :'), pieces: list('Piece names :'), extents: list('Script extents :') };
}

// The banner line names the file as the translation was told; quorvel-cli
// tells it the full path, the page the name the browser gives.
export function renamed(bos, fullPath, name) {
  const from = Buffer.from(`// ${fullPath} DECIPHERED BY `);
  const buffer = Buffer.from(bos);
  if (!buffer.subarray(0, from.length).equals(from)) return buffer;
  return Buffer.concat([Buffer.from(`// ${name} DECIPHERED BY `), buffer.subarray(from.length)]);
}

// The same for a reason that names the file.
export function renamedText(text, fullPath, name) {
  return text.split(fullPath).join(name);
}

export function latin1(bytes) {
  return Buffer.from(bytes).toString('latin1');
}

export const sourceDir = path.resolve(root, '../shared/corpus/ba-src');
export const hasSources = existsSync(sourceDir);
export const noSources = `no corpus sources at ${sourceDir}`;

// The corpus sources and the headers beside them, as { name, path }.
export function corpusSources() {
  if (!hasSources) return { sources: [], headers: [] };
  const names = readdirSync(sourceDir).sort();
  const entry = (name) => ({ name, path: path.join(sourceDir, name) });
  return {
    sources: names.filter((name) => /\.bos$/i.test(name)).map(entry),
    headers: names.filter((name) => /\.h$/i.test(name)).map(entry),
  };
}

// quorvel-cli --compile of `names` (paths relative to `dir`, which it runs
// in) in one run, with the further arguments `args`. Gives by name what it
// said and wrote: { status (the status line after "NAME: ", with the lines
// that follow it), diagnostics (the lines it printed before), cob (the
// bytes written, or null) }.
export function cliCompile(dir, names, args = []) {
  const out = mkdtempSync(path.join(tmpdir(), 'quorvel-cli-compile-'));
  try {
    // --like takes one source, written with -o.
    const single = args.includes('--like');
    const outputs = single ? ['-o', path.join(out, names[0].replace(/\.bos$/i, '.cob'))] : ['-j', '1', '--out-dir', out];
    const run = spawnSync(cliPath, ['--compile', ...args, ...outputs, '--', ...names], { cwd: dir, maxBuffer: 1 << 28 });
    const lines = run.stderr.toString('utf8').split('\n');
    if (lines.at(-1) === '') lines.pop();
    const results = new Map();
    let diagnostics = [];
    let current = null;
    for (const line of lines) {
      const name = names.find((n) => line.startsWith(`${n}: `));
      // "NAME: error: ..." is a message about the file, not its status.
      if (name !== undefined && !results.has(name) && !/^(error|warning): /.test(line.slice(name.length + 2))) {
        const file = path.join(out, name.replace(/\.bos$/i, '.cob'));
        current = { status: line.slice(name.length + 2), diagnostics, cob: existsSync(file) ? readFileSync(file) : null };
        results.set(name, current);
        diagnostics = [];
      } else if (current && !/^\S+:\d+:(\d+:)? (error|warning): /.test(line) && diagnostics.length === 0 &&
        !/^\S+: error: /.test(line)) {
        // A line of the status, after its first.
        current.status += '\n' + line;
      } else {
        diagnostics.push(line);
      }
    }
    for (const name of names) if (!results.has(name)) throw new Error(`quorvel-cli said nothing of ${name}: ${run.stderr}`);
    return results;
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}
