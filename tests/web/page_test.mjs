// The served page as a user meets it: where each control stands, its
// colours and texts, what the mouse does, and what the page asks of the
// network and of the browser's storage.

import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {contrast, decodePng, engine, heard, launch, layoutTable, notTested, openPage, pixelsAt,
  places, reference, resize, serve, servedPage, sliderTarget, tickPeriod, tickTolerance,
  waitForTick} from './browser.mjs';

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
  // The served page's icon is a file of its own, which a server's policy of
  // the page's origin lets in.
  assert.ok(facts.icon.startsWith(server.url), facts.icon);
  const icon = join(process.env.MEMORY_TYPES_PAGE_DIR, new URL(facts.icon).pathname);
  assert.ok(readFileSync(icon).equals(readFileSync(process.env.MEMORY_TYPES_ICON_PNG)), icon);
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

// The label's caption centred in its band: its ink, what differs from the
// band's colour on a screenshot, as far from one end of the band as from
// the other, but for the letters' own side bearings.
test('the label\'s caption stands in the middle of its band, in both layouts', async () => {
  const background = reference.controls.find((control) => control.id === 'Label1_0').background;
  const layouts = [['window', {width: 800, height: 600}],
    ['column', engine.lacks.narrowViewport ? {width: 800, height: 320}
                                           : {width: 360, height: 640}]];
  for (const [layout, viewport] of layouts) {
    await resize(page, viewport);
    assert.equal(await layoutShown(), layout, layout);
    const band = await page.$eval('#Label1_0', (label) => {
      const rect = label.getBoundingClientRect();
      return [rect.left, rect.top, rect.right, rect.bottom];
    });
    const image = decodePng(await page.screenshot({encoding: 'binary'}));
    let inkLeft = Infinity;
    let inkRight = -Infinity;
    for (let y = Math.ceil(band[1]); y < Math.floor(band[3]); ++y) {
      for (let x = Math.ceil(band[0]); x < Math.floor(band[2]); ++x) {
        if (image.at(x, y).some((value, i) => Math.abs(value - background[i]) > 64)) {
          inkLeft = Math.min(inkLeft, x);
          inkRight = Math.max(inkRight, x + 1);
        }
      }
    }
    assert.ok(inkRight > inkLeft, `${layout}: no ink in the label's band at ${band}`);
    const off = (inkLeft + inkRight) / 2 - (band[0] + band[2]) / 2;
    assert.ok(Math.abs(off) <= 2, `${layout}: the caption's ink from ${inkLeft} to ${inkRight} ` +
        `stands ${off.toFixed(1)} px off the middle of its band from ${band[0]} to ${band[2]}`);
  }
  await backToDesktop();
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
  const own = ['/', '/index.html', '/index.css', '/start.js', '/index.js', '/index.wasm',
    '/icon.png', '/icon-192.png', '/icon-512.png', '/icon-maskable-512.png',
    '/manifest.webmanifest', '/sw.js'];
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
  // The worker keeps what the visit fetched: each file crossed the network
  // once.
  const twice = server.requests.filter((path, i) => server.requests.indexOf(path) !== i);
  if (engine.lacks.sharedCache) t.diagnostic(`${engine.lacks.sharedCache}: ${twice}`);
  else assert.deepEqual(twice, [], `fetched more than once: ${twice}`);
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
      ['/index.css', '/index.html', '/index.js', '/index.wasm',
        '/manifest.webmanifest', '/start.js']);
  const directives = Object.fromEntries(stored.policy.split(';').map((part) => {
    const [name, ...values] = part.trim().split(/\s+/);
    return [name, values];
  }));
  assert.deepEqual(directives['default-src'], ["'none'"]);
  assert.deepEqual(directives['script-src'], ["'self'", "'wasm-unsafe-eval'"]);
  // The app's manifest and worker from the page's own origin, nothing else.
  assert.deepEqual(directives['manifest-src'], ["'self'"]);
  assert.deepEqual(directives['worker-src'], ["'self'"]);
  // The style and the icons as the page's own files, so that a server's
  // policy of the page's origin alone lets them in.
  assert.deepEqual(directives['img-src'], ["'self'"]);
  assert.deepEqual(directives['style-src'], ["'self'"]);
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

// The layout the page shows: the window's own (the frame at its width), or
// the column.
const layoutShown = (on = page) => on.evaluate((width) =>
  getComputedStyle(document.getElementById('Frame1')).width === `${width}px` ? 'window' : 'column',
table.byId.Frame1.rect[2]);

// What a pupil sees of the controls in reading order: each one's rectangle
// in the viewport, whether the page scrolls across, each text's size in the
// screen's pixels (its first line's height, with the device's pixels to the
// page's) and the root's transform.
const readingOrder = ['Label1_0', 'Frame1', 'Option1_0', 'Option1_1', 'Option1_2', 'Option1_3',
  'Slider1_0', 'Text1_0'];
const seenOnPage = () => page.evaluate((ids) => {
  const box = (id) => {
    const element = document.getElementById(id);
    const rect = (element.type === 'radio' ? element.closest('label') : element)
        .getBoundingClientRect();
    return [rect.left, rect.top, rect.width, rect.height];
  };
  const lineHeight = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return range.getClientRects()[0].height;
  };
  const html = document.documentElement;
  // The viewport's pixels to one of the rectangles' (a zoom's, in WebKit).
  const unit = html.clientWidth / html.getBoundingClientRect().width;
  return {
    unit,
    rects: Object.fromEntries(ids.map((id) => [id, box(id)])),
    across: html.scrollWidth - html.clientWidth,
    width: html.clientWidth,
    text: lineHeight(document.getElementById('Label1_0')) * devicePixelRatio * unit,
    sizes: ['#Label1_0', '#Frame1 > legend', '#Option1_0 + span', '#Text1_0'].map(
        (selector) => getComputedStyle(document.querySelector(selector)).fontSize),
    transform: getComputedStyle(document.getElementById('MainForm')).transform,
  };
}, readingOrder);

