// The page against its markup floor: the built page with its scripts taken
// out, so the same markup, style sheet, icon and manifest, which paints the
// same window and runs nothing (made from the build at each run, so that it
// follows the page); and against a bare page of the same size that shows the
// same texts in the same font, with no script. The served page and the single
// file, each beside its own floor, and the bare page are served from
// 127.0.0.1 and loaded in turn, each time in a fresh browser context (nothing
// cached), in each engine: headless Chromium, headless Firefox (over WebDriver
// BiDi) and WebKitGTK's MiniBrowser (over WebDriver, a new session for each
// load; it needs a display). Prints a Markdown table for each engine: time
// from navigation to the first paint, to the first contentful paint and (the
// pages with their scripts only) to the first tick of their timer, with the
// ratios to each floor; and the size of the page's files, plain and gzip.
//
// Then the slow tablet: Chromium with its CPU 4 times slower and a network of
// 150 ms round trip and 1.6 Mbit/s down (750 kbit/s up), the served page and
// its markup floor in turn: the page's first tick, when the window answers,
// against the floor's first paint.
//
// With --breakdown, it measures instead where each engine's first paint
// goes: copies of both outputs with a part taken out (the icon, the scripts,
// both), loaded in turns with the outputs as built and the bare page, each
// with its navigation's milestones (the document read, parsed, loaded).
//
// node bench/web/page_bench.mjs [--rounds N] [--tablet-rounds N] [--page DIR]
//                               [--single FILE] [--engines chromium,firefox,webkit]
//                               [--breakdown]

