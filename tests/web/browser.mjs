// What every browser suite shares: the system's Chromium, started headless
// with nothing of its own (no profile, no network services), and a static
// server for a folder, bound to 127.0.0.1 on a port the system picks.

import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize, sep} from 'node:path';

import {after, before} from 'node:test';

import puppeteer from 'puppeteer-core';

// MEMORY_TYPES_CHROMIUM names the browser; else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.MEMORY_TYPES_CHROMIUM) return process.env.MEMORY_TYPES_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found: set MEMORY_TYPES_CHROMIUM');
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'memory-types-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps',
    '--font-render-hinting=none', '--force-color-profile=srgb', `--user-data-dir=${profile}`,
  ];
  // Chromium refuses its sandbox to root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    // Scroll bars are part of what a user sees.
    ignoreDefaultArgs: ['--hide-scrollbars'],
    defaultViewport: {width: 800, height: 600},
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, {recursive: true, force: true});
    }
  };
  return browser;
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the files of `folder` and nothing else; `requests` lists every
// path asked for. `wasmType` is the type it gives .wasm files.
export async function serve(folder, {wasmType = 'application/wasm'} = {}) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(path);
    const file = normalize(join(folder, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(normalize(folder) + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      const type = extname(file) === '.wasm' ? wasmType : types[extname(file)];
      response.writeHead(200, {'Content-Type': type ?? 'application/octet-stream'});
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    // A page left open keeps its connection alive: end it rather than wait.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// The layout table, as the page's build has it.
export function layoutTable() {
  const output = execFileSync(process.execPath,
      ['--no-experimental-fetch', process.env.MEMORY_TYPES_LAYOUT_JSON], {encoding: 'utf8'});
  const table = JSON.parse(output);
  table.byId = Object.fromEntries(table.controls.map((control) => [control.id, control]));
  return table;
}

// A new page of `browser` (or of a browser context) at `url`, with what it
// writes to the console, its errors, the scripts its policy refused and
// every request it makes recorded; resolves once the window is there (the
// text box has the focus). An error of the page or a refused script while
// it loads fails at once, saying what it was, rather than when the wait
// runs out. `offline` cuts the page off the network before it loads.
export async function openPage(browser, url, {viewport = {width: 800, height: 600},
  offline = false} = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (offline) await page.setOfflineMode(true);
  page.consoleLines = [];
  page.pageErrors = [];
  page.refused = [];
  page.requests = [];
  let failLoad;
  const loadFailed = new Promise((resolve, reject) => { failLoad = reject; });
  loadFailed.catch(() => {});  // only while loading does anyone wait for it
  page.on('console', (message) => page.consoleLines.push(message.text()));
  page.on('pageerror', (error) => {
    page.pageErrors.push(error.message);
    // Firefox also reports here what its policy kept out of the page, such
    // as the icon that the browser asks for by itself; what the page's own
    // content meets comes as a violation event, below.
    if (!error.message.startsWith('Content-Security-Policy:')) {
      failLoad(new Error(`the page's error: ${error.message}`));
    }
  });
  page.on('request', (request) => page.requests.push(request.url()));
  // A script or style sheet refused is the page's own that does not run; an
  // icon refused is one that the browser asked for by itself.
  await page.exposeFunction('memoryTypesRefused', (what, directive) => {
    page.refused.push(`${what} (${directive})`);
    if (/^(script|style)-src/.test(directive)) {
      failLoad(new Error(`the page's policy refused ${what} (${directive})`));
    }
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      const what = !event.blockedURI || event.blockedURI === 'inline' ? 'an inline element'
        : event.blockedURI;
      window.memoryTypesRefused(what, event.violatedDirective);
    });
  });
  await Promise.race([
    page.goto(url, {waitUntil: 'load'}).then(() => page.waitForFunction(
        () => document.activeElement?.id === 'Text1_0', {timeout: 10000})),
    loadFailed,
  ]);
  return page;
}

// The window's reference: each control's place and colour at 96 dpi, the
// shares, the tick and the slider's moves, shared with the desktop suites.
export const reference = JSON.parse(readFileSync(
    new URL('../reference/window-at-96-dpi.json', import.meta.url), 'utf8'));

// Waits, polling often, until predicate(...args) holds in the page, which a
// tick is to bring about: no longer than a tick and the reference's margin,
// so that a slower timer fails.
export async function waitForTick(page, predicate, ...args) {
  await page.waitForFunction(predicate,
      {timeout: reference.tickMs + reference.tickMarginMs, polling: 5}, ...args);
}

// Where `move` takes the slider from `share`.
export function sliderTarget(move, share) {
  return move.to ?? share + move.by;
}

// The colour of each point of a screenshot of `page`, as [red, green, blue],
// read back through a canvas in a page of its own.
export async function pixelsAt(browser, page, points) {
  const png = await page.screenshot({encoding: 'base64'});
  const reader = await browser.newPage();
  try {
    return await reader.evaluate(async (data, wanted) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return wanted.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)));
    }, png, points);
  } finally {
    await reader.close();
  }
}

// Each control's rectangle (an option button's: its label's) relative to
// the window, and the window's own on the page, as [left, top, width, height].
export async function places(page, ids) {
  return page.evaluate((wanted) => {
    const rectOf = (element) => {
      const rect = element.getBoundingClientRect();
      return [rect.left, rect.top, rect.width, rect.height];
    };
    const window = rectOf(document.getElementById('MainForm'));
    const controls = Object.fromEntries(wanted.map((id) => {
      const element = document.getElementById(id);
      const rect = rectOf(element.type === 'radio' ? element.closest('label') : element);
      return [id, [rect[0] - window[0], rect[1] - window[1], rect[2], rect[3]]];
    }));
    return {window, controls};
  }, ids);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Hooks of the running suite that start the browser and a server for
// `folder` before its tests, open the page, hand all three to `opened`,
// and end them after the tests.
export function servedPage(folder, opened) {
  const session = {};
  before(async () => {
    session.browser = await launch();
    session.server = await serve(folder);
    session.page = await openPage(session.browser, session.server.url);
    opened(session);
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
  });
}