// Gives the page a viewport and a CSS zoom, or says why the engine cannot.
async function reach(t, {width, height, deviceScaleFactor = 1, zoom = 1, hasTouch = false},
    on = page) {
  try {
    await resize(on, {width, height, deviceScaleFactor, hasTouch});
  } catch (error) {
    if (error.message !== engine.lacks.narrowViewport &&
        error.message !== engine.lacks.deviceScale) throw error;
    notTested(t, `${width}x${height}${deviceScaleFactor === 1 ? '' : ` at ${deviceScaleFactor} ` +
        'pixels to the point'}`, error.message);
    return false;
  }
  await on.evaluate((value) => { document.documentElement.style.zoom = value; },
      zoom === 1 ? '' : String(zoom));
  await on.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
  return true;
}

async function backToDesktop() {
  await page.evaluate(() => { document.documentElement.style.zoom = ''; });
  await resize(page, {width: 800, height: 600});
}

test('where the window fits, its own layout; elsewhere one column in reading order, at full ' +
    'text size, with nothing across the viewport', async (t) => {
  await resize(page, {width: 1280, height: 1024});
  const full = (await seenOnPage()).text;
  const fontSize = `${table.fontPoints * 4 / 3}px`;
  const cases = [
    ['the window\'s size', {width: table.width, height: table.height}, 'window'],
    ['a desktop', {width: 1280, height: 800}, 'window'],
    ['a pixel narrower', {width: table.width - 1, height: table.height}, 'column'],
    ['a pixel lower', {width: table.width, height: table.height - 1}, 'column'],
    ['a low window', {width: 800, height: 320}, 'column'],
    ['a phone', {width: 360, height: 640}, 'column'],
    ['the narrowest', {width: 320, height: 480}, 'column'],
    // 1280 by 1024 at 400 %: the viewport is 320 by 256 of the page's pixels.
    ['400 % zoom', {width: 320, height: 256, deviceScaleFactor: 4}, 'column', 4],
    // A reader's style tool's zoom on the document, which WebKit can show too.
    ['a CSS zoom of 4', {width: 1280, height: 1024, zoom: 4}, 'column', 4],
    ['a CSS zoom of 1.25', {width: 800, height: 600, zoom: 1.25}, 'window', 1.25],
  ];
  for (const [what, viewport, expected, scale = 1] of cases) {
    if (!await reach(t, viewport)) continue;
    const seen = await seenOnPage();
    assert.equal(await layoutShown(), expected, what);
    assert.equal(seen.across, 0, `${what}: the page scrolls across`);
    assert.equal(seen.transform, 'none', what);
    assert.deepEqual(seen.sizes, Array(4).fill(fontSize), what);
    assert.ok(Math.abs(seen.text / full - scale) <= 0.1 * scale,
        `${what}: the text at ${(seen.text / full).toFixed(2)} times its size, not ${scale}`);
    if (expected === 'window') continue;
    // One column: every control across the viewport's width at most, each
    // below the one before it (the options inside the frame).
    let bottom = -Infinity;
    for (const id of readingOrder) {
      const [left, top, width, height] = seen.rects[id];
      assert.ok(left >= -0.5 && left + width <= seen.width / seen.unit + 0.5,
          `${what}: ${id} at ${seen.rects[id]}`);
      assert.ok(top >= bottom - 0.5, `${what}: ${id} at ${top}, above ${bottom}`);
      bottom = id === 'Frame1' ? top : top + height;
    }
  }
  await backToDesktop();
});