import {spawn} from 'node:child_process';
import {createRequire} from 'node:module';
import {existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {loadavg, tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

import {launch, serve} from '../../tests/web/browser.mjs';

if (process.argv.includes('--help') || process.argv.includes('-h')) {
  console.log(`node bench/web/page_bench.mjs [OPTION...]   (bench/web/run.sh builds first)

  --rounds N          loads of each page in each engine, in turns (21)
  --tablet-rounds N   loads of each on the slow tablet, 0 for none (9)
  --engines LIST      of chromium, firefox, webkit, comma-separated (all three)
  --page DIR          the served page's folder (build/web/page)
  --single FILE       the single file (build/web/single/memory-types.html)
  --breakdown         where each engine's first paint goes, instead of the table`);
  process.exit(0);
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The browser suite's driver, from its folder.
const {default: puppeteer} = await import(
  createRequire(join(root, 'tests', 'web', 'package.json')).resolve('puppeteer-core'));
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const rounds = Number(option('--rounds', '21'));
const tabletRounds = Number(option('--tablet-rounds', '9'));
const pageDir = option('--page', join(root, 'build', 'web', 'page'));
const singleFile = option('--single', join(root, 'build', 'web', 'single', 'memory-types.html'));
const engineNames = option('--engines', 'chromium,firefox,webkit').split(',');
const firefoxPath = process.env.MEMORY_TYPES_FIREFOX ?? '/usr/bin/firefox-esr';
const webDriverPath = '/usr/bin/WebKitWebDriver';
const miniBrowserPath = process.env.MEMORY_TYPES_MINIBROWSER ??
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The bare page, written from what the real page shows once it has loaded:
// its window's size, colour and font, and each text at its place.
async function writeBarePage(browser, url, folder) {
  const page = await browser.newPage();
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => document.activeElement?.id === 'Text1_0');
  const shown = await page.evaluate(() => {
    const window = document.getElementById('MainForm');
    const origin = window.getBoundingClientRect();
    const style = getComputedStyle(window);
    const texts = [];
    for (const element of window.querySelectorAll('legend, label, div, textarea')) {
      const text = element.tagName === 'TEXTAREA' ? element.value : element.textContent;
      if (!element.checkVisibility() || !text || element.querySelector('label, legend')) continue;
      const rect = element.getBoundingClientRect();
      texts.push({text, rect: [rect.left - origin.left, rect.top - origin.top, rect.width,
        rect.height]});
    }
    return {width: origin.width, height: origin.height, background: style.backgroundColor,
      font: style.font, title: document.title, texts};
  });
  await page.close();
  const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  const body = shown.texts.map(({text, rect: [left, top, width, height]}) =>
    `<div style="position:absolute;left:${left}px;top:${top}px;width:${width}px;` +
    `height:${height}px;overflow:hidden;white-space:pre-wrap">${escape(text)}</div>`).join('\n');
  writeFileSync(join(folder, 'index.html'), `<!doctype html>
<html lang="bg"><head><meta charset="utf-8"><title>${escape(shown.title)}</title></head>
<body style="margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center">
<div style="position:relative;width:${shown.width}px;height:${shown.height}px;` +
    `background:${shown.background};font:${shown.font.replace(/"/g, '\'')}">
${body}
</div></body></html>
`);
}

// Wraps setInterval before any script of the page runs, to note when the
// first callback of the first interval comes: the page's first tick. (The
// driver waits below by animation frames, so that the only interval is the
// page's own.)
function noteFirstTick() {
  const original = window.setInterval;
  let first = true;
  window.setInterval = function(callback, ...rest) {
    const noted = first;
    first = false;
    return original.call(window, function(...args) {
      if (noted && window.firstTickAt === undefined) window.firstTickAt = performance.now();
      return callback.apply(this, args);
    }, ...rest);
  };
}

// What a load gives, read once the first contentful paint is in (and, with
// `tick`, the first tick).
const readPaints = () => ({
  firstPaint: performance.getEntriesByName('first-paint')[0]?.startTime,
  firstContentfulPaint: performance.getEntriesByName('first-contentful-paint')[0].startTime,
  firstTick: window.firstTickAt,
  parsed: performance.getEntriesByType('navigation')[0]?.domInteractive,
  contentLoaded: performance.getEntriesByType('navigation')[0]?.domContentLoadedEventStart,
  loaded: performance.getEntriesByType('navigation')[0]?.loadEventStart,
});

// Chromium or Firefox through puppeteer: each load in a fresh browser context.
function puppeteerEngine(name, browser) {
  return {
    name,
    version: () => browser.version(),
    close: () => browser.close(),
    async measure(url, waitForTick) {
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        await page.setViewport({width: 800, height: 600});
        await page.evaluateOnNewDocument(noteFirstTick);
        await page.goto(url, {waitUntil: 'load'});
        await page.waitForFunction((tick) => {
          const painted = performance.getEntriesByName('first-contentful-paint').length > 0;
          return painted && (!tick || window.firstTickAt !== undefined);
        }, {polling: 'raf', timeout: 10000}, waitForTick);
        return await page.evaluate(readPaints);
      } finally {
        await context.close();
      }
    },
  };
}

// WebKitGTK through WebKitWebDriver, a new session (nothing kept) for each
// load. WebDriver runs no script before the page's own, so there is no
// first tick here.
async function webkitEngine() {
  const port = 20000 + Math.floor(Math.random() * 20000);
  const driver = spawn(webDriverPath, [`--port=${port}`], {stdio: 'ignore'});
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {method, body: body && JSON.stringify(body),
      headers: {'Content-Type': 'application/json'}});
    const {value} = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(value)}`);
    return value;
  };
  const started = Date.now();
  for (;;) {
    try {
      if ((await call('GET', '/status')).ready) break;
    } catch (error) {
      if (Date.now() - started > 20000) throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const script = (body) => ({script: body, args: []});
  return {
    name: 'WebKitGTK',
    version: async () => {
      const session = await call('POST', '/session', {capabilities: {alwaysMatch: options}});
      await call('DELETE', `/session/${session.sessionId}`);
      return `MiniBrowser ${session.capabilities.browserVersion}`;
    },
    close: async () => driver.kill(),
    async measure(url) {
      const {sessionId} = await call('POST', '/session', {capabilities: {alwaysMatch: options}});
      try {
        await call('POST', `/session/${sessionId}/window/rect`, {width: 800, height: 600});
        await call('POST', `/session/${sessionId}/url`, {url});
        const until = Date.now() + 10000;
        while (!await call('POST', `/session/${sessionId}/execute/sync`, script(
            'return performance.getEntriesByName("first-contentful-paint").length > 0'))) {
          if (Date.now() > until) throw new Error(`${url}: no first contentful paint`);
          await new Promise((resolve) => setTimeout(resolve, 10));
        }
        return await call('POST', `/session/${sessionId}/execute/sync`,
            script(`return (${readPaints})()`));
      } finally {
        await call('DELETE', `/session/${sessionId}`);
      }
    },
  };
}
const options = {'webkitgtk:browserOptions': {binary: miniBrowserPath, args: ['--automation']}};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const cell = (values) => values.length === 0 ? '–' :
  `${median(values).toFixed(1)} (${Math.min(...values).toFixed(1)}–` +
  `${Math.max(...values).toFixed(1)})`;

// What each engine must come within against its markup floor: the ratio of
// the first contentful paints, or, for WebKit, whose paint times are whole
// milliseconds, the one step of them.
const floorLimits = {Chromium: {ratio: 1.05, step: 0}, Firefox: {ratio: 1.05, step: 0},
  WebKitGTK: {ratio: 1.10, step: 1}};

// Loads the pages in `engine` in turns, and prints its table.
async function bench(engine, urls) {
  const kinds = Object.keys(urls);
  const results = Object.fromEntries(kinds.map((kind) => [kind, []]));
  const ticks = (kind) => kind === 'page' || kind === 'single';
  // One warm-up of each, then in turns whose order changes every round, so
  // that none always goes first.
  for (const which of kinds) await engine.measure(urls[which], ticks(which));
  for (let round = 0; round < rounds; ++round) {
    const order = kinds.map((_, i) => kinds[(i + round) % kinds.length]);
    if (round % 2) order.reverse();
    for (const which of order) {
      results[which].push(await engine.measure(urls[which], ticks(which)));
    }
  }

  const column = (which, key) => results[which].map((r) => r[key]).filter((v) => v !== undefined && v !== null);
  console.log(`${engine.name}: ${await engine.version()}, ${rounds} loads of each, alternating; ` +
    'milliseconds from navigation, median (minimum–maximum).\n');
  const ratio = (which, against, key) => {
    const reference = column(against, key);
    return reference.length && column(which, key).length ?
      (median(column(which, key)) / median(reference)).toFixed(2) : '–';
  };
  console.log('| | the served page | its markup floor | the single file | its markup floor | ' +
    'bare page | served / floor | single / floor | served / bare | single / bare |');
  console.log('|---|---|---|---|---|---|---|---|---|---|');
  for (const [label, key] of [['first paint', 'firstPaint'],
    ['first contentful paint', 'firstContentfulPaint'], ['first tick', 'firstTick']]) {
    console.log(`| ${label} | ${cell(column('page', key))} | ${cell(column('floor', key))} | ` +
      `${cell(column('single', key))} | ${cell(column('singleFloor', key))} | ` +
      `${cell(column('bare', key))} | ${ratio('page', 'floor', key)} | ` +
      `${ratio('single', 'singleFloor', key)} | ${ratio('page', 'bare', key)} | ` +
      `${ratio('single', 'bare', key)} |`);
  }
  console.log('');
  const limit = floorLimits[engine.name];
  for (const [which, against, name] of [['page', 'floor', 'served page'],
    ['single', 'singleFloor', 'single file']]) {
    const page = median(column(which, 'firstContentfulPaint'));
    const floor = median(column(against, 'firstContentfulPaint'));
    const within = page / floor <= limit.ratio || page - floor <= limit.step;
    console.log(`${engine.name}, ${name}: first contentful paint ×${(page / floor).toFixed(3)} ` +
      `its markup floor's (${page.toFixed(1)} against ${floor.toFixed(1)} ms), ` +
      `${within ? 'within' : 'NOT within'} ≤ ${limit.ratio.toFixed(2)}` +
      `${limit.step ? ` or ${limit.step} ms` : ''}.`);
  }
  console.log('');
}

