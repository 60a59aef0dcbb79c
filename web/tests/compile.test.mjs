// compile() of quorvel.mjs in Node: for every case the bytes, the status
// line and the diagnostics that quorvel-cli --compile gives for the same
// files in a folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { cliCompile, cliInfo, corpusSources, hasSources, makeFixtures, noSources, siteDir, sourceDir } from './support.mjs';

const { compile, about } = await import(pathToFileURL(path.join(siteDir, 'quorvel.mjs')).href);

// The tests' folder.
let dir;

// Checks compile() of a source named `source` against quorvel-cli
// --compile run on the same files in a folder: status, diagnostics, bytes,
// and the compiled file's panel as quorvel-cli --info shows it.
function expectSameAsCli(result, cli, what, source) {
  assert.equal(result.status, cli.status, `${what}: status`);
  assert.deepEqual(result.diagnostics.map((d) => d.text), cli.diagnostics, `${what}: diagnostics`);
  if (!cli.cob) {
    assert.deepEqual([result.cob, result.info], [undefined, undefined], `${what}: no file`);
    return;
  }
  assert.ok(result.cob && Buffer.from(result.cob).equals(cli.cob), `${what}: the bytes differ from quorvel-cli's`);
  const written = path.join(dir, 'compiled.cob');
  writeFileSync(written, cli.cob);
  assert.deepEqual(result.info, { ...cliInfo(written).info, 'File : ': source }, `${what}: the panel`);
}

const HEADER = '#define SPEED 5\n#define TURN <90>\n';
const MAIN = 'piece base, turret;\n#include "unit.h"\nCreate() { turn turret to y-axis TURN speed <SPEED>; }\n';

// Each case: the files written to a folder and given to compile(), the
// options of compile() and the same as arguments of quorvel-cli.
const CASES = [
  { name: 'a header beside the source', files: { 'a.bos': MAIN, 'unit.h': HEADER } },
  { name: 'a header named in another letter case', files: { 'a.bos': MAIN.replace('unit.h', 'UNIT.H'), 'unit.h': HEADER } },
  { name: 'a header in a folder of its own', files: { 'a.bos': MAIN.replace('unit.h', 'inc/unit.h'), 'inc/unit.h': HEADER } },
  { name: 'CR LF line ends and Latin-1 in a comment',
    files: { 'a.bos': '// caf\xe9\r\npiece base;\r\nCreate()\r\n{\r\n  move base to x-axis [1.5] now;\r\n}\r\n' } },
  { name: 'errors: each with its place, and the file not written',
    files: { 'a.bos': 'piece base;\nCreate() {\n  move nothing to x-axis [1] now;\n  sleep\n}\n' } },
  { name: 'a missing header', files: { 'a.bos': MAIN } },
  { name: 'warnings', files: { 'a.bos': 'piece base;\nCreate() { if (1) { return (0); } }\nKilled() { }\n' } },
  { name: 'warnings left out (-w)', files: { 'a.bos': 'piece base;\nCreate() { if (1) { return (0); } }\nKilled() { }\n' },
    options: { warnings: false }, args: ['-w'] },
  { name: 'an include cycle', files: { 'a.bos': '#include "b.h"\n', 'b.h': '#include "a.bos"\n' } },
  { name: 'definitions (-D)', files: { 'a.bos': 'piece base;\nCreate() { move base to x-axis [SPEED] speed [FAST]; }\n' },
    options: { defines: ['SPEED=3', 'FAST'] }, args: ['-D', 'SPEED=3', '-D', 'FAST'] },
  { name: 'definitions as an object', files: { 'a.bos': 'piece base;\nCreate() { move base to x-axis [SPEED] now; }\n' },
    options: { defines: { SPEED: 2 } }, args: ['-D', 'SPEED=2'] },
  { name: 'another dialect', files: { 'a.bos': 'piece base;\nCreate() { move base to x-axis [0.7] now; return; }\n' },
    options: { dialect: 'rounding' }, args: ['--dialect', 'rounding'] },
  // Matched with a shipped file (--like): built here from `shipped`, a
  // source compiled with the arguments `shippedArgs`.
  { name: 'like a shipped file of another dialect', files: { 'a.bos': 'piece base;\nCreate() { move base to x-axis [0.7] now; return; }\n' },
    shipped: 'piece base;\nCreate() { move base to x-axis [0.7] now; return; }\n', shippedArgs: ['--dialect', 'rounding'] },
  { name: 'like a shipped file whose scripts differ',
    files: { 'a.bos': 'piece base;\nCreate() { move base to x-axis [1] now; }\nKilled() { sleep 10; }\n' },
    shipped: 'piece base;\nCreate() { move base to x-axis [1] now; }\nKilled() { sleep 20; }\n' },
  { name: 'like a file that is no COB file', files: { 'a.bos': 'piece base;\nCreate() { }\n' }, shipped: null },
  { name: 'an empty source', files: { 'a.bos': '' } },
  { name: 'a binary file as a source', files: { 'a.bos': '\x04\0\0\0\x10\0\0\0\xff\xfe' } },
];

const bytesOf = (text) => Buffer.from(text, 'latin1');