// Each target's size: an option with its caption, the text box, and the
// slider's thumb, which is read off the screen (the black of its thumb in
// the slider's rectangle).
async function targets(on) {
  const rects = await on.evaluate(() => Object.fromEntries(
      ['Option1_0', 'Option1_1', 'Option1_2', 'Option1_3', 'Text1_0', 'Slider1_0'].map((id) => {
        const element = document.getElementById(id);
        const rect = (element.type === 'radio' ? element.closest('label') : element)
            .getBoundingClientRect();
        return [id, [rect.left, rect.top, rect.width, rect.height]];
      })));
  const image = decodePng(await on.screenshot({encoding: 'binary'}));
  const [left, top, width, height] = rects.Slider1_0.map(Math.round);
  const thumb = [Infinity, Infinity, -Infinity, -Infinity];
  for (let y = top; y < top + height; ++y) {
    for (let x = left; x < left + width; ++x) {
      if (image.at(x, y).some((value) => value > 40)) continue;
      thumb[0] = Math.min(thumb[0], x);
      thumb[1] = Math.min(thumb[1], y);
      thumb[2] = Math.max(thumb[2], x + 1);
      thumb[3] = Math.max(thumb[3], y + 1);
    }
  }
  delete rects.Slider1_0;
  rects.thumb = [thumb[0], thumb[1], thumb[2] - thumb[0], thumb[3] - thumb[1]];
  return rects;
}

test('on a tablet under a finger the column fills the screen: the window\'s colour across it, ' +
    'the text box down to its foot', async (t) => {
  if (engine.lacks.touch) {
    notTested(t, 'a tablet', engine.lacks.touch);
    return;
  }
  // A touch screen: Chromium's pages take it with their viewport, Firefox
  // takes it at its start.
  const touchBrowser = engine.name === 'firefox' ? await launch(engine.name, {coarsePointer: true})
    : null;
  const on = touchBrowser ? await openPage(touchBrowser, server.url) : page;
  try {
    for (const [width, height] of [[768, 1024], [1024, 768]]) {
      await tabletFills(on, width, height);
    }
  } finally {
    await touchBrowser?.close();
  }
  await resize(page, {width: 800, height: 600});
});

// The column on a tablet: the window's colour across the screen, the text
// box down to the foot of the view.
async function tabletFills(on, width, height) {
  await resize(on, {width, height, hasTouch: true});
  const facts = await on.evaluate(() => {
    const box = document.getElementById('Text1_0').getBoundingClientRect();
    const window = document.getElementById('MainForm').getBoundingClientRect();
    return {boxBottom: box.bottom, boxWidth: box.width, windowBottom: window.bottom,
      page: getComputedStyle(document.body).backgroundColor,
      window: getComputedStyle(document.getElementById('MainForm')).backgroundColor};
  });
  const what = `${width}x${height}`;
  assert.equal(facts.page, facts.window, `${what}: the page in the window's colour`);
  assert.equal(facts.windowBottom, height, `${what}: the window down to the foot of the view`);
  // Its own margin below it and no more.
  assert.ok(height - facts.boxBottom <= 8.5, `${what}: ${height - facts.boxBottom} px below ` +
      'the text box');
  assert.ok(facts.boxWidth > table.width, `${what}: a column of ${facts.boxWidth} px`);
}

