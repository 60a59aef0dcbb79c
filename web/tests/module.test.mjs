// quorvel.mjs in Node: the same bytes, statuses, panel values and lists as
// quorvel-cli gives for the same file, for built files, bad inputs and the
// corpus.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  cliInfo, cliTranslate, cliVerify, corpusDir, corpusFiles, hasCorpus, makeFixtures, noCorpus, siteDir, warningText,
} from './support.mjs';

const { translate, windowTexts } = await import(pathToFileURL(path.join(siteDir, 'quorvel.mjs')).href);

// What quorvel-cli's status line says of a translation.
function statusLine(result) {
  return result.refused ?? result.status + (result.warning ? `; ${warningText}` : '');
}

const MODES = ['text', 'literal', 'structured'];

// Translates `file` in `mode` and checks it against quorvel-cli, naming the
// file by its full path as quorvel-cli does: the bytes it writes in that
// mode, and its status line; in the structured mode, what --verify says of
// the round trip.
async function expectSameAsCli(file, mode) {
  const expected = cliTranslate(file, { mode });
  const result = await translate(readFileSync(file), file, { mode });
  // quorvel-cli says why text cannot be a COB file, and which of its modes
  // compiles it; the module gives the reason the core refuses it for.
  if (/ is refused: it looks like BOS source/.test(expected.message)) assert.match(result.refused, / is refused: /, file);
  // quorvel-cli --structured reads files past the 131,072 bytes the
  // translation takes; the module refuses them for their length in every
  // mode, as the window does.
  else if (mode === 'structured' && readFileSync(file).length > 131072) assert.match(result.refused, / is too long /, file);
  else if (mode !== 'structured') assert.equal(statusLine(result), expected.message, file);
  else if (result.refused || !expected.ok) assert.equal(result.refused, expected.message, file);
  if (result.refused) return result;
  // The line under the red warning: quorvel-cli prints it after the status
  // line of the translated text (its structured mode has no warning).
  const cause = mode === 'structured' ? cliTranslate(file).cause : expected.cause;
  assert.equal(result.cause ?? null, cause, `${file} (${mode}): the cause`);
  assert.equal('cause' in result, result.warning, `${file} (${mode}): a cause with the warning alone`);
  assert.ok(result.bos instanceof Uint8Array);
  assert.ok(Buffer.from(result.bos).equals(expected.bos), `${file} (${mode}): the bytes differ from quorvel-cli's`);
  if (mode === 'structured') {
    const verify = cliVerify(file);
    assert.equal(result.roundTrip.summary, verify.summary, file);
    assert.equal(result.status, `STRUCTURED: ${verify.summary.split('\n')[0]}`, file);
    const counted = verify.summary.match(/^(\d+) of (\d+) scripts round-trip/);
    assert.deepEqual([result.roundTrip.scripts, result.roundTrip.of], [Number(counted?.[1] ?? 0), result.scripts.length], file);
    assert.equal(result.roundTrip.scripts === result.roundTrip.of && counted !== null, verify.ok, file);
  }
  return result;
}

