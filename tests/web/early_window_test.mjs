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

import {differingPoints, engine, launch, notTested, openPage, reference, serve}
  from './browser.mjs';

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
    // The line that says, after a while, that the window is still starting
    // is the page's, not the window's.
    await early.page.evaluate(() => document.getElementById('early-note')?.remove());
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

// What the page itself says around the window, as its build wrote it in.
const texts = JSON.parse(readFileSync(new URL('../../tools/page/page_texts.json', import.meta.url),
    'utf8'));
const {shares} = reference;

test('a choice made on the picture, by pointer or keys, is the window\'s once it comes, over a ' +
    'slow link', async (t) => {
  if (engine.name === 'webkit') {
    notTested(t, 'the picture over a slow link', 'the WebKit adapter\'s navigation waits for the ' +
        'whole page, program and all');
    return;
  }
  // 300 ms to each answer and 50 KB/s: the picture stands for seconds.
  const slow = await serve(shipped, {latencyMs: 300, bytesPerSecond: 50000});
  try {
    for (const [how, act, index] of [
      ['a click on the third option', async (page) => {
        const [x, y] = await page.evaluate(() => {
          const {left, top, width, height} = document.querySelectorAll(
              '#early-window input[type=radio]')[2].getBoundingClientRect();
          return [left + width / 2, top + height / 2];
        });
        await page.mouse.click(x, y);
      }, 2],
      ['Tab and the down arrow', async (page) => {
        await page.keyboard.press('Tab');
        await page.keyboard.press('ArrowDown');
      }, 1],
    ]) {
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        await page.setViewport({width: 800, height: 600});
        await page.goto(slow.url, {waitUntil: 'domcontentloaded'});
        // The picture painted with its style sheet, and no program yet.
        await page.waitForFunction(() => document.getElementById('early-window') &&
            document.querySelector('link[rel=stylesheet]')?.sheet, {timeout: 20000});
        await act(page);
        const before = await page.evaluate(() => ({
          program: document.getElementById('MainForm') !== null,
          checked: [...document.querySelectorAll('#early-window input[type=radio]')]
              .findIndex((radio) => radio.checked),
        }));
        if (before.program) {
          notTested(t, how, 'the program ran before the pupil\'s choice on the picture');
          continue;
        }
        assert.equal(before.checked, index, `${how}: the picture took it`);
        await page.waitForFunction(() => document.getElementById('MainForm') &&
            document.activeElement?.id?.startsWith('Option1_'), {timeout: 20000});
        const after = await page.evaluate(() => ({
          checked: [...document.querySelectorAll('#MainForm input[type=radio]')]
              .findIndex((radio) => radio.checked),
          focused: document.activeElement.id,
          slider: document.getElementById('Slider1_0').value,
        }));
        assert.deepEqual(after, {checked: index, focused: `Option1_${index}`,
          slider: String(shares[index])}, how);
      } finally {
        await context.close();
      }
    }
  } finally {
    await slow.close();
  }
});

test('a page that cannot start says why in the window\'s place, after asking once more', async () => {
  // The served page without the app, whose worker would ask for the files
  // of its own: every ask the server hears is the page's.
  const withoutApp = process.env.MEMORY_TYPES_TEST_PAGE_DIR;
  const changed = process.env.MEMORY_TYPES_CHANGED_PAGE_DIR;
  // What asking once more looks like: the WebAssembly asked for a second
  // time (past the browser's cache), the program under an address of its
  // own (which the browser's preload of the first does not answer).
  const twice = (path) => (server) =>
    server.requests.filter((asked) => asked === path).length === 2;
  const again = (server) => server.addresses.some((address) => /^\/index\.js\?v=[0-9a-f]+&again$/
      .test(address));
  for (const [name, spoil, askedAgain] of [
    ['no WebAssembly on the server', (to) => rmSync(join(to, 'index.wasm')), twice('/index.wasm')],
    ['half of the WebAssembly', (to) => writeFileSync(join(to, 'index.wasm'),
        readFileSync(join(to, 'index.wasm')).subarray(0, 16000)), twice('/index.wasm')],
    ['another build\'s program', (to) => copyFileSync(join(changed, 'index.js'),
        join(to, 'index.js')), again],
  ]) {
    const to = mkdtempSync(join(folder, 'spoilt-'));
    for (const file of readdirSync(withoutApp)) copyFileSync(join(withoutApp, file), join(to, file));
    spoil(to);
    const server = await serve(to);
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.goto(server.url, {waitUntil: 'load'});
      await page.waitForFunction(() => document.getElementById('start-failure'), {timeout: 20000});
      const shown = await page.evaluate(() => ({
        role: document.getElementById('start-failure').getAttribute('role'),
        text: document.querySelector('#start-failure p').textContent,
        early: document.getElementById('early-window') !== null,
        window: document.getElementById('MainForm') !== null,
      }));
      assert.deepEqual(shown, {role: 'alert', text: texts.cannotStart.files, early: false,
        window: false}, name);
      assert.ok(askedAgain(server), `${name}: asked for once more (${server.addresses})`);
    } finally {
      await context.close();
      await server.close();
    }
  }
});

test('on plain http under a name of the school\'s network the page runs and says that it does ' +
    'not work offline', async (t) => {
  if (engine.name !== 'chromium') {
    notTested(t, 'a name of the school\'s network', 'only Chromium takes a name for this ' +
        'machine at its start here');
    return;
  }
  const named = await launch('chromium', {hostAlias: 'school.lan'});
  try {
    const port = new URL(servers[0].url).port;
    const page = await openPage(named, `http://school.lan:${port}/`);
    const facts = await page.evaluate(() => {
      const note = document.getElementById('insecure-note');
      return {secure: isSecureContext, worker: 'serviceWorker' in navigator,
        note: note && !note.hidden ? note.textContent : null};
    });
    assert.deepEqual(facts, {secure: false, worker: false, note: texts.insecure});
    await page.click('#Option1_3');
    assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), String(shares[3]));
  } finally {
    await named.close();
  }
});

test('a picture whose program never comes says, after a while, that it is still loading',
    async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(servers[1].url, {waitUntil: 'load'});
    const seen = () => page.evaluate(() => {
      const note = document.getElementById('early-note');
      return note && {shown: getComputedStyle(note).visibility === 'visible',
        role: note.getAttribute('role'), text: note.textContent};
    });
    assert.deepEqual(await seen(), {shown: false, role: 'status', text: texts.starting});
    await page.waitForFunction(() => getComputedStyle(document.getElementById('early-note'))
        .visibility === 'visible', {timeout: 20000});
  } finally {
    await context.close();
  }
});

test('a first visit that loses the network before the program has come says so', async (t) => {
  if (engine.name !== 'chromium') {
    notTested(t, 'the network lost', engine.lacks.offline ?? 'only Chromium\'s driver takes ' +
        'a page off the network here');
    return;
  }
  const slow = await serve(shipped, {latencyMs: 300, bytesPerSecond: 50000});
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(slow.url, {waitUntil: 'domcontentloaded'});
    await page.setOfflineMode(true);
    await page.waitForFunction(() => document.getElementById('start-failure') ||
        document.getElementById('MainForm'), {timeout: 20000});
    const text = await page.evaluate(() =>
      document.querySelector('#start-failure p')?.textContent ?? null);
    if (text === null) {
      notTested(t, 'the network lost', 'the program came before the network went');
      return;
    }
    assert.equal(text, texts.cannotStart.network);
  } finally {
    await context.close();
    await slow.close();
  }
});