test('in the column and under a finger, every target is 44 by 44 pixels at least', async (t) => {
  // A touch screen: Chromium's pages take it with their viewport, Firefox
  // takes it at its start.
  let touchBrowser = null;
  let touchPage = page;
  if (engine.name === 'firefox') {
    touchBrowser = await launch(engine.name, {coarsePointer: true});
    touchPage = await openPage(touchBrowser, server.url);
  }
  const cases = [
    ['a phone with touch', {width: 360, height: 640, hasTouch: true}],
    ['a low window', {width: 800, height: 320}],
    ['a tablet with touch', {width: 1024, height: 768, hasTouch: true}],
  ];
  try {
    for (const [what, viewport] of cases) {
      if (viewport.hasTouch && engine.lacks.touch) {
        notTested(t, what, engine.lacks.touch);
        continue;
      }
      const on = viewport.hasTouch ? touchPage : page;
      if (!await reach(t, viewport, on)) continue;
      if (viewport.hasTouch) {
        assert.ok(await on.evaluate(() => matchMedia('(pointer: coarse)').matches), what);
      }
      for (const [target, [, , width, height]] of Object.entries(await targets(on))) {
        assert.ok(width >= 44 && height >= 44, `${what}: ${target} ${width} by ${height}`);
      }
    }
  } finally {
    await touchBrowser?.close();
  }
  await backToDesktop();
});

// A reader's text spacing (WCAG 1.4.12), as the text-spacing bookmarklet
// sets it: a style sheet of the reader's that wins over the page's own. It
// goes in through the style sheets' interface, which the page's policy does
// not stop; `larger` is the stand-in for a minimum font size of 24 pixels
// where the engine takes none.
const textSpacing = '*{line-height:1.5!important;letter-spacing:0.12em!important;' +
    'word-spacing:0.16em!important}p{margin-bottom:2em!important}';
const larger = '*{font-size:max(24px,1em)!important}';
const addReaderStyle = (on, css) => on.evaluate((text) => {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(text);
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  return new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));
}, css);

// Every text that is cut off (outside its own box, or its box outside the
// window or the viewport), and every two texts or boxes that overlap.
const cutOrOverlapping = (on) => on.evaluate((ids) => {
  const rectOf = (rect) => [rect.left, rect.top, rect.right, rect.bottom];
  const inside = (inner, outer) => inner[0] >= outer[0] - 1 && inner[1] >= outer[1] - 1 &&
      inner[2] <= outer[2] + 1 && inner[3] <= outer[3] + 1;
  const overlap = (a, b) => Math.min(a[2], b[2]) - Math.max(a[0], b[0]) > 1 &&
      Math.min(a[3], b[3]) - Math.max(a[1], b[1]) > 1;
  const textOf = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    const rects = [...range.getClientRects()].filter((rect) => rect.width > 0).map(rectOf);
    return [Math.min(...rects.map((r) => r[0])), Math.min(...rects.map((r) => r[1])),
      Math.max(...rects.map((r) => r[2])), Math.max(...rects.map((r) => r[3]))];
  };
  const form = rectOf(document.getElementById('MainForm').getBoundingClientRect());
  const view = [0, 0, document.documentElement.clientWidth, Infinity];
  const problems = [];
  const texts = [];
  const boxes = [];
  for (const id of ids) {
    const control = document.getElementById(id);
    const box = control.type === 'radio' ? control.closest('label') : control;
    const rect = rectOf(box.getBoundingClientRect());
    boxes.push([id, rect]);
    if (!inside(rect, form) || !inside(rect, view)) problems.push(`${id}'s box is cut off`);
    const text = control.type === 'radio' ? box.querySelector('span')
      : control.tagName === 'FIELDSET' ? control.querySelector('legend') : control;
    if (text.tagName === 'TEXTAREA' || text.tagName === 'INPUT') continue;
    const shown = textOf(text);
    if (!inside(shown, rectOf(box.getBoundingClientRect()))) problems.push(`${id}'s text is cut off`);
    texts.push([id, shown]);
  }
  for (let i = 0; i < texts.length; ++i) {
    for (let j = i + 1; j < texts.length; ++j) {
      if (overlap(texts[i][1], texts[j][1])) problems.push(`${texts[i][0]} over ${texts[j][0]}`);
    }
  }
  // The boxes, but the frame and the options inside it.
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      if (boxes[i][0] === 'Frame1' && boxes[j][0].startsWith('Option1')) continue;
      if (overlap(boxes[i][1], boxes[j][1])) problems.push(`${boxes[i][0]} over ${boxes[j][0]}`);
    }
  }
  const html = document.documentElement;
  if (html.scrollWidth > html.clientWidth) problems.push('the page scrolls across');
  return problems;
}, readingOrder);

