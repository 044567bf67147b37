// The served page as a user meets it: where each control stands, its
// colours and texts, what the mouse does, and what the page asks of the
// network and of the browser's storage.

import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {decodePng, engine, heard, layoutTable, openPage, pixelsAt, places, reference, resize, serve,
  servedPage, sliderTarget, tickPeriod, tickTolerance, waitForTick} from './browser.mjs';
import {notTested} from './skip.mjs';

const table = layoutTable();
let browser;
let server;
let page;
servedPage(process.env.MEMORY_TYPES_PAGE_DIR, (opened) => ({browser, server, page} = opened));

// The reference's controls, placed in the window: one inside a container
// stands at the container's place plus its own.
const shown = reference.controls.filter((control) => control.visible).map((control) => {
  const container = reference.controls.find((other) => other.id === control.container);
  const [left, top, width, height] = control.rect;
  return {...control,
    rect: container ? [container.rect[0] + left, container.rect[1] + top, width, height]
                    : control.rect};
});

test('every control stands where the reference puts it, the window at its size and centred',
    async () => {
      const {window, controls} = await places(page, shown.map((control) => control.id));
      const {width, height} = reference.client;
      assert.deepEqual(window.slice(2), [width, height]);
      const viewport = page.viewport();
      assert.deepEqual(window.slice(0, 2),
          [(viewport.width - width) / 2, (viewport.height - height) / 2]);
      for (const control of shown) {
        assert.deepEqual(controls[control.id], control.rect, control.id);
      }
    });

test('the caption is the title, the icon the program\'s, the font the window\'s', async () => {
  const facts = await page.evaluate(() => ({
    title: document.title,
    icon: document.querySelector('link[rel=icon]')?.href ?? '',
    font: getComputedStyle(document.getElementById('MainForm')).font,
    // Every element that shows a text.
    fonts: ['#Text1_0', '#Label1_0', '#Frame1 > legend', '#Option1_0 + span'].map(
        (selector) => getComputedStyle(document.querySelector(selector)).fontFamily),
  }));
  assert.equal(facts.title, table.caption);
  assert.equal(facts.icon, 'data:image/png;base64,' +
      readFileSync(process.env.MEMORY_TYPES_ICON_PNG).toString('base64'));
  assert.ok(facts.font.startsWith(`${table.fontPoints * 4 / 3}px "${table.fontFace}", serif`),
      facts.font);
  for (const family of facts.fonts) assert.equal(family, `"${table.fontFace}", serif`);
});

test('the colours of the window and the controls, on a screenshot', async () => {
  const {window} = await places(page, []);
  const at = (x, y) => [Math.round(window[0] + x), Math.round(window[1] + y)];
  const frame = shown.find((control) => control.id === 'Frame1');
  const {height, background} = reference.client;
  // Points clear of every caption and border: inside a corner of each control.
  const samples = [
    ['window', at(2, height - 3), background],
    ['window between label and frame', at(4, 35), background],
    ['Frame1', at(frame.rect[0] + 8, frame.rect[1] + frame.rect[3] / 2), frame.background],
  ];
  for (const control of shown.filter((c) => c.background && c !== frame)) {
    const [left, top, width] = control.rect;
    samples.push([control.id, at(left + width - 3, top + 3), control.background]);
  }
  const colours = await pixelsAt(page, samples.map((sample) => sample[1]));
  samples.forEach(([what, , expected], i) => assert.deepEqual(colours[i], expected, what));

  // The README's picture is Chromium's.
  const shots = process.env.MEMORY_TYPES_SHOTS;
  if (shots && engine.name === 'chromium') {
    mkdirSync(shots, {recursive: true});
    await page.screenshot({path: join(shots, 'web-page.png'),
      clip: {x: window[0], y: window[1], width: window[2], height: window[3]}});
  }
});

// A text box's text as the reference has it: each line ends in a line break.
const boxText = (id) => reference.textLines[id].map((line) => line + '\n').join('');

