// The picture of the window in both pages' markup, which the browser
// paints before the script has run: it must be the window that the script
// then puts in its place, pixel for pixel, and it must go when the window
// comes.

import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';
import {after, before, test} from 'node:test';

import {launch, layoutTable, openPage, serve} from './browser.mjs';

const table = layoutTable();
let browser;
let server;
let outputs;
before(async () => {
  browser = await launch();
  server = await serve(process.env.MEMORY_TYPES_PAGE_DIR);
  outputs = [
    ['the served page', server.url],
    ['the single file', pathToFileURL(process.env.MEMORY_TYPES_SINGLE_FILE).href],
  ];
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// The page at `url` as the browser shows it with no script at all: only
// the markup's picture.
async function withoutScript(url, viewport = {width: 800, height: 600}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.setJavaScriptEnabled(false);
  await page.goto(url, {waitUntil: 'load'});
  return {page, close: () => context.close()};
}

test('the picture is the window, pixel for pixel, and goes when the window comes', async () => {
  for (const [name, url] of outputs) {
    const early = await withoutScript(url);
    const context = await browser.createBrowserContext();
    try {
      const picture = await early.page.screenshot();
      const facts = await early.page.evaluate(() => {
        const window = document.getElementById('early-window');
        return {inert: window?.inert, ids: document.querySelectorAll('#early-window [id]').length,
           rect: JSON.stringify(window?.firstElementChild.getBoundingClientRect())};
      });
      // Nothing in it can be reached, and it names nothing that the window does.
      assert.equal(facts.inert, true, name);
      assert.equal(facts.ids, 0, name);

      const page = await openPage(context, url);
      assert.equal(await page.evaluate(() => document.getElementById('early-window')), null,
          name);
      assert.equal(await page.evaluate(() => document.querySelectorAll('[inert]').length), 0,
          name);
      const rect = await page.$eval('#MainForm', (form) =>
        JSON.stringify(form.getBoundingClientRect()));
      assert.equal(facts.rect, rect, name);
      // The window as the picture shows it: without the focus in the text box.
      await page.evaluate(() => document.activeElement.blur());
      const window = await page.screenshot();
      if (!picture.equals(window)) {
        const shots = process.env.MEMORY_TYPES_SHOTS;
        mkdirSync(shots, {recursive: true});
        const base = name.replace(/\W+/g, '-');
        writeFileSync(join(shots, `${base}-picture.png`), picture);
        writeFileSync(join(shots, `${base}-window.png`), window);
        assert.fail(`${name}: the picture differs from the window; both are in ${shots}`);
      }
      assert.deepEqual(page.pageErrors, [], name);
    } finally {
      await early.close();
      await context.close();
    }
  }
});

test('on a viewport smaller than the window, which only the script can fit, no picture',
    async () => {
      for (const [width, height, shown] of [[800, 600, true], [table.width, table.height, true],
        [360, 640, false], [table.width - 1, table.height, false],
        [table.width, table.height - 1, false]]) {
        const early = await withoutScript(outputs[0][1], {width, height});
        try {
          const display = await early.page.$eval('#early-window',
              (window) => getComputedStyle(window).display);
          assert.equal(display !== 'none', shown, `${width}x${height}: ${display}`);
        } finally {
          await early.close();
        }
      }
    });

test('the policy lets in the picture\'s style sheet and no other', async () => {
  for (const [name, url] of outputs) {
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, url);
      const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
          (meta) => meta.content);
      assert.match(policy, /; style-src 'sha256-[A-Za-z0-9+/=]+';/, name);
      const colour = await page.evaluate(async () => {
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