// The slow tablet, as Chromium emulates it.
const slowTablet = {
  name: 'slow tablet (Chromium: CPU 4× slower, 150 ms round trip, 1.6 Mbit/s down, ' +
    '750 kbit/s up)',
  cpu: 4,
  network: {latency: 150, download: 1.6e6 / 8, upload: 750e3 / 8},
};

// The served page and its markup floor in turns under the slow tablet's
// profile, each load in a fresh context: the page's first tick against the
// floor's first contentful paint.
async function benchSlowTablet(browser, urls) {
  const load = async (url, tick) => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport({width: 800, height: 600});
      await page.emulateCPUThrottling(slowTablet.cpu);
      await page.emulateNetworkConditions(slowTablet.network);
      await page.evaluateOnNewDocument(noteFirstTick);
      await page.goto(url, {waitUntil: 'load', timeout: 60000});
      await page.waitForFunction((waitTick) => {
        const painted = performance.getEntriesByName('first-contentful-paint').length > 0;
        return painted && (!waitTick || window.firstTickAt !== undefined);
      }, {polling: 'raf', timeout: 60000}, tick);
      return await page.evaluate(readPaints);
    } finally {
      await context.close();
    }
  };
  const kinds = ['page', 'floor'];
  const results = {page: [], floor: []};
  for (const kind of kinds) await load(urls[kind], kind === 'page');
  for (let round = 0; round < tabletRounds; ++round) {
    const order = round % 2 ? [...kinds].reverse() : kinds;
    for (const kind of order) results[kind].push(await load(urls[kind], kind === 'page'));
  }
  const column = (kind, key) => results[kind].map((r) => r[key]).filter((v) => v !== undefined && v !== null);
  const floorPaint = median(column('floor', 'firstContentfulPaint'));
  console.log(`${slowTablet.name}: ${await browser.version()}, ${tabletRounds} loads of each, ` +
    'alternating; milliseconds from navigation, median (minimum–maximum).\n');
  console.log('| | the served page | its markup floor | / the floor\'s first contentful paint |');
  console.log('|---|---|---|---|');
  for (const [label, key] of [['first contentful paint', 'firstContentfulPaint'],
    ['first tick', 'firstTick']]) {
    const values = column('page', key);
    const spread = values.length ?
      ` (${(Math.min(...values) / floorPaint).toFixed(2)}–` +
      `${(Math.max(...values) / floorPaint).toFixed(2)})` : '';
    console.log(`| ${label} | ${cell(values)} | ${cell(column('floor', key))} | ` +
      `${values.length ? (median(values) / floorPaint).toFixed(2) + spread : '–'} |`);
  }
  const tick = median(column('page', 'firstTick'));
  console.log(`\nSlow tablet: the first tick at ×${(tick / floorPaint).toFixed(2)} the markup ` +
    `floor's first paint (${tick.toFixed(0)} against ${floorPaint.toFixed(0)} ms), ` +
    `${tick / floorPaint <= 3.3 ? 'within' : 'NOT within'} ≤ 3.3.\n`);
}