describe('quorvel.mjs', () => {
  let fixtures;
  before(() => {
    fixtures = makeFixtures();
  });
  after(() => fixtures.remove());

  test('built files: bytes, status and panel as quorvel-cli gives them, in every mode', async () => {
    for (const file of [...fixtures.good, fixtures.latin1]) {
      for (const mode of MODES) {
        const result = await expectSameAsCli(file, mode);
        const { info, scripts, pieces, extents } = cliInfo(file);
        assert.deepEqual(result.info, info, file);
        assert.deepEqual(Object.keys(result.info), Object.keys(info), 'the captions in the panel order');
        assert.deepEqual([result.scripts, result.pieces, result.extents], [scripts, pieces, extents], file);
      }
    }
  });

  test('the red panel shows where a script is not where the table says, whichever text is made, and says which',
    async () => {
      const misplaced = fixtures.good.find((file) => file.endsWith('misplaced.cob'));
      const sample = fixtures.good.find((file) => file.endsWith('sample.cob'));
      const { cause } = cliTranslate(misplaced);
      assert.match(cause, /^the tables start script '\w+' at code word \d+, which .*; it was read from word \d+/);
      for (const mode of MODES) {
        const warned = await translate(readFileSync(misplaced), 'misplaced.cob', { mode });
        assert.deepEqual([warned.warning, warned.cause], [true, cause], mode);
        assert.equal((await translate(readFileSync(sample), 'sample.cob', { mode })).warning, false, mode);
      }
    });

  test('texts from the file are Latin-1, one byte a character, and kept as bytes in the text', async () => {
    for (const mode of MODES) {
      const result = await translate(readFileSync(fixtures.latin1), 'latin1.cob', { mode });
      assert.deepEqual(result.pieces.slice(1, 3), ['\u00e9urret', 'sl\u0085eve']);
      assert.ok(Buffer.from(result.bos).includes(Buffer.from([0xe9, 0x75, 0x72])), mode);
      assert.ok(Buffer.from(result.bos).includes(Buffer.from([0x73, 0x6c, 0x85, 0x65])), mode);
    }
  });

  test('the banner and the file label name the file as given, in UTF-8', async () => {
    const sample = fixtures.good.find((file) => file.endsWith('sample.cob'));
    const name = 'Einheiten/Panzer \u00fc.cob';
    const result = await translate(new Uint8Array(readFileSync(sample)), name);
    assert.equal(result.info['File : '], name);
    const banner = Buffer.from(`// ${name} DECIPHERED BY `, 'utf8');
    assert.ok(Buffer.from(result.bos).subarray(0, banner.length).equals(banner));
  });

  test('bad inputs are refused with quorvel-cli\'s reasons, and the next file translates', async () => {
    const cases = [
      ['empty', /is empty: there is nothing to translate$/],
      ['tooLong', /is too long for a COB file: more than 131072 bytes$/],
      ['notACob', /is refused: /],
      ['random', /is refused: /],
    ];
    for (const [name, reason] of cases) {
      for (const mode of MODES) {
        const result = await expectSameAsCli(fixtures.bad[name], mode);
        assert.match(result.refused, reason, `${name} (${mode})`);
        assert.deepEqual(Object.keys(result), ['refused']);
      }
    }
    const sample = fixtures.good.find((file) => file.endsWith('sample.cob'));
    assert.equal((await translate(readFileSync(sample), 'sample.cob')).status, 'UNSCRIPT COMPLETED');
  });

  test('the worst case of 131,072 bytes stops at the text budget, as natively', async () => {
    const result = await expectSameAsCli(fixtures.worst, 'text');
    assert.ok(result.bos.length > 60e6, `only ${result.bos.length} bytes`);
  });

  test('progress: the status texts in order, and the pie\'s percentage within its range', async () => {
    const sample = fixtures.good.find((file) => file.endsWith('sample.cob'));
    const { scripts } = cliInfo(sample);
    for (const mode of MODES) {
      const seen = [];
      const result = await translate(readFileSync(sample), 'sample.cob', {
        mode, onProgress: (status, percent) => seen.push([status, percent]),
      });
      const statuses = seen.map(([status]) => status).filter((s, i, all) => s && s !== all[i - 1]);
      // The scripts are walked last to first, then the passes run or the
      // structured text is made.
      assert.deepEqual(statuses.slice(0, scripts.length), scripts.map((name) => `UNSCRIPT ${name}`).reverse(), mode);
      assert.equal(statuses.at(-1), result.status, mode);
      assert.ok(seen.every(([, percent]) => percent >= 0 && percent <= 100), mode);
      assert.ok(seen.some(([, percent]) => percent > 0 && percent < 100), mode);
    }
  });

  test('an unknown mode is an error, not a translation', async () => {
    await assert.rejects(translate(new Uint8Array(8), 'x.cob', { mode: 'fancy' }), TypeError);
  });

  test('the window\'s fixed texts', async () => {
    const texts = await windowTexts();
    assert.match(texts.title, /^QUORVEL {2}Ver 3\.1 : COB to BOS translator {3}/);
    assert.equal(texts.captions.length, 11);
    assert.equal(texts.captions[0], 'File : ');
    assert.equal(texts.warning.join(''), warningText);
  });

  test('the mod\'s headers given with a file: the structured text as quorvel-cli -I writes it',
    { skip: !hasCorpus && noCorpus }, async () => {
      const headerDir = path.join(corpusDir, '..', 'ba-src');
      const headers = readdirSync(headerDir).filter((name) => /\.h$/i.test(name))
        .map((name) => ({ name, bytes: readFileSync(path.join(headerDir, name)) }));
      for (const name of ['armpw.cob', 'corak.cob', 'armcom.cob']) {
        const file = path.join(corpusDir, name);
        const expected = cliTranslate(file, { mode: 'structured', args: ['-I', headerDir] });
        const result = await translate(readFileSync(file), file, { mode: 'structured', headers });
        assert.ok(expected.bos.toString('latin1').includes('#include'), name);
        assert.deepEqual(Buffer.from(result.bos), expected.bos, name);
        // Without them, the text is the one made from the file alone.
        const alone = await translate(readFileSync(file), file, { mode: 'structured' });
        assert.deepEqual(Buffer.from(alone.bos), cliTranslate(file, { mode: 'structured' }).bos, name);
      }
    });

  test('every corpus file: the same bytes and status as quorvel-cli, in every mode', { skip: !hasCorpus && noCorpus },
    async () => {
      const files = corpusFiles();
      assert.ok(files.length > 0);
      for (const file of files) {
        for (const mode of MODES) await expectSameAsCli(file, mode);
      }
    });
});
