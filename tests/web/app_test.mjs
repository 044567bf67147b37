// The served page as an app: what its manifest says, that the browser
// finds it installable, that it opens with no server after one visit, and
// that a new build reaches it whole, never mixed with the old one.

import assert from 'node:assert/strict';
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, layoutTable, openPage, serve} from './browser.mjs';

const table = layoutTable();
const shipped = process.env.MEMORY_TYPES_PAGE_DIR;
const changed = process.env.MEMORY_TYPES_CHANGED_PAGE_DIR;
const labelText = (page) => page.$eval('#Label1_0', (label) => label.textContent);

let browser;
const engines = {};
before(async () => {
  browser = await launch('chromium');
  engines.Chromium = browser;
  engines.Firefox = await launch('firefox');
});
after(async () => {
  await browser?.close();
  await engines.Firefox?.close();
});

// `names` of the build in `from` copied into `to`, as a server's folder is
// updated; all of them by default.
function copyBuild(from, to, names = readdirSync(from)) {
  mkdirSync(to, {recursive: true});
  for (const name of names) copyFileSync(join(from, name), join(to, name));
}

// Resolves once the registration for `scope` has an active worker that is
// done activating (the previous cache cleared) and no newer one installing
// or waiting.
async function settled(helper, scope) {
  await helper.waitForFunction(async (at) => {
    const registration = await navigator.serviceWorker.getRegistration(at);
    return registration?.active?.state === 'activated' && !registration.installing &&
        !registration.waiting;
  }, {timeout: 20000, polling: 20}, scope);
}

test('the manifest: named as the window, in Bulgarian, its colours, the three icons', async () => {
  const manifest = JSON.parse(readFileSync(join(shipped, 'manifest.webmanifest'), 'utf8'));
  const colour = '#' + table.background.map((c) => c.toString(16).padStart(2, '0')).join('');
  assert.deepEqual({...manifest, icons: undefined}, {
    name: table.caption, short_name: table.programName, lang: 'bg', dir: 'ltr',
    start_url: './', scope: './', display: 'standalone', background_color: colour,
    theme_color: colour, icons: undefined,
  });
  // Each icon is a PNG of the size that it claims.
  const icons = manifest.icons.map((icon) => {
    const png = Buffer.from(icon.src.replace(/^data:image\/png;base64,/, ''), 'base64');
    assert.equal(png.toString('latin1', 1, 4), 'PNG');
    return [icon.sizes, icon.purpose, `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`];
  });
  assert.deepEqual(icons, [['192x192', 'any', '192x192'], ['512x512', 'any', '512x512'],
    ['512x512', 'maskable', '512x512']]);
});

test('Chromium finds the served page installable', async () => {
  const server = await serve(shipped);
  // Not in a context of its own: an app does not install from a private window.
  const page = await openPage(browser, server.url);
  try {
    await settled(page, server.url);
    const session = await page.createCDPSession();
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(page.consoleLines, []);
    assert.deepEqual(page.pageErrors, []);
  } finally {
    await page.close();
    await server.close();
  }
});

for (const engine of ['Chromium', 'Firefox']) {
  test(`${engine}: after one visit the page opens and works with the server gone`, async () => {
    const browser = engines[engine];
    const server = await serve(shipped);
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, server.url);
      await settled(page, server.url);
      await server.close();
      // Nothing answers now: a new tab, as a pupil opens the app the next day.
      const offline = await openPage(context, server.url);
      for (const [index, share] of [[3, '45'], [1, '40']]) {
        await offline.click(`#Option1_${index}`);
        assert.equal(await offline.$eval('#Slider1_0', (slider) => slider.value), share);
      }
      // The timer runs: a slider set from outside is back within a tick.
      await offline.$eval('#Slider1_0', (slider) => { slider.value = '90'; });
      await offline.waitForFunction(() => document.getElementById('Slider1_0').value === '40',
          {timeout: 5000, polling: 5});
      assert.equal(await labelText(offline), table.byId.Label1_0.text);
      assert.deepEqual(offline.pageErrors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });

  test(`${engine}: a new build replaces the kept one whole, and only once all of it is there`,
      async () => {
    const browser = engines[engine];
    const folder = mkdtempSync(join(tmpdir(), 'memory-types-app-'));
    const appFolder = join(folder, 'app');
    copyBuild(shipped, appFolder);
    writeFileSync(join(folder, 'outside.html'), '<!doctype html><title>outside</title>');
    const server = await serve(folder);
    const scope = server.url + 'app/';
    const context = await browser.createBrowserContext();
    try {
      // A page of the same origin outside the app, to watch the app's worker
      // and caches without being one of the pages that it serves.
      const helper = await context.newPage();
      await helper.goto(server.url + 'outside.html', {waitUntil: 'load'});
      const cacheNames = () => helper.evaluate(() => caches.keys());
      // The outcome of an update check: the state that a new worker reaches.
      const update = () => helper.evaluate(async (at) => {
        const registration = await navigator.serviceWorker.getRegistration(at);
        if (registration.waiting) return 'installed';
        // Each wait has a generous limit, after which the state is what it is.
        const found = new Promise((resolve) => {
          registration.addEventListener('updatefound', () => resolve(registration.installing),
              {once: true});
          setTimeout(() => resolve(null), 30000);
        });
        await registration.update();
        const worker = await found;
        if (!worker) return 'no new worker';
        const until = Date.now() + 30000;
        while (worker.state === 'installing' && Date.now() < until) {
          await new Promise((resolve) => {
            worker.addEventListener('statechange', resolve, {once: true});
            setTimeout(resolve, 1000);
          });
        }
        return worker.state;
      }, scope);

      let page = await openPage(context, scope);
      await settled(helper, scope);
      const first = await cacheNames();
      assert.equal(first.length, 1);

      // The server halfway through the update: the new worker, the old
      // WebAssembly. The new worker does not install; the old one serves on.
      copyBuild(changed, appFolder, ['sw.js']);
      assert.equal(await update(), 'redundant');
      assert.deepEqual(await cacheNames(), first);
      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => document.activeElement?.id === 'Text1_0');
      assert.equal(await labelText(page), table.byId.Label1_0.text);

      // The whole new build. The visit that finds it still gets the old page,
      // all of it from the old cache, while the new one fills.
      copyBuild(changed, appFolder);
      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => document.activeElement?.id === 'Text1_0');
      assert.equal(await labelText(page), table.byId.Label1_0.text);
      assert.equal(await update(), 'installed');
      assert.deepEqual(page.pageErrors, []);

      // Once that page is closed, the next visit gets the new build, and the
      // old cache is gone.
      await page.close();
      await settled(helper, scope);
      page = await openPage(context, scope);
      assert.equal(await labelText(page), table.byId.Label1_0.text + ' (2)');
      const now = await cacheNames();
      assert.equal(now.length, 1);
      assert.notEqual(now[0], first[0]);
      assert.deepEqual(page.pageErrors, []);
    } finally {
      await context.close();
      await server.close();
      rmSync(folder, {recursive: true, force: true});
    }
  });
}