test('under a reader\'s text spacing or a minimum font size of 24 pixels nothing is cut off ' +
    'and no two texts overlap, in both layouts', async (t) => {
  // Each layout where the engine can show it: the column on a phone, or on
  // a low window.
  const layouts = [['window', {width: 800, height: 600}],
    ['column', engine.lacks.narrowViewport ? {width: 800, height: 320}
                                           : {width: 360, height: 640}]];
  const readers = [['text spacing', async () => ({on: page, css: textSpacing})],
    ['a minimum font size of 24 pixels', async () => {
      if (engine.lacks.minimumFontSize) {
        t.diagnostic(engine.lacks.minimumFontSize);
        return {on: page, css: larger};
      }
      const reader = await launch(engine.name, {minimumFontSize: 24});
      return {on: await openPage(reader, server.url), reader};
    }]];
  for (const [style, start] of readers) {
    const {on, css, reader} = await start();
    try {
      for (const [layout, viewport] of layouts) {
        const what = `${style}, the ${layout} at ${viewport.width}x${viewport.height}`;
        await resize(on, viewport);
        if (css) await addReaderStyle(on, css);
        assert.equal(await layoutShown(on), layout, what);
        assert.deepEqual(await cutOrOverlapping(on), [], what);
        if (css) {
          await on.evaluate(() => {
            document.adoptedStyleSheets = document.adoptedStyleSheets.slice(0, -1);
          });
        }
      }
    } finally {
      await reader?.close();
    }
  }
  await backToDesktop();
});

// The most that any point of `points` stands out against `background`, on
// the screenshot `image`.
const standsOut = (image, points, background) =>
  Math.max(...points.map(([x, y]) => contrast(image.at(x, y), background)));

