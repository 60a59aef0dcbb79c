// Photographs the page after it has translated the sample unit:
//   node web/screenshot.mjs OUT.png   (scripts/web-screenshot.sh builds first)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { serve } from './serve.mjs';
import { buildDir, launchChromium, siteDir } from './tests/support.mjs';

const out = process.argv[2] ?? 'docs/web-screenshot.png';
const dir = mkdtempSync(path.join(tmpdir(), 'quorvel-shot-'));
const sample = path.join(dir, 'sample.cob');
execFileSync(path.join(buildDir, 'tests/quorvel-make-sample'), [sample]);

const { server, url } = await serve(siteDir);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await page.goto(url);
  await page.waitForSelector('body[data-ready]');
  await (await page.$('#cob-files')).uploadFile(sample);
  await page.waitForFunction(() => document.querySelector('#file-list li')?.dataset.state === 'done');
  await page.screenshot({ path: out });
  console.log(out);
} finally {
  await browser.close();
  server.close();
  rmSync(dir, { recursive: true, force: true });
}