describe('compile() of quorvel.mjs', () => {
  let fixtures;
  before(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'quorvel-compile-'));
    fixtures = makeFixtures();
  });
  after(() => {
    rmSync(dir, { recursive: true, force: true });
    fixtures.remove();
  });

  test('small sources: the same file, status and diagnostics as quorvel-cli --compile', async () => {
    for (const [i, { name, files, options = {}, args = [], shipped, shippedArgs = [] }] of CASES.entries()) {
      const caseDir = path.join(dir, String(i));
      for (const [file, text] of Object.entries(files)) {
        mkdirSync(path.dirname(path.join(caseDir, file)), { recursive: true });
        writeFileSync(path.join(caseDir, file), bytesOf(text));
      }
      if (shipped !== undefined) {
        const shippedDir = path.join(caseDir, 'shipped');
        mkdirSync(shippedDir);
        writeFileSync(path.join(shippedDir, 'a.bos'), bytesOf(shipped ?? ''));
        const cob = shipped === null ? bytesOf('not a COB file') : cliCompile(shippedDir, ['a.bos'], shippedArgs).get('a.bos').cob;
        writeFileSync(path.join(caseDir, 'a.cob'), cob);
        options.like = { name: 'a.cob', bytes: cob };
        args.push('--like', 'a.cob');
      }
      const cli = cliCompile(caseDir, ['a.bos'], args).get('a.bos');
      if (shipped !== undefined && name.includes('differ')) assert.match(cli.status, /^1 of 2 scripts as in a\.cob .*\na\.bos: the script that differs .*\na\.bos:3: script 'Killed' differs/);
      const given = Object.entries(files).map(([file, text]) => ({ name: file, bytes: bytesOf(text) }));
      expectSameAsCli(await compile(given, options), cli, name, 'a.bos');
    }
  });

  test('a diagnostic gives its place and severity apart, as its printed line has them', async () => {
    const { diagnostics } = await compile([{ name: 'units/a.bos', bytes: 'piece base;\nCreate() {\n  sleep\n}\n' }]);
    const [first] = diagnostics;
    assert.equal(first.text, `${first.file}:${first.line}:${first.column}: ${first.severity}: ${first.message}`);
    assert.deepEqual([first.file, first.line, first.severity], ['units/a.bos', 4, 'error']);
  });

  test('a text is compiled as the bytes it was shown from; the first .bos is the one compiled', async () => {
    const text = 'piece base;\nCreate() { move base to x-axis [1] now; }\n';
    const fromText = await compile([{ name: 'x.h', bytes: '' }, { name: 'a.bos', bytes: text }, { name: 'b.bos', bytes: 'bad' }]);
    const fromBytes = await compile([{ name: 'a.bos', bytes: new TextEncoder().encode(text).buffer }]);
    assert.equal(fromText.status, 'compiled');
    assert.ok(Buffer.from(fromText.cob).equals(Buffer.from(fromBytes.cob)));
  });

  test('like a shipped file given as bytes alone: the status names it after the source', async () => {
    const text = 'piece base;\nCreate() { move base to x-axis [1] now; }\n';
    const { cob } = await compile([{ name: 'units/Tank.bos', bytes: text }]);
    const result = await compile([{ name: 'units/Tank.bos', bytes: text }], { like: cob });
    assert.equal(result.status, '1 of 1 scripts as in Tank.cob with --dialect truncating');
    assert.deepEqual(result.like, { scripts: 1, of: 1, dialect: 'truncating' });
  });

  test('a core run from a module compiled by another copy (as the page\'s workers run it) gives the same file', async () => {
    const moduleUrl = pathToFileURL(path.join(siteDir, 'quorvel.mjs')).href;
    const { coreModule } = await import(moduleUrl);
    // Another copy of quorvel.mjs, as a worker has: it never compiles the
    // core itself.
    const other = await import(`${moduleUrl}?worker`);
    const module = await coreModule();
    assert.ok(module instanceof WebAssembly.Module);
    other.useCoreModule(module);
    assert.equal(await other.coreModule(), module);
    const files = [{ name: 'a.bos', bytes: 'piece base;\nCreate() { spin base around y-axis speed <10> accelerate <2>; }\n' }];
    const [mine, theirs] = [await compile(files), await other.compile(files)];
    assert.equal(theirs.status, 'compiled');
    assert.ok(Buffer.from(theirs.cob).equals(Buffer.from(mine.cob)));
  });

  test('wrong calls are errors, not compilations', async () => {
    const source = [{ name: 'a.bos', bytes: 'piece base;\nCreate() { }\n' }];
    await assert.rejects(compile([{ name: 'a.h', bytes: '' }]), TypeError);
    await assert.rejects(compile('a.bos'), TypeError);
    await assert.rejects(compile(source, { dialect: 'fancy' }), /^TypeError: invalid dialect 'fancy': .*; the presets are truncating, /);
    await assert.rejects(compile(source, { defines: ['1X=2'] }), /NAME or NAME=VALUE, not '1X=2'/);
    assert.equal((await compile(source)).status, 'compiled', 'the core works on after them');
    assert.ok((await about()).dialects.includes('rounding'));
  });

  test('every corpus source with its headers: the file, status and diagnostics of quorvel-cli --compile',
    { skip: !hasSources && noSources }, async () => {
      const { sources, headers } = corpusSources();
      const names = sources.map((s) => s.name);
      // No header of the corpus defines NOHEATCLOUD: the engine's 128 stands in, with a warning.
      const plain = cliCompile(sourceDir, names);
      const headerFiles = headers.map(({ name, path: file }) => ({ name, bytes: readFileSync(file) }));
      let compiled = 0;
      for (const { name, path: file } of sources) {
        const result = await compile([{ name, bytes: readFileSync(file) }, ...headerFiles]);
        expectSameAsCli(result, plain.get(name), name, name);
        if (result.cob) compiled++;
      }
      assert.equal(compiled, sources.length);
    });
});
