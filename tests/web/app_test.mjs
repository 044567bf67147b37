// The served page as an app: what its manifest says, that the browser
// finds it installable, that it opens with no server after one visit, and
// that a new build reaches it whole, never mixed with the old one.

import assert from 'node:assert/strict';
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync}
  from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, layoutTable, openPage, serve, step, waitForTick, watchEarlyWindow}
  from './browser.mjs';

const table = layoutTable();
const shipped = process.env.MEMORY_TYPES_PAGE_DIR;
const changed = process.env.MEMORY_TYPES_CHANGED_PAGE_DIR;
const labelText = (page) => page.$eval('#Label1_0', (label) => label.textContent);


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

// The name of the cache that the worker of the build in `folder` fills.
function cacheOf(folder) {
  const worker = readFileSync(join(folder, 'sw.js'), 'utf8');
  return JSON.parse(/^const CACHE = ("[^"]*");$/m.exec(worker)[1]);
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

// Resolves once the registration for `scope` has settled (as above) with
// `wanted`'s cache the only one left.
async function onlyCache(helper, scope, wanted) {
  await step('the new build\'s cache alone', helper.waitForFunction(
      async (at, name) => {
        const registration = await navigator.serviceWorker.getRegistration(at);
        const names = await caches.keys();
        return registration?.active?.state === 'activated' && !registration.installing &&
            !registration.waiting && names.length === 1 && names[0] === name;
      }, {timeout: 0, polling: 20}, scope, wanted));
}

// The shipped build served from app/ of a folder of its own, and a browser
// context of `engine`'s with `helper` open: a page of the same origin
// outside the app, to watch the app's worker and caches without being one
// of the pages that it serves; it never asks for an update itself.
// body({context, helper, server, scope, appFolder}) runs there; the context,
// the server and the folder go afterwards.
async function withServedApp(engine, body) {
  const folder = mkdtempSync(join(tmpdir(), 'memory-types-app-'));
  const appFolder = join(folder, 'app');
  copyBuild(shipped, appFolder);
  writeFileSync(join(folder, 'outside.html'), '<!doctype html><title>outside</title>');
  const server = await serve(folder);
  const context = await step('a browser context', engines[engine].createBrowserContext());
  try {
    const helper = await step('the helper page', context.newPage());
    await step('the helper page loaded',
        helper.goto(server.url + 'outside.html', {waitUntil: 'load'}));
    await body({context, helper, server, scope: server.url + 'app/', appFolder});
  } finally {
    await step('the context closed', context.close());
    await server.close();
    rmSync(folder, {recursive: true, force: true});
  }
}

// `page` reloaded, up to its window (the text box has the focus).
async function reloaded(page, what) {
  await step(`${what}: the reload's load event`, page.reload({waitUntil: 'load'}));
  await step(`${what}: the window after the reload`, page.waitForFunction(
      () => document.activeElement?.id === 'Text1_0', {timeout: 0}));
}


// The window's own words without the web address that starts its caption.
const title = table.caption.slice(table.caption.indexOf(' ') + 1);
const description = table.byId.Label1_0.text;

test('the manifest: its own identity, named as the window in Bulgarian, its colours, the three icons',
    async () => {
  const manifest = JSON.parse(readFileSync(join(shipped, 'manifest.webmanifest'), 'utf8'));
  const colour = '#' + table.background.map((c) => c.toString(16).padStart(2, '0')).join('');
  assert.deepEqual({...manifest, short_name: undefined, icons: undefined}, {
    id: table.programName, name: title, description, lang: 'bg', dir: 'ltr',
    start_url: './', scope: './', display: 'standalone', background_color: colour,
    theme_color: colour, short_name: undefined, icons: undefined,
  });
  // The short name, which a launcher shows under the icon: a word of the
  // title, in Cyrillic, short enough to be shown whole (12 characters).
  assert.ok(title.split(/[\s,-]+/).includes(manifest.short_name), manifest.short_name);
  assert.match(manifest.short_name, /^[\u0400-\u04ff]{1,12}$/u);
  // Each icon is a PNG of the size that it claims, a file beside the
  // manifest (which a server's policy of the page's origin lets in).
  const icons = manifest.icons.map((icon) => {
    assert.match(icon.src, /^[a-z0-9-]+\.png$/);
    const png = readFileSync(join(shipped, icon.src));
    assert.equal(png.toString('latin1', 1, 4), 'PNG');
    return [icon.sizes, icon.purpose, `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`];
  });
  assert.deepEqual(icons, [['192x192', 'any', '192x192'], ['512x512', 'any', '512x512'],
    ['512x512', 'maskable', '512x512']]);
});

test('both pages describe themselves in the window\'s words, as the manifest does', () => {
  for (const file of [join(shipped, 'index.html'), process.env.MEMORY_TYPES_SINGLE_FILE]) {
    const html = readFileSync(file, 'utf8');
    const found = [...html.matchAll(/<meta name="description" content="([^"]*)">/g)];
    assert.deepEqual(found.map((match) => match[1]), [description], file);
  }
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
    // The app is known by its manifest's id, whatever its start address.
    const {appId} = await step('the app id', session.send('Page.getAppId'));
    assert.equal(appId, server.url + table.programName);
    assert.deepEqual(page.consoleLines, []);
    assert.deepEqual(page.pageErrors, []);
  } finally {
    await step('the page closed', page.close());
    await server.close();
  }
});

// A click on option `index` shows `share`, a slider set from outside is back
// within a tick, the label is `label` (the shipped one's by default), and
// nothing went wrong.
async function worksWithItsTimer(page, index, share, label = table.byId.Label1_0.text) {
  await step(`a click on option ${index}`, page.click(`#Option1_${index}`));
  assert.equal(await step('the slider read', page.$eval('#Slider1_0', (slider) => slider.value)),
      share);
  await step('the slider set', page.$eval('#Slider1_0', (slider) => { slider.value = '90'; }));
  await step(`the slider back at ${share} within a tick`, waitForTick(page,
      (wanted) => document.getElementById('Slider1_0').value === wanted, share));
  assert.equal(await step('the label read', labelText(page)), label);
  assert.deepEqual(page.pageErrors, []);
}

// The build that `page` shows: its markup's label and its program's.
async function shown(page) {
  return step('the label of the page and of its program', page.evaluate(() => ({
    early: window.memoryTypesEarlyLabel ?? null,
    label: document.getElementById('Label1_0').textContent,
  })));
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
      // The new tab from an address with a query, as a launcher or a link
      // may add one: still the page.
      await worksWithItsTimer(await step('a new tab opened with the server gone',
          openPage(context, server.url + '?from=launcher')), 3, '45');
    } finally {
      await step('the context closed', context.close());
      await server.close();
    }
  });

  test(`${engine}: a new build, once all of it is there, shows at the first reload of one ` +
      'of two open tabs, a half-updated server is refused, and the new build alone is kept, ' +
      'offline too', () => withServedApp(engine, async ({context, helper, server, scope,
    appFolder}) => {
    const cacheNames = () => step('the cache names', helper.evaluate(() => caches.keys()));

    const tabs = [await step('the first tab opened', openPage(context, scope))];
    await settled(helper, scope);
    tabs.push(await step('the second tab opened', openPage(context, scope)));
    for (const tab of tabs) await step('the early window watched', watchEarlyWindow(tab));
    const first = await cacheNames();
    assert.deepEqual(first, [cacheOf(shipped)]);
    const oldLabel = table.byId.Label1_0.text;
    const newLabel = oldLabel + ' (2)';

    // The server halfway through the update: the new worker, the old
    // WebAssembly. One reload shows the old build, which works; the new
    // worker never installs.
    // (Each tab is used while it is the one in front, where its timer runs
    // at its pace.)
    copyBuild(changed, appFolder, ['sw.js']);
    await step('the first tab in front', tabs[0].bringToFront());
    await reloaded(tabs[0], 'halfway through the update');
    assert.deepEqual(await shown(tabs[0]), {early: oldLabel, label: oldLabel});
    await worksWithItsTimer(tabs[0], 1, '40');
    await settled(helper, scope);
    assert.deepEqual(await cacheNames(), first);

    // The whole new build: the first reload of one tab shows it, its page
    // and its program, while the other tab stays open on the old one.
    copyBuild(changed, appFolder);
    await reloaded(tabs[0], 'the first reload with the new build served');
    assert.deepEqual(await shown(tabs[0]), {early: newLabel, label: newLabel});
    await worksWithItsTimer(tabs[0], 2, '5', newLabel);
    assert.equal(await step('the old tab\'s label read', labelText(tabs[1])), oldLabel);
    await onlyCache(helper, scope, cacheOf(changed));
    // The old tab's WebAssembly, now in no cache, asked for again: the
    // server has only the new build's, which never comes in its place.
    const oldWasm = await step('the old tab\'s WebAssembly address', tabs[1].evaluate(
        () => performance.getEntriesByType('resource').map((entry) => entry.name)
            .find((name) => new URL(name).pathname.endsWith('.wasm'))));
    assert.equal(await step('the old build\'s WebAssembly asked for again', tabs[1].evaluate(
        (address) => fetch(address).then((response) => `answered ${response.status}`,
            (error) => error.name), oldWasm)), 'TypeError');

    // With the server gone, the other tab's reload shows the new build
    // from its cache, and that cache is still the only one.
    await server.close();
    await step('the other tab in front', tabs[1].bringToFront());
    await reloaded(tabs[1], 'the other tab with the server gone');
    // Firefox reports the refusal above as an error of the old page, at a
    // time of its own; that page is gone now, and all it reported is in.
    // The refusal is the one error expected.
    tabs[1].pageErrors = tabs[1].pageErrors.filter((error) => !error.includes(oldWasm));
    assert.deepEqual(await shown(tabs[1]), {early: newLabel, label: newLabel});
    await worksWithItsTimer(tabs[1], 3, '45', newLabel);
    assert.deepEqual(await cacheNames(), [cacheOf(changed)]);
    for (const tab of tabs) assert.deepEqual(tab.pageErrors, []);
  }));

  test(`${engine}: a tab shown again finds a new build for its next load, and runs on as it is`,
      () => withServedApp(engine, async ({context, helper, scope, appFolder}) => {
    const tab = await step('the tab opened', openPage(context, scope));
    await settled(helper, scope);
    copyBuild(changed, appFolder);
    // The tab hidden behind another, then shown again, as a pupil comes
    // back to a Chromebook: no reload, and no one else asks for an update.
    await step('the tab\'s visibility watched', tab.evaluate(() => {
      window.memoryTypesVisibility = [];
      document.addEventListener('visibilitychange',
          () => window.memoryTypesVisibility.push(document.visibilityState));
    }));
    await step('the other page in front', helper.bringToFront());
    await step('the tab hidden', tab.waitForFunction(
        () => window.memoryTypesVisibility.includes('hidden'), {timeout: 0, polling: 20}));
    await step('the tab in front again', tab.bringToFront());
    await step('the tab shown', tab.waitForFunction(
        () => window.memoryTypesVisibility.at(-1) === 'visible', {timeout: 0, polling: 20}));
    await onlyCache(helper, scope, cacheOf(changed));
    await worksWithItsTimer(tab, 1, '40');
  }));
}