test('the texts: captions, the ten lines of the text box, the hidden box hidden', async () => {
  const texts = await page.evaluate((wanted) => {
    const text = (id) => {
      const element = document.getElementById(id);
      if (element.type === 'radio') return element.closest('label').textContent;
      if (element.tagName === 'FIELDSET') return element.querySelector('legend').textContent;
      return element.tagName === 'TEXTAREA' ? element.value : element.textContent;
    };
    const hidden = document.getElementById('Text1_1');
    return {
      captions: Object.fromEntries(wanted.map((id) => [id, text(id)])),
      box: text('Text1_0'),
      readOnly: document.getElementById('Text1_0').readOnly,
      hiddenShown: hidden.checkVisibility(),
      hiddenText: hidden.value,
      hiddenFocusable: (hidden.focus(), document.activeElement === hidden),
    };
  }, Object.keys(reference.captions));
  assert.deepEqual(texts.captions, reference.captions);
  assert.equal(reference.textLines.Text1_0.length, 10);
  assert.equal(texts.box, boxText('Text1_0'));
  assert.ok(texts.readOnly);
  assert.equal(texts.hiddenShown, false);
  assert.equal(texts.hiddenFocusable, false);
  assert.equal(texts.hiddenText, boxText('Text1_1'));
});

test('the text box: typing changes nothing; it scrolls down, and wraps with no scroll bar across',
    async () => {
      await page.focus('#Text1_0');
      await page.keyboard.type('xyz');
      await page.keyboard.press('Backspace');
      assert.equal(await page.$eval('#Text1_0', (box) => box.value), boxText('Text1_0'));
      // WebKit's read-only box has no caret to move: End scrolls it, as a page.
      if (engine.name !== 'webkit') await page.keyboard.down('Control');
      await page.keyboard.press('End');
      if (engine.name !== 'webkit') await page.keyboard.up('Control');
      // The browser may scroll smoothly: wait for the end of it.
      await page.waitForFunction(() => {
        const element = document.getElementById('Text1_0');
        return element.scrollTop >= element.scrollHeight - element.clientHeight - 1;
      }, {timeout: 2000}).catch(() => {});
      const box = await page.$eval('#Text1_0', (element) => ({
        scrolled: element.scrollTop,
        bottom: element.scrollHeight - element.clientHeight,
        across: element.scrollWidth - element.clientWidth,
        verticalBar: getComputedStyle(element).overflowY,
      }));
      assert.ok(box.bottom > 0 && Math.abs(box.scrolled - box.bottom) <= 1, JSON.stringify(box));
      assert.equal(box.across, 0);
      // Always a vertical scroll bar; whether it takes room of its own or
      // is laid over the text is the browser's way of drawing scroll bars.
      assert.equal(box.verticalBar, 'scroll', 'a vertical scroll bar');
      await page.$eval('#Text1_0', (element) => {
        element.scrollTop = 0;
        element.setSelectionRange(0, 0);
      });
    });

test('clicking the options puts their shares on the slider', async () => {
  assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), '10');
  assert.ok(await page.$eval('#Option1_0', (option) => option.checked));
  for (const [index, share] of [[1, '40'], [2, '5'], [3, '45'], [0, '10'], [2, '5']]) {
    await page.click(`#Option1_${index}`);
    const state = await page.evaluate(() => ({
      value: document.getElementById('Slider1_0').value,
      checked: [0, 1, 2, 3].filter((i) => document.getElementById(`Option1_${i}`).checked),
    }));
    assert.deepEqual(state, {value: share, checked: [index]}, `Option1_${index}`);
  }
  // A click on the caption selects as well.
  await page.click('#Option1_1 + span');
  assert.equal(await page.$eval('#Slider1_0', (slider) => slider.value), '40');
});

test('the slider moved with the mouse, or to any of the reference moves, goes back within a tick',
    async () => {
      await page.click('#Option1_0');
      const share = reference.shares[0];
      await page.evaluate(() => {
        window.movedTo = [];
        document.getElementById('Slider1_0').addEventListener('input',
            (event) => window.movedTo.push(event.target.value));
      });
      const [left, top, width, height] = await page.$eval('#Slider1_0', (slider) => {
        const rect = slider.getBoundingClientRect();
        return [rect.left, rect.top, rect.width, rect.height];
      });
      await page.mouse.click(left + width * 0.8, top + height / 2);
      const moved = await page.evaluate(() => window.movedTo.slice());
      assert.ok(moved.length > 0 && Number(moved[0]) > 60, `moved to ${moved}`);
      await waitForTick(page, (value) => document.getElementById('Slider1_0').value === value,
          String(share));

      for (const move of reference.sliderMoves) {
        const target = String(sliderTarget(move, share));
        // Moved and read in one task of the page, which no tick can come between.
        const moved = await page.$eval('#Slider1_0', (slider, value) => {
          slider.value = value;
          slider.dispatchEvent(new Event('input', {bubbles: true}));
          return slider.value;
        }, target);
        assert.equal(moved, target, move.what);
        await waitForTick(page, (value) => document.getElementById('Slider1_0').value === value,
            String(share));
      }
    });