// The copies that --breakdown loads beside the outputs: each output with its
// icon, its scripts or both taken out. None of them is a page to ship: they
// show what each part costs the first paint.
const withoutIcon = (html) => html.replace(/<link rel="icon"[^>]*>\n/, '');
const withoutScripts = (html) => html.replace(/<script[^>]*>.*?<\/script>\n?/gs, '');

// The markup floors, from the outputs as built: the served page's folder with
// its index.html, and the single file, each without its scripts.
function writeMarkupFloors(folder) {
  mkdirSync(join(folder, 'floor'));
  for (const file of readdirSync(pageDir)) {
    const data = readFileSync(join(pageDir, file));
    writeFileSync(join(folder, 'floor', file),
        file === 'index.html' ? withoutScripts(data.toString('utf8')) : data);
  }
  writeFileSync(join(folder, 'floor-single.html'),
      withoutScripts(readFileSync(singleFile, 'utf8')));
  return {floor: 'floor/', singleFloor: 'floor-single.html'};
}

function writeBreakdownPages(folder) {
  const pages = {};
  const single = readFileSync(singleFile, 'utf8');
  const served = readFileSync(join(pageDir, 'index.html'), 'utf8');
  for (const [name, change] of [['as built', (html) => html], ['no icon', withoutIcon],
    ['no scripts', withoutScripts], ['no icon, no scripts', (html) => withoutIcon(withoutScripts(html))]]) {
    const slug = name.replace(/[^a-z]+/g, '-');
    mkdirSync(join(folder, `served-${slug}`));
    for (const file of readdirSync(pageDir)) {
      writeFileSync(join(folder, `served-${slug}`, file),
          file === 'index.html' ? change(served) : readFileSync(join(pageDir, file)));
    }
    pages[`served page, ${name}`] = `served-${slug}/`;
    writeFileSync(join(folder, `single-${slug}.html`), change(single));
    pages[`single file, ${name}`] = `single-${slug}.html`;
  }
  return pages;
}

// Loads the bare page and the copies in turns in `engine`, and prints the
// milestones of each: milliseconds from navigation, medians.
async function breakdown(engine, urls) {
  const names = Object.keys(urls);
  const results = Object.fromEntries(names.map((name) => [name, []]));
  for (const name of names) await engine.measure(urls[name], false);
  for (let round = 0; round < rounds; ++round) {
    const order = names.map((_, i) => names[(i + round) % names.length]);
    if (round % 2) order.reverse();
    for (const name of order) results[name].push(await engine.measure(urls[name], false));
  }
  const middle = (name, key) => {
    const values = results[name].map((r) => r[key]).filter((v) => v !== undefined && v !== null);
    return values.length ? median(values) : undefined;
  };
  console.log(`${engine.name}: ${await engine.version()}, ${rounds} loads of each, alternating; ` +
    'milliseconds from navigation, medians.\n');
  console.log('| page | first contentful paint | / bare | parsed (domInteractive) | ' +
    'DOMContentLoaded | load |');
  console.log('|---|---|---|---|---|---|');
  const bare = middle('bare page', 'firstContentfulPaint');
  for (const name of names) {
    const cells = ['firstContentfulPaint', 'parsed', 'contentLoaded', 'loaded'].map(
        (key) => middle(name, key)?.toFixed(1) ?? '–');
    const fcp = middle(name, 'firstContentfulPaint');
    console.log(`| ${name} | ${cells[0]} | ${(fcp / bare).toFixed(2)} | ${cells.slice(1).join(' | ')} |`);
  }
  console.log('');
}

