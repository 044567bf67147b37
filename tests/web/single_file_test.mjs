// The single file, copied alone into an empty folder and opened from
// file:// with the browser offline: a pupil's double click on a USB stick.

import assert from 'node:assert/strict';
import {copyFileSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, join} from 'node:path';
import {pathToFileURL} from 'node:url';
import {after, before, test} from 'node:test';

import {engine, heard, launch, layoutTable, openPage, reference, tickPeriod, tickTolerance,
  waitForTick} from './browser.mjs';

const table = layoutTable();
let browser;
let folder;
let url;

before(async () => {
  browser = await launch();
  folder = mkdtempSync(join(tmpdir(), 'memory-types-stick-'));
  const single = process.env.MEMORY_TYPES_SINGLE_FILE;
  const copy = join(folder, basename(single));
  copyFileSync(single, copy);
  url = pathToFileURL(copy).href;
});

after(async () => {
  await browser?.close();
  if (folder) rmSync(folder, {recursive: true, force: true});
});

test('opens from file:// offline, asks for nothing else, and works', async (t) => {
  const context = await browser.createBrowserContext();
  for (const lack of [engine.lacks.offline, engine.lacks.requests]) if (lack) t.diagnostic(lack);
  const page = await openPage(context, url, {offline: !engine.lacks.offline});
  try {
    if (!engine.lacks.requests) {
      for (const request of page.requests.filter((asked) => !asked.startsWith('data:'))) {
        assert.equal(request, url);
      }
    }
    // What the page fetched, as it tells itself.
    assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource')
        .map((entry) => entry.name).filter((name) => !name.startsWith('data:'))), []);
    assert.deepEqual((await heard(page)).errors, []);
    assert.deepEqual(page.refused.filter((what) => /\((script|style)-src/.test(what)), []);
    assert.equal(await page.title(), table.caption);
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
        (meta) => meta.content);
    // Its scripts by their hashes only: the starter and the program it runs.
    assert.match(policy, /script-src( 'sha256-[A-Za-z0-9+/=]+')+ 'wasm-unsafe-eval';/);

    for (const [index, share] of [[1, '40'], [2, '5'], [3, '45'], [0, '10']]) {
      await page.click(`#Option1_${index}`);
      assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), share);
    }
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), '40');
    // The timer runs: a slider set from outside is back within a tick.
    await page.$eval('#Slider1_0', (slider) => { slider.value = '90'; });
    await waitForTick(page, () => document.getElementById('Slider1_0').value === '40');
    const period = await tickPeriod(page, reference.shares[1]);
    t.diagnostic(`a tick every ${period.toFixed(1)} ms`);
    assert.ok(Math.abs(period - reference.tickMs) <= tickTolerance,
        `a tick every ${period.toFixed(1)} ms, not ${reference.tickMs}`);
    const stored = await page.evaluate(() => document.cookie);
    assert.equal(stored, '');
  } finally {
    await context.close();
  }
});