test('the radio rings, the slider\'s track and thumb, the frame\'s edge and the text box\'s ' +
    'edge stand out at 3:1 against what is next to them, in both layouts', async (t) => {
  const window = table.background;
  const layouts = [['the window', {width: 800, height: 600}],
    ['the column', engine.lacks.narrowViewport ? {width: 800, height: 320}
                                               : {width: 360, height: 640}]];
  for (const [layout, viewport] of layouts) {
    await resize(page, viewport);
    await page.click('#Option1_0');
    // The slider's thumb at 10, away from where the track is sampled.
    const rects = await page.evaluate(() => Object.fromEntries(['Option1_0', 'Option1_1',
      'Option1_2', 'Option1_3', 'Slider1_0', 'Frame1'].map((id) => {
      const rect = document.getElementById(id).getBoundingClientRect();
      return [id, [rect.left, rect.top, rect.right, rect.bottom].map(Math.round)];
    })));
    const image = decodePng(await page.screenshot({encoding: 'binary'}));
    const area = ([left, top, right, bottom]) => {
      const points = [];
      for (let y = top; y < bottom; ++y) for (let x = left; x < right; ++x) points.push([x, y]);
      return points;
    };
    const ratios = {};
    for (const index of [0, 1, 2, 3]) {
      const id = `Option1_${index}`;
      ratios[`${id}'s ring`] = standsOut(image, area(rects[id]), table.byId[id].background);
    }
    const [left, top, right, bottom] = rects.Slider1_0;
    const across = (x) => area([Math.round(x), top, Math.round(x) + 1, bottom]);
    ratios.thumb = standsOut(image, across(left + (right - left) * 0.1 + 2), window);
    ratios.track = standsOut(image, across(left + (right - left) * 0.7), window);
    const frame = rects.Frame1;
    const middle = Math.round((frame[0] + frame[2]) / 2);
    ratios['the frame\'s edge'] = standsOut(image,
        area([middle, frame[3] - 4, middle + 1, frame[3]]), window);
    // Across the text box's left edge, from the window into its padding,
    // where no letter reaches; the box may be below a low viewport.
    const [boxLeft, boxTop] = await page.evaluate(() => {
      const box = document.getElementById('Text1_0');
      box.scrollIntoView({block: 'nearest'});
      return [box.getBoundingClientRect().left, box.getBoundingClientRect().top].map(Math.round);
    });
    const shown = decodePng(await page.screenshot({encoding: 'binary'}));
    ratios['the text box\'s edge'] = standsOut(shown,
        area([boxLeft - 1, boxTop + 8, boxLeft + 2, boxTop + 9]), window);
    await page.evaluate(() => window.scrollTo(0, 0));
    t.diagnostic(`${layout}: ${Object.entries(ratios).map(([part, ratio]) =>
      `${part} ${ratio.toFixed(2)}`).join(', ')}`);
    for (const [part, ratio] of Object.entries(ratios)) {
      assert.ok(ratio >= 3, `${layout}: ${part} at ${ratio.toFixed(2)}:1`);
    }
  }
  await backToDesktop();
});

// Each text's colour against the first background behind it, as the page
// computes them.
const textContrasts = (on) => on.evaluate(() => {
  const rgb = (value) => value.match(/[\d.]+/g).slice(0, 4).map(Number);
  const behind = (element) => {
    for (let at = element; at; at = at.parentElement) {
      const colour = rgb(getComputedStyle(at).backgroundColor);
      if (colour.length < 4 || colour[3] > 0) return colour.slice(0, 3);
    }
    return [255, 255, 255];
  };
  return ['#Label1_0', '#Frame1 > legend', '#Option1_0 + span', '#Option1_1 + span',
    '#Option1_2 + span', '#Option1_3 + span', '#Text1_0'].map((selector) => {
    const element = document.querySelector(selector);
    return [selector, rgb(getComputedStyle(element).color).slice(0, 3), behind(element)];
  });
});

// The suite's page in a colour scheme, with or without forced colours:
// Chromium's driver emulates them for the page, Firefox takes them at its
// start.
async function inScheme({dark, forced}) {
  if (engine.name === 'chromium') {
    const client = await page.createCDPSession();
    const features = [{name: 'prefers-color-scheme', value: dark ? 'dark' : 'light'}];
    if (forced) features.push({name: 'forced-colors', value: 'active'});
    await client.send('Emulation.setEmulatedMedia', {features});
    return {on: page, close: async () => {
      await client.send('Emulation.setEmulatedMedia', {features: []});
      await client.detach();
    }};
  }
  const reader = await launch(engine.name, {colourScheme: dark ? 'dark' : 'light',
    forcedColours: forced});
  try {
    return {on: await openPage(reader, server.url), close: () => reader.close()};
  } catch (error) {
    await reader.close();
    throw error;
  }
}

