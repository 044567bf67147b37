// The picture of the window in both pages' markup, which the browser
// paints before the script has run: it must be the window that the script
// then puts in its place, pixel for pixel, and it must go when the window
// comes.

import assert from 'node:assert/strict';
import {copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, join} from 'node:path';
import {pathToFileURL} from 'node:url';
import {after, before, test} from 'node:test';

import {differingPoints, engine, launch, notTested, openPage, serve} from './browser.mjs';

const shipped = process.env.MEMORY_TYPES_PAGE_DIR;
const single = process.env.MEMORY_TYPES_SINGLE_FILE;
let browser;
let servers = [];
let folder;
// Each output as shipped, and as it is with no script to run: the served
// page without its starter, the single file without its script element.
let outputs;
before(async () => {
  browser = await launch();
  folder = mkdtempSync(join(tmpdir(), 'memory-types-early-'));
  const served = join(folder, 'served');
  mkdirSync(served);
  for (const name of readdirSync(shipped).filter((name) => name !== 'start.js')) {
    copyFileSync(join(shipped, name), join(served, name));
  }
  const scriptless = join(folder, basename(single));
  writeFileSync(scriptless, readFileSync(single, 'utf8').replace(/<script>.*<\/script>/s, ''));
  servers = [await serve(shipped), await serve(served)];
  outputs = [
    ['the served page', servers[0].url, servers[1].url],
    ['the single file', pathToFileURL(single).href, pathToFileURL(scriptless).href],
  ];
});
after(async () => {
  await browser?.close();
  for (const server of servers) await server.close();
  if (folder) rmSync(folder, {recursive: true, force: true});
});

// A page of a context of its own at `url`, once it has loaded.
async function load(url, viewport = {width: 800, height: 600}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.goto(url, {waitUntil: 'load'});
  return {page, close: () => context.close()};
}

// A screenshot of a page that has stopped changing: two in a row the same
// (a scroll bar laid over the text fades out a while after it last moved).
async function stillScreenshot(page) {
  const end = Date.now() + 20000;
  let last = await page.screenshot();
  for (;;) {
    const shot = await page.screenshot();
    if (shot.equals(last) || Date.now() > end) return shot;
    last = shot;
  }
}

// How many points two screenshots of one window may differ in: the shading
// of an edge. WebKitGTK draws the text box's rounded corners and the end of its
// scroll bar a little apart once the box has had the focus: a few points,
// where a control out of place or a text or colour of its own differs in
// hundreds.
const strayPoints = 16;

// The window's own layout, and the column: on a low screen, on a phone's
// where the engine can make one, and on a tablet's under a finger where its
// pages take a touch screen (Chromium's).
const viewports = [[800, 600], [800, 320], [360, 640], [1024, 768, true]];

test('the picture is the window, pixel for pixel, in both layouts, and goes when the window comes',
    async (t) => {
  for (const [[width, height, hasTouch = false], [output, url, withoutScript]] of
    viewports.flatMap((viewport) => outputs.map((one) => [viewport, one]))) {
    const name = `${output} at ${width}x${height}${hasTouch ? ' with touch' : ''}`;
    if (width < 450 && engine.lacks.narrowViewport) {
      notTested(t, name, engine.lacks.narrowViewport);
      continue;
    }
    if (hasTouch && engine.name !== 'chromium') {
      notTested(t, name, engine.lacks.touch ?? 'the touch screen is the browser\'s from ' +
          'its start here');
      continue;
    }
    const viewport = {width, height, hasTouch};
    const early = await load(withoutScript, viewport);
    const context = await browser.createBrowserContext();
    try {
      const picture = await stillScreenshot(early.page);
      const facts = await early.page.evaluate(() => {
        const window = document.getElementById('early-window');
        return {busy: window?.getAttribute('aria-busy'),
          ids: document.querySelectorAll('#early-window [id]').length,
          rect: JSON.stringify(window?.firstElementChild.getBoundingClientRect())};
      });
      // It tells a screen reader that it is starting, and names nothing
      // that the window does.
      assert.equal(facts.busy, 'true', name);
      assert.equal(facts.ids, 0, name);

      const page = await openPage(context, url, {viewport});
      assert.equal(await page.evaluate(() => document.getElementById('early-window')), null,
          name);
      assert.equal(await page.evaluate(() => document.querySelectorAll('[inert]').length), 0,
          name);
      const rect = await page.$eval('#MainForm', (form) =>
        JSON.stringify(form.getBoundingClientRect()));
      assert.equal(facts.rect, rect, name);
      // The window as the picture shows it: without the focus in the text box.
      await page.evaluate(() => document.activeElement.blur());
      const window = await stillScreenshot(page);
      // The strip at the text box's right edge, inside it, where WebKitGTK's
      // scroll bar comes and fades on a clock of its own.
      const bar = await page.$eval('#Text1_0', (text) => {
        const {top, right, bottom} = text.getBoundingClientRect();
        return {left: Math.floor(right) - 12, right: Math.ceil(right), top: Math.floor(top),
          bottom: Math.ceil(bottom)};
      });
      if (engine.lacks.steadyScrollBar) console.log(`# ${engine.lacks.steadyScrollBar}`);
      const differ = differingPoints(picture, window).filter(([x, y]) =>
        !engine.lacks.steadyScrollBar ||
        !(x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom));
      if (differ.length > strayPoints) {
        const shots = process.env.MEMORY_TYPES_SHOTS;
        mkdirSync(shots, {recursive: true});
        const base = `${engine.name}-${name.replace(/[^A-Za-z0-9]+/g, '-')}`;
        writeFileSync(join(shots, `${base}-picture.png`), picture);
        writeFileSync(join(shots, `${base}-window.png`), window);
        writeFileSync(join(shots, `${base}-differences.txt`),
            differ.map((point) => point.join(' ')).join('\n') + '\n');
        // Where they lie, beside the text box, whose scroll bar WebKitGTK
        // shows for a while after a page is shown and then fades out.
        const box = await page.$eval('#Text1_0', (text) => {
          const {left, top, right, bottom} = text.getBoundingClientRect();
          return [left, top, right, bottom].map(Math.round).join(', ');
        });
        const xs = differ.map(([x]) => x);
        const ys = differ.map(([, y]) => y);
        assert.fail(`${name}: the picture differs from the window at ${differ.length} points, ` +
            `from (${Math.min(...xs)}, ${Math.min(...ys)}) to (${Math.max(...xs)}, ` +
            `${Math.max(...ys)}), the text box at (${box}); both shots and the points are in ` +
            `${shots}`);
      }
    } finally {
      await early.close();
      await context.close();
    }
  }
});

test('the policy lets in the picture\'s style sheet and no inline other', async () => {
  for (const [name, url] of outputs) {
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, url);
      const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
          (meta) => meta.content);
      // The single file's by its hash, the served page's as a file of its own.
      assert.match(policy, /; style-src ('sha256-[A-Za-z0-9+/=]+'|'self');/, name);
      const colour = await page.evaluate(() => {
        const style = document.createElement('style');
        style.textContent = 'body { background: rgb(255, 0, 0) }';
        document.head.appendChild(style);
        return getComputedStyle(document.body).backgroundColor;
      });
      assert.notEqual(colour, 'rgb(255, 0, 0)', name);
    } finally {
      await context.close();
    }
  }
});