// Each engine that is here, started; a missing one is said and left out.
async function startEngine(name) {
  if (name === 'chromium') return puppeteerEngine('Chromium', await launch());
  if (name === 'firefox') {
    if (!existsSync(firefoxPath)) return `no Firefox at ${firefoxPath}`;
    return puppeteerEngine('Firefox', await puppeteer.launch({browser: 'firefox',
      executablePath: firefoxPath, headless: true, defaultViewport: {width: 800, height: 600}}));
  }
  if (name === 'webkit') {
    if (!existsSync(webDriverPath) || !existsSync(miniBrowserPath)) {
      return `no ${webDriverPath} or ${miniBrowserPath}`;
    }
    if (!process.env.DISPLAY) return 'no display (bench/web/run.sh starts one)';
    return webkitEngine();
  }
  return `no engine called ${name}`;
}

// The machine is shared: its load goes with the figures.
const load = () => loadavg().map((value) => value.toFixed(1)).join('/');
const loadBefore = load();
const bareDir = mkdtempSync(join(tmpdir(), 'memory-types-bare-'));
const browser = await launch();
const pageServer = await serve(pageDir);
const bareServer = await serve(bareDir);
const singleServer = await serve(dirname(singleFile));
try {
  await writeBarePage(browser, pageServer.url, bareDir);
  await browser.close();
  const floors = writeMarkupFloors(bareDir);
  const urls = {
    page: pageServer.url,
    floor: bareServer.url + floors.floor,
    single: singleServer.url + singleFile.split('/').pop(),
    singleFloor: bareServer.url + floors.singleFloor,
    bare: bareServer.url,
  };
  // `measure(engine)` in each engine that starts here, one after another.
  const inEachEngine = async (measure) => {
    for (const name of engineNames) {
      const engine = await startEngine(name);
      if (typeof engine === 'string') {
        console.log(`${name}: not measured, ${engine}.\n`);
        continue;
      }
      try {
        await measure(engine);
      } finally {
        await engine.close();
      }
    }
  };
  if (process.argv.includes('--breakdown')) {
    const pages = writeBreakdownPages(bareDir);
    const breakdownUrls = {'bare page': bareServer.url};
    for (const [name, path] of Object.entries(pages)) breakdownUrls[name] = bareServer.url + path;
    await inEachEngine((engine) => breakdown(engine, breakdownUrls));
  } else {
    await inEachEngine((engine) => bench(engine, urls));
    if (engineNames.includes('chromium') && tabletRounds > 0) {
      const tablet = await launch();
      try {
        await benchSlowTablet(tablet, urls);
      } finally {
        await tablet.close();
      }
    }

    console.log('| file | bytes | gzip -9 |');
    console.log('|---|---|---|');
    let plain = 0;
    let packed = 0;
    for (const name of readdirSync(pageDir).sort()) {
      const data = readFileSync(join(pageDir, name));
      const gzip = gzipSync(data, {level: 9}).length;
      plain += data.length;
      packed += gzip;
      console.log(`| page/${name} | ${data.length} | ${gzip} |`);
    }
    console.log(`| the served page in all | ${plain} | ${packed} |`);
    const single = readFileSync(singleFile);
    console.log(`| single/${singleFile.split('/').pop()} | ${single.length} | ` +
      `${gzipSync(single, {level: 9}).length} |`);
    const bare = readFileSync(join(bareDir, 'index.html'));
    console.log(`| the bare page | ${bare.length} | ${gzipSync(bare, {level: 9}).length} |`);
  }
  console.log(`\nLoad average (1, 5, 15 min): ${loadBefore} at the start, ${load()} at the end.`);
} finally {
  await browser.close();
  await pageServer.close();
  await bareServer.close();
  await singleServer.close();
  rmSync(bareDir, {recursive: true, force: true});
}