test('the timer puts the share back on the slider every tick, by the reference\'s period',
    async (t) => {
      await page.click('#Option1_2');
      const period = await tickPeriod(page, reference.shares[2]);
      t.diagnostic(`a tick every ${period.toFixed(1)} ms`);
      assert.ok(Math.abs(period - reference.tickMs) <= tickTolerance,
          `a tick every ${period.toFixed(1)} ms, not ${reference.tickMs}`);
    });

test('nothing beyond its own files, each once, no cookie, no storage but its own files\' cache, ' +
    'a policy for scripts', async (t) => {
  const own = ['/', '/index.html', '/index.js', '/index.wasm', '/manifest.webmanifest', '/sw.js'];
  if (engine.lacks.requests) t.diagnostic(engine.lacks.requests);
  for (const url of page.requests.filter((url) => !url.startsWith('data:'))) {
    assert.ok(url.startsWith(server.url), url);
    assert.ok(own.includes(new URL(url).pathname), url);
  }
  // What reached the server, whatever the driver tells: no icon asked for
  // by the browser, say. The page's own fetches, each once (the worker's
  // are not the page's).
  await page.evaluate(() => navigator.serviceWorker.ready);
  for (const path of server.requests) assert.ok(own.includes(path), path);
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => new URL(entry.name).pathname));
  for (const path of fetched) assert.ok(own.includes(path), path);
  assert.deepEqual(fetched.filter((path) => path === '/index.wasm'), ['/index.wasm'],
      'the WebAssembly fetched once');
  const stored = await page.evaluate(async () => ({
    cookie: document.cookie,
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).length,
    // What each cache holds, by path.
    caches: await Promise.all((await caches.keys()).map(async (name) => [name,
      (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname)
          .sort()])),
    policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
  }));
  assert.deepEqual({...stored, caches: undefined, policy: undefined},
      {cookie: '', local: 0, session: 0, databases: 0, caches: undefined, policy: undefined});
  // The service worker's one cache, of the page's own files.
  assert.equal(stored.caches.length, 1);
  assert.match(stored.caches[0][0], new RegExp(`^${table.programName}-[0-9a-f]{16}$`));
  assert.deepEqual(stored.caches[0][1],
      ['/index.html', '/index.js', '/index.wasm', '/manifest.webmanifest']);
  const directives = Object.fromEntries(stored.policy.split(';').map((part) => {
    const [name, ...values] = part.trim().split(/\s+/);
    return [name, values];
  }));
  assert.deepEqual(directives['default-src'], ["'none'"]);
  assert.deepEqual(directives['script-src'], ["'self'", "'wasm-unsafe-eval'"]);
  // The app's manifest and worker from the page's own origin, nothing else.
  assert.deepEqual(directives['manifest-src'], ["'self'"]);
  assert.deepEqual(directives['worker-src'], ["'self'"]);
  assert.deepEqual(directives['img-src'], ['data:']);
  if (engine.lacks.console) t.diagnostic(engine.lacks.console);
  assert.deepEqual((await heard(page)).errors, []);

  // The policy holds: an inline script of someone else's does not run.
  const ran = await page.evaluate(async () => {
    const script = document.createElement('script');
    script.textContent = 'window.injected = true;';
    document.body.appendChild(script);
    // An allowed inline script runs as it is inserted; a script that must
    // not run has nothing to wait for, so a short pause for a late one.
    await new Promise((resolve) => setTimeout(resolve, 50));
    return window.injected === true;
  });
  assert.equal(ran, false);
});

