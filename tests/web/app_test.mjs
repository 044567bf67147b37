// The served page as an app: what its manifest says, that the browser
// finds it installable, that it opens with no server after one visit, and
// that a new build reaches it whole, never mixed with the old one.

import assert from 'node:assert/strict';
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, layoutTable, openPage, serve, waitForTick} from './browser.mjs';

const table = layoutTable();
const shipped = process.env.MEMORY_TYPES_PAGE_DIR;
const changed = process.env.MEMORY_TYPES_CHANGED_PAGE_DIR;
const labelText = (page) => page.$eval('#Label1_0', (label) => label.textContent);

// Each wait on a browser has a limit of its own, well within the suite's,
// and says what it waited for: a step that never ends fails the test it is
// in, by name, rather than the whole suite running out of time unexplained.
const limit = 20000;
async function step(what, promise, ms = limit) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

let browser;
const engines = {};
before(async () => {
  browser = await step('Chromium started', launch('chromium'));
  engines.Chromium = browser;
  engines.Firefox = await step('Firefox started', launch('firefox'));
});
after(async () => {
  // A browser that does not close in time is ended, so that the suite ends.
  for (const [name, engine] of Object.entries(engines)) {
    await step(`${name} closed`, engine.close()).catch((error) => {
      engine.process()?.kill('SIGKILL');
      throw error;
    });
  }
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
  await step(`the service worker of ${scope} activated, none newer`,
      helper.waitForFunction(async (at) => {
        const registration = await navigator.serviceWorker.getRegistration(at);
        return registration?.active?.state === 'activated' && !registration.installing &&
            !registration.waiting;
      }, {timeout: 0, polling: 20}, scope));
}

// `page` reloaded, up to its window (the text box has the focus).
async function reloaded(page, what) {
  await step(`${what}: the reload's load event`, page.reload({waitUntil: 'load'}));
  await step(`${what}: the window after the reload`, page.waitForFunction(
      () => document.activeElement?.id === 'Text1_0', {timeout: 0}));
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
  const page = await step('the page opened', openPage(browser, server.url));
  try {
    await settled(page, server.url);
    const session = await step('a CDP session', page.createCDPSession());
    const {installabilityErrors} = await step('the installability errors',
        session.send('Page.getInstallabilityErrors'));
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(page.consoleLines, []);
    assert.deepEqual(page.pageErrors, []);
  } finally {
    await step('the page closed', page.close());
    await server.close();
  }
});

// A click on option `index` shows `share`, a slider set from outside is back
// within a tick, the label is the shipped one, and nothing went wrong.
async function worksWithItsTimer(page, index, share) {
  await step(`a click on option ${index}`, page.click(`#Option1_${index}`));
  assert.equal(await step('the slider read', page.$eval('#Slider1_0', (slider) => slider.value)),
      share);
  await step('the slider set', page.$eval('#Slider1_0', (slider) => { slider.value = '90'; }));
  await step(`the slider back at ${share} within a tick`, waitForTick(page,
      (wanted) => document.getElementById('Slider1_0').value === wanted, share));
  assert.equal(await step('the label read', labelText(page)), table.byId.Label1_0.text);
  assert.deepEqual(page.pageErrors, []);
}

for (const engine of ['Chromium', 'Firefox']) {
  test(`${engine}: after one visit the page opens and works with the server gone`, async () => {
    const browser = engines[engine];
    const server = await serve(shipped);
    const context = await step('a browser context', browser.createBrowserContext());
    try {
      const page = await step('the page opened', openPage(context, server.url));
      await settled(page, server.url);
      await server.close();
      // Nothing answers now. The open page reloaded, then a new tab, as a
      // pupil opens the app the next day: both work. (Each is used while it
      // is the tab in front.)
      await reloaded(page, 'with the server gone');
      await worksWithItsTimer(page, 1, '40');
      await worksWithItsTimer(await step('a new tab opened with the server gone',
          openPage(context, server.url)), 3, '45');
    } finally {
      await step('the context closed', context.close());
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
    const context = await step('a browser context', browser.createBrowserContext());
    try {
      // A page of the same origin outside the app, to watch the app's worker
      // and caches without being one of the pages that it serves.
      const helper = await step('the helper page', context.newPage());
      await step('the helper page loaded',
          helper.goto(server.url + 'outside.html', {waitUntil: 'load'}));
      const cacheNames = () => step('the cache names', helper.evaluate(() => caches.keys()));
      // The outcome of an update check: the state that a new worker reaches.
      const update = () => step('an update check', helper.evaluate(async (at, wait) => {
        const registration = await navigator.serviceWorker.getRegistration(at);
        if (registration.waiting) return 'installed';
        // Each wait has a generous limit, after which the state is what it is.
        const found = new Promise((resolve) => {
          registration.addEventListener('updatefound', () => resolve(registration.installing),
              {once: true});
          setTimeout(() => resolve(null), wait);
        });
        await registration.update();
        const worker = await found;
        if (!worker) return 'no new worker';
        const until = Date.now() + wait;
        while (worker.state === 'installing' && Date.now() < until) {
          await new Promise((resolve) => {
            worker.addEventListener('statechange', resolve, {once: true});
            setTimeout(resolve, 1000);
          });
        }
        return worker.state;
      }, scope, limit), 2.5 * limit);

      let page = await step('the app opened', openPage(context, scope));
      await settled(helper, scope);
      const first = await cacheNames();
      assert.equal(first.length, 1);

      // The server halfway through the update: the new worker, the old
      // WebAssembly. The new worker does not install; the old one serves on.
      copyBuild(changed, appFolder, ['sw.js']);
      assert.equal(await update(), 'redundant');
      assert.deepEqual(await cacheNames(), first);
      await reloaded(page, 'halfway through the update');
      assert.equal(await step('the label read', labelText(page)), table.byId.Label1_0.text);

      // The whole new build. The visit that finds it still gets the old page,
      // all of it from the old cache, while the new one fills.
      copyBuild(changed, appFolder);
      await reloaded(page, 'with the whole new build served');
      assert.equal(await step('the label read', labelText(page)), table.byId.Label1_0.text);
      assert.equal(await update(), 'installed');
      assert.deepEqual(page.pageErrors, []);

      // Once that page is closed, the next visit gets the new build, and the
      // old cache is gone.
      await step('the old page closed', page.close());
      await settled(helper, scope);
      page = await step('the new build opened', openPage(context, scope));
      assert.equal(await step('the label read', labelText(page)),
          table.byId.Label1_0.text + ' (2)');
      const now = await cacheNames();
      assert.equal(now.length, 1);
      assert.notEqual(now[0], first[0]);
      assert.deepEqual(page.pageErrors, []);
    } finally {
      await step('the context closed', context.close());
      await server.close();
      rmSync(folder, {recursive: true, force: true});
    }
  });
}