test('every text at 4.5:1 against what is behind it in a light or a dark scheme; with forced ' +
    'colours the system\'s colours in place of the fixed ones',
{skip: engine.lacks.colourSchemes}, async () => {
  const options = shown.filter((control) => control.id.startsWith('Option1'));
  for (const scheme of [{dark: false}, {dark: true}, {dark: true, forced: true},
    {dark: false, forced: true}]) {
    const what = `${scheme.dark ? 'dark' : 'light'}${scheme.forced ? ', forced colours' : ''}`;
    const {on, close} = await inScheme(scheme);
    try {
      // (Firefox's scheme under forced colours is that of the forced colours.)
      const [dark, forced] = await on.evaluate(() => [
        matchMedia('(prefers-color-scheme: dark)').matches,
        matchMedia('(forced-colors: active)').matches]);
      assert.equal(forced, Boolean(scheme.forced), what);
      if (!scheme.forced) assert.equal(dark, scheme.dark, what);
      for (const [selector, colour, background] of await textContrasts(on)) {
        const ratio = contrast(colour, background);
        assert.ok(ratio >= 4.5, `${what}: ${selector} at ${ratio.toFixed(2)}:1 ` +
            `(${colour} on ${background})`);
      }
      // The controls' edges at 3:1 or more against what is next to them,
      // in the window's own layout and in the column.
      for (const [layout, viewport] of [['the window', {width: 800, height: 600}],
        ['the column', {width: 400, height: 600}]]) {
        await resize(on, viewport);
        for (const [edge, colour, beside] of await edgeColours(on)) {
          const ratio = contrast(colour.slice(0, 3), beside.slice(0, 3));
          assert.ok(ratio >= 3, `${what}, ${layout}: ${edge} at ${ratio.toFixed(2)}:1 ` +
              `(${colour} beside ${beside})`);
        }
      }
      await resize(on, {width: 800, height: 600});
      if (!scheme.forced) continue;
      // The options' fixed backgrounds are gone from the screen.
      const {window} = await places(on, []);
      const colours = await pixelsAt(on, options.map(({rect: [left, top, width]}) =>
        [Math.round(window[0] + left + width - 3), Math.round(window[1] + top + 3)]));
      for (const [i, colour] of colours.entries()) {
        assert.notDeepEqual(colour, options[i].background, `${what}: a fixed background`);
      }
    } finally {
      await close();
    }
  }
});

// Each edge that tells a control from what is next to it, as the screen
// shows it: [what, the edge's colour, the colour beside it], at the middle
// row of each radio button's ring and of the text box, and on the slider's
// track towards its right end, where the thumb is not.
async function edgeColours(on) {
  const boxes = await on.evaluate(() => {
    // No focus ring beside an edge.
    document.activeElement?.blur();
    const rect = (element) => {
      const {left, top, right, bottom} = element.getBoundingClientRect();
      return {left, top, right, bottom, middle: Math.round((top + bottom) / 2)};
    };
    return {
      radios: [...document.querySelectorAll('#MainForm input[type=radio]')].map(rect),
      slider: rect(document.getElementById('Slider1_0')),
      box: rect(document.getElementById('Text1_0')),
    };
  });
  const points = [];
  for (const [i, radio] of boxes.radios.entries()) {
    points.push([`Option1_${i}'s ring`, [Math.round(radio.left) + 1, radio.middle],
      [Math.round(radio.left) - 2, radio.middle]]);
  }
  const {slider, box} = boxes;
  points.push(['the slider\'s track', [Math.round(slider.right) - 8, slider.middle],
    [Math.round(slider.right) - 8, slider.middle - 6]]);
  points.push(['the text box\'s edge', [Math.round(box.left), box.middle],
    [Math.round(box.left) - 2, box.middle]]);
  const colours = await pixelsAt(on, points.flatMap(([, edge, beside]) => [edge, beside]));
  return points.map(([what], i) => [what, colours[2 * i], colours[2 * i + 1]]);
}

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

test('a CSS zoom on the document enlarges the window, centred in view, or the column across it',
    async () => {
  await page.setViewport({width: 800, height: 600});
  const {width, height} = page.viewport();
  for (const zoom of [2, 1.5]) {
    // As large as the zoom makes it where it fits; else the column, from
    // edge to edge of the viewport: the page is then in the window's colour,
    // under its scroll bar too where the engine draws that bar over it.
    const fits = table.width * zoom <= width && table.height * zoom <= height;
    await page.evaluate((value) => { document.documentElement.style.zoom = String(value); }, zoom);
    const across = engine.name === 'firefox' ? width
      : await page.evaluate(() => document.documentElement.clientWidth);
    const expected = fits ? [(width - table.width * zoom) / 2, (height - table.height * zoom) / 2,
      (width + table.width * zoom) / 2, (height + table.height * zoom) / 2] : [0, 0, across, height];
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