test('on a phone the whole window shrinks to fit; at the window\'s size it does not', async (t) => {
  for (const [width, height] of [[360, 640], [320, 240], [461, 345], [1280, 800]]) {
    try {
      await resize(page, {width, height});
    } catch (error) {
      if (error.message !== engine.lacks.narrowViewport) throw error;
      notTested(t, `the window on a viewport of ${width}x${height}`, error.message);
      continue;
    }
    const {window, controls} = await places(page, ['Text1_0', 'Label1_0']);
    const scale = Math.min(1, width / table.width, height / table.height);
    assert.ok(Math.abs(window[2] - table.width * scale) < 0.5, `${width}x${height}: ${window}`);
    assert.ok(Math.abs(window[3] - table.height * scale) < 0.5, `${width}x${height}: ${window}`);
    assert.ok(window[0] >= -0.5 && window[1] >= -0.5, `${width}x${height}: ${window}`);
    assert.ok(window[0] + window[2] <= width + 0.5 && window[1] + window[3] <= height + 0.5);
    const box = table.byId.Text1_0.rect;
    assert.ok(Math.abs(controls.Text1_0[2] - box[2] * scale) < 0.5, `${width}x${height}`);
  }
  // Zoomed in, or on a screen of more pixels to the point, the window keeps
  // its size in the page's pixels and is drawn at the screen's own: no
  // shrinking picture of it.
  if (engine.lacks.deviceScale) {
    notTested(t, 'the window on a screen of two pixels to the point', engine.lacks.deviceScale);
    await page.setViewport({width: 800, height: 600});
    return;
  }
  await resize(page, {width: 1000, height: 800, deviceScaleFactor: 2});
  const {window} = await places(page, []);
  assert.deepEqual(window.slice(2), [table.width, table.height]);
  assert.equal(await page.$eval('#MainForm', (element) => element.style.transform), '');
  const shot = await page.screenshot({encoding: 'binary'});
  assert.equal(shot.readUInt32BE(16), 2000, 'the screenshot has two pixels to each of the page');
  await page.setViewport({width: 800, height: 600});
});

// Where the window's background colour is on a screenshot, as
// [left, top, right, bottom] in the screenshot's pixels.
async function windowOnScreen() {
  const image = decodePng(await page.screenshot({encoding: 'binary'}));
  const wanted = table.background.join();
  const box = [Infinity, Infinity, -Infinity, -Infinity];
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      if (image.at(x, y).join() !== wanted) continue;
      box[0] = Math.min(box[0], x);
      box[1] = Math.min(box[1], y);
      box[2] = Math.max(box[2], x + 1);
      box[3] = Math.max(box[3], y + 1);
    }
  }
  return box;
}

test('a CSS zoom on the document enlarges the window, all of it in view', async () => {
  await page.setViewport({width: 800, height: 600});
  const {width, height} = page.viewport();
  for (const zoom of [2, 1.5]) {
    // As large as the zoom makes it, or as large as the viewport holds.
    const scale = Math.min(zoom, width / table.width, height / table.height);
    const expected = [(width - table.width * scale) / 2, (height - table.height * scale) / 2,
      (width + table.width * scale) / 2, (height + table.height * scale) / 2];
    await page.evaluate((value) => { document.documentElement.style.zoom = String(value); }, zoom);
    let seen;
    const started = Date.now();
    // The page fits the window again when it hears of the change: the
    // evidence is on the screen.
    for (;;) {
      seen = await windowOnScreen();
      if (seen.every((edge, i) => Math.abs(edge - expected[i]) <= 2)) break;
      if (Date.now() - started > 10000) break;
    }
    assert.deepEqual(seen.map((edge, i) => Math.abs(edge - expected[i]) <= 2), [true, true, true,
      true], `zoom ${zoom}: the window at ${seen}, not ${expected.map(Math.round)}`);
  }
  await page.evaluate(() => { document.documentElement.style.zoom = ''; });
  await page.waitForFunction((size) => {
    const rect = document.getElementById('MainForm').getBoundingClientRect();
    return rect.width === size[0] && rect.height === size[1];
  }, {timeout: 10000}, [table.width, table.height]);
});

test('a server that sends the WebAssembly as plain bytes serves a working page too', async () => {
  const plain = await serve(process.env.MEMORY_TYPES_PAGE_DIR,
      {wasmType: 'application/octet-stream'});
  try {
    const opened = await openPage(browser, plain.url);
    await opened.click('#Option1_3');
    assert.equal(await opened.$eval('#Slider1_0', (slider) => slider.value), '45');
    assert.deepEqual((await heard(opened)).errors, []);
    await opened.close();
  } finally {
    await plain.close();
  }
});
