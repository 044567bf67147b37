// What every browser suite shares: the engine that runs it, started with
// nothing of its own (no profile, no network services), and a static server
// for a folder, bound to 127.0.0.1 on a port the system picks.
//
// MEMORY_TYPES_ENGINE picks the engine: chromium (the default) and firefox
// are driven by puppeteer-core, over the DevTools protocol and over WebDriver
// BiDi; webkit by WebKitWebDriver and MiniBrowser on an Xvfb of its own.
// Each gives the suites the same page: the part of puppeteer's Page that
// they use. What an engine's driver cannot show is in `engine.lacks`, and a
// suite says so in its output rather than pass in silence.

import {execFileSync, spawn} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {createServer as createNetServer} from 'node:net';
import {tmpdir} from 'node:os';
import {extname, join, normalize, sep} from 'node:path';
import {inflateSync} from 'node:zlib';

import {after, before} from 'node:test';

import puppeteer from 'puppeteer-core';

export const engineName = process.env.MEMORY_TYPES_ENGINE || 'chromium';

// What each engine's driver cannot do, with the words a suite prints.
const lacking = {
  chromium: {},
  firefox: {
    accessibilityTree: 'Firefox over WebDriver BiDi gives no accessibility tree to its driver',
  },
  webkit: {
    accessibilityTree: 'WebKitWebDriver gives each element\'s computed role and name, ' +
        'not the accessibility tree',
    console: 'WebKitWebDriver collects no console messages: the page\'s console is read ' +
        'from within the page, from the time the driver reaches it',
    requests: 'WebKitWebDriver reports no requests: the server\'s log and the page\'s own ' +
        'resource timing stand for them',
    offline: 'WebKitWebDriver cannot take the browser off the network',
    deviceScale: 'WebKitWebDriver cannot change the screen\'s pixels to the point',
    narrowViewport: 'MiniBrowser\'s window is never narrower than its tool bar: no viewport ' +
        'below about 450 pixels across',
    touch: 'WebKitGTK\'s pointer is the X server\'s mouse, and WebKitWebDriver emulates no ' +
        'touch screen',
    minimumFontSize: 'MiniBrowser takes no minimum font size on its command line and ' +
        'WebKitWebDriver sets none: a reader\'s style sheet that makes every text 24 pixels ' +
        'at least stands for it',
    steadyScrollBar: 'WebKitGTK lays the text box\'s scroll bar over its text for a while ' +
        'after a page is shown, then fades it: the bar\'s strip is left out when two shots ' +
        'are compared',
  },
};
export const engine = {name: engineName, lacks: lacking[engineName] ?? {}};
if (!lacking[engineName]) throw new Error(`MEMORY_TYPES_ENGINE: no engine ${engineName}`);

function commandPath(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// MEMORY_TYPES_CHROMIUM names the browser; else the first chromium on PATH.
export function chromiumPath() {
  const path = process.env.MEMORY_TYPES_CHROMIUM ||
      commandPath(['chromium', 'chromium-browser', 'google-chrome']);
  if (!path) throw new Error('no Chromium found: set MEMORY_TYPES_CHROMIUM');
  return path;
}

// MEMORY_TYPES_FIREFOX names the browser; else Firefox ESR or Firefox on PATH.
export function firefoxPath() {
  const path = process.env.MEMORY_TYPES_FIREFOX || commandPath(['firefox-esr', 'firefox']);
  if (!path) throw new Error('no Firefox found: set MEMORY_TYPES_FIREFOX');
  return path;
}

// MEMORY_TYPES_MINIBROWSER names WebKit's browser; else the one beside the
// system's WebKitGTK library.
export function miniBrowserPath() {
  if (process.env.MEMORY_TYPES_MINIBROWSER) return process.env.MEMORY_TYPES_MINIBROWSER;
  const libraries = readdirSync('/usr/lib').map((name) => join('/usr/lib', name));
  for (const lib of ['/usr/lib', ...libraries]) {
    for (const version of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const path = join(lib, version, 'MiniBrowser');
      if (existsSync(path)) return path;
    }
  }
  throw new Error('no MiniBrowser found: set MEMORY_TYPES_MINIBROWSER');
}

// A reader's settings that a browser takes at its start: `minimumFontSize`
// (in pixels) and `coarsePointer` (a touch screen as the primary pointer;
// Chromium's pages are given it with their viewport, `hasTouch`).
async function launchChromium({minimumFontSize} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'memory-types-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps',
    '--font-render-hinting=none', '--force-color-profile=srgb', `--user-data-dir=${profile}`,
  ];
  if (minimumFontSize) args.push(`--blink-settings=minimumFontSize=${minimumFontSize}`);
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

async function launchFirefox({minimumFontSize, coarsePointer} = {}) {
  const prefs = {};
  if (minimumFontSize) {
    for (const script of ['x-cyrillic', 'x-western']) {
      prefs[`font.minimum-size.${script}`] = minimumFontSize;
    }
  }
  // The pointer's capabilities: 1 is coarse, without hover.
  if (coarsePointer) prefs['ui.primaryPointerCapabilities'] = 1;
  // puppeteer makes (and removes) a profile of its own, with the updates,
  // telemetry and other services of the browser turned off.
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath(),
    headless: true,
    extraPrefsFirefox: prefs,
    defaultViewport: {width: 800, height: 600},
  });
}

// The browser of `name` (MEMORY_TYPES_ENGINE's by default). Its pages are
// puppeteer's, or for WebKit pages of the same shape.
export async function launch(name = engineName, settings = {}) {
  if (name === 'chromium') return launchChromium(settings);
  if (name === 'firefox') return launchFirefox(settings);
  if (name === 'webkit' && settings.minimumFontSize) throw new Error(engine.lacks.minimumFontSize);
  if (name === 'webkit' && settings.coarsePointer) throw new Error(engine.lacks.touch);
  if (name === 'webkit') return WebKitBrowser.launch();
  throw new Error(`no engine ${name}`);
}

// --- WebKit -------------------------------------------------------------

const freePort = () => new Promise((resolve, reject) => {
  const probe = createNetServer();
  probe.once('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const {port} = probe.address();
    probe.close(() => resolve(port));
  });
});

// Waits for `ready` to hold, asking every 20 ms, for `limit` ms at most.
async function until(ready, limit, what) {
  const end = Date.now() + limit;
  for (;;) {
    try {
      if (await ready()) return;
    } catch {
      // not yet
    }
    if (Date.now() > end) throw new Error(`${what}: not within ${limit} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// An Xvfb on a display number that it picks itself (-displayfd).
async function startXvfb() {
  const xvfb = spawn('Xvfb',
      ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  let errors = '';
  xvfb.stderr.on('data', (data) => { errors += data; });
  const display = await new Promise((resolve, reject) => {
    let number = '';
    xvfb.stdio[3].on('data', (data) => {
      number += data;
      if (number.includes('\n')) resolve(':' + number.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${errors}`)));
  });
  return {display, process: xvfb};
}

const keyNames = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', Space: '\uE00D', PageUp: '\uE00E', PageDown: '\uE00F',
  End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015',
};
const keyOf = (name) => keyNames[name] ?? name;

// A script for the driver that calls `fn` with the script's arguments, in
// the page; the driver's own scripts pass the page's policy, a function
// made in the page from a string would not.
const callScript = (fn) =>
  typeof fn === 'string' ? fn : `return (${fn}).apply(null, arguments);`;

// In the page: what it writes to its console and the errors it meets, from
// the time this runs.
function listenInPage() {
  if (window.memoryTypesHeard) return;
  const heard = window.memoryTypesHeard = {lines: [], errors: []};
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function(...args) {
      heard.lines.push(args.map(String).join(' '));
      return original.apply(this, args);
    };
  }
  window.addEventListener('error', (event) => heard.errors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => heard.errors.push(String(event.reason)));
  document.addEventListener('securitypolicyviolation',
      (event) => heard.errors.push(`${event.violatedDirective} blocked ${event.blockedURI}`));
}

class WebKitPage {
  constructor(browser) {
    this.browser = browser;
    this.size = {width: 800, height: 600};
    this.url = null;
    this.held = [];
    const page = this;
    this.keyboard = {
      press: (key) => page.keys([...page.held, key]),
      down: async (key) => { page.held.push(key); },
      up: async (key) => { page.held = page.held.filter((held) => held !== key); },
      type: (text) => page.actions([...text].flatMap((c) => [
        {type: 'keyDown', value: c}, {type: 'keyUp', value: c}])),
    };
    this.mouse = {click: (x, y) => page.pointerClick(x, y)};
  }

  command(method, path, body) {
    return this.browser.command(method, path, body);
  }

  on() {
    // No events from this driver: see engine.lacks.
  }

  async keys(names) {
    const down = names.map((name) => ({type: 'keyDown', value: keyOf(name)}));
    const up = names.slice().reverse().map((name) => ({type: 'keyUp', value: keyOf(name)}));
    await this.actions([...down, ...up]);
  }

  async actions(keyActions) {
    await this.command('POST', 'actions',
        {actions: [{type: 'key', id: 'keyboard', actions: keyActions}]});
    await this.command('DELETE', 'actions');
  }

  // A click of the X pointer at the viewport's point (x, y): WebKitWebDriver's
  // own clicks take the keyboard's focus from the view, after which WebKit
  // draws no focus ring. Resolves once the page has had the button's release.
  async pointerClick(x, y) {
    const heard = await this.execute(`if (!window.memoryTypesReleases) {
        window.memoryTypesReleases = {count: 0};
        document.addEventListener('mouseup', () => ++window.memoryTypesReleases.count, true);
      }
      return window.memoryTypesReleases.count;`);
    const [left, top] = await this.browser.viewportOnScreen();
    execFileSync('xdotool', ['mousemove', String(Math.round(left + x)),
      String(Math.round(top + y)), 'click', '1'],
    {env: {...process.env, DISPLAY: this.browser.xvfb.display}});
    await this.waitForFunction((count) => window.memoryTypesReleases.count > count,
        {timeout: 10000}, heard);
  }

  async execute(script, args = []) {
    return this.command('POST', 'execute/sync', {script, args});
  }

  evaluate(fn, ...args) {
    return this.execute(callScript(fn), args);
  }

  $eval(selector, fn, ...args) {
    return this.execute(`const element = document.querySelector(arguments[0]);
      return (${fn}).apply(null, [element, ...Array.prototype.slice.call(arguments, 1)]);`,
    [selector, ...args]);
  }

  async $(selector) {
    const found = await this.command('POST', 'element', {using: 'css selector', value: selector})
        .catch(() => null);
    return found && new WebKitElement(this, Object.values(found)[0]);
  }

  async focus(selector) {
    await this.$eval(selector, (element) => element.focus());
  }

  // A click at the middle of the element, as puppeteer's.
  async click(selector) {
    const middle = await this.$eval(selector, (element) => {
      if (!element) return null;
      element.scrollIntoView({block: 'nearest', inline: 'nearest'});
      const rect = element.getBoundingClientRect();
      return [rect.left + rect.width / 2, rect.top + rect.height / 2];
    });
    if (!middle) throw new Error(`no element ${selector}`);
    await this.pointerClick(...middle);
  }

  // Waits in the page for `fn` to return something true, as puppeteer's does.
  async waitForFunction(fn, {timeout = 30000, polling = 10} = {}, ...args) {
    const found = await this.execute(`const args = arguments;
      return new Promise((resolve) => {
        const end = Date.now() + ${timeout};
        const ask = () => {
          let value;
          try { value = (${fn}).apply(null, args); } catch (error) { value = false; }
          if (value) resolve({value});
          else if (Date.now() > end) resolve(null);
          else setTimeout(ask, ${polling});
        };
        ask();
      });`, args);
    if (!found) throw new Error(`waitForFunction: not within ${timeout} ms`);
    return found.value;
  }

  async goto(url) {
    this.url = url;
    if (!await this.browser.setViewport(this.size.width, this.size.height)) {
      throw new Error(engine.lacks.narrowViewport);
    }
    await this.command('POST', 'url', {url});
    await this.execute(`(${listenInPage})()`);
  }

  async setViewport({width, height, deviceScaleFactor = 1}) {
    if (deviceScaleFactor !== 1) throw new Error(engine.lacks.deviceScale);
    if (!await this.browser.setViewport(width, height)) {
      await this.browser.setViewport(this.size.width, this.size.height);
      throw new Error(engine.lacks.narrowViewport);
    }
    this.size = {width, height};
  }

  viewport() {
    return {...this.size, deviceScaleFactor: 1};
  }

  async setOfflineMode() {
    throw new Error(engine.lacks.offline);
  }

  async title() {
    return this.evaluate(() => document.title);
  }

  async heard() {
    return (await this.evaluate(() => window.memoryTypesHeard)) ?? {lines: [], errors: []};
  }

  async screenshot({encoding = 'binary'} = {}) {
    // What the page last changed may not be drawn yet: two frames first.
    await this.execute(`return new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));`);
    const data = await this.command('GET', 'screenshot');
    return encoding === 'base64' ? data : Buffer.from(data, 'base64');
  }

  async close() {
    this.url = null;
    await this.command('POST', 'url', {url: 'about:blank'});
  }
}

class WebKitElement {
  constructor(page, id) {
    this.page = page;
    this.id = id;
  }

  evaluate(fn, ...args) {
    return this.page.execute(callScript(fn), [
      {'element-6066-11e4-a52e-4f735466cecf': this.id}, ...args]);
  }

  // What assistive technology is told of the element.
  role() {
    return this.page.command('GET', `element/${this.id}/computedrole`);
  }

  name() {
    return this.page.command('GET', `element/${this.id}/computedlabel`);
  }
}

// WebKitWebDriver on a port of its own, with MiniBrowser in automation mode
// on an Xvfb of its own: one window, which each new page takes over.
class WebKitBrowser {
  static async launch() {
    const browser = new WebKitBrowser();
    try {
      await browser.start();
    } catch (error) {
      await browser.close();
      throw error;
    }
    return browser;
  }

  async start() {
    this.xvfb = await startXvfb();
    const port = await freePort();
    this.base = `http://127.0.0.1:${port}`;
    this.driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
        {env: {...process.env, DISPLAY: this.xvfb.display}, stdio: ['ignore', 'ignore', 'pipe']});
    this.driverErrors = '';
    this.driver.stderr.on('data', (data) => { this.driverErrors += data; });
    await until(async () => (await (await fetch(`${this.base}/status`)).json()).value.ready,
        10000, 'WebKitWebDriver');
    const created = await this.request('POST', '/session', {capabilities: {alwaysMatch: {
      'browserName': 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: miniBrowserPath(), args: ['--automation']},
    }}});
    this.session = created.sessionId;
    await this.command('POST', 'timeouts', {script: 120000, pageLoad: 30000});
    this.chrome = null;
    // With no window manager, the window would not have the keyboard's focus,
    // and WebKit draws no focus ring in a view that does not: the window is
    // given it, and a click of the X pointer into the view passes it on.
    const env = {...process.env, DISPLAY: this.xvfb.display};
    // (xdotool's --sync waits without end: a limit of its own for each.)
    const [window] = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class',
      'MiniBrowser'], {env, encoding: 'utf8', timeout: 30000}).trim().split('\n');
    execFileSync('xdotool', ['windowfocus', '--sync', window, 'mousemove', '--sync', '--window',
      window, '10', '200', 'click', '1'], {env, timeout: 30000});
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {method,
      headers: {'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body)});
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(`WebKitWebDriver ${method} ${path}: ${answer.value?.error}: ` +
          `${answer.value?.message}`);
    }
    return answer.value;
  }

  command(method, path, body) {
    return this.request(method, `/session/${this.session}/${path}`,
        method === 'POST' ? body ?? {} : undefined);
  }

  // Where the viewport's top left corner is on the X screen: the window's
  // chrome is its tool bar above the view.
  async viewportOnScreen() {
    const rect = await this.command('GET', 'window/rect');
    return [rect.x + this.chrome[0], rect.y + this.chrome[1]];
  }

  // Makes the window's viewport `width` by `height`; false if the window
  // cannot be that narrow or that low (engine.lacks.narrowViewport).
  async setViewport(width, height) {
    const viewport = () => this.command('POST', 'execute/sync',
        {script: 'return [innerWidth, innerHeight]', args: []});
    if (!this.chrome) {
      const rect = await this.command('GET', 'window/rect');
      const [innerWidth, innerHeight] = await viewport();
      this.chrome = [rect.width - innerWidth, rect.height - innerHeight];
    }
    const wanted = {width: width + this.chrome[0], height: height + this.chrome[1]};
    const rect = await this.command('POST', 'window/rect', wanted);
    if (rect.width !== wanted.width || rect.height !== wanted.height) return false;
    // The page hears of its new size a little later than the window has it.
    let inner = [];
    await until(async () => {
      inner = await viewport();
      return inner[0] === width && inner[1] === height;
    }, 10000, `a viewport of ${width}x${height} (${inner})`);
    // Its resize handlers have run before the next frame.
    await this.command('POST', 'execute/sync', {args: [], script: `return new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));`});
    return true;
  }

  async newPage() {
    return new WebKitPage(this);
  }

  // One window, one set of cookies: the browser is its own context.
  async createBrowserContext() {
    return {newPage: () => this.newPage(), close: async () => {}};
  }

  async version() {
    return `WebKitGTK ${execFileSync(miniBrowserPath(), ['--version'], {encoding: 'utf8',
      env: {...process.env, DISPLAY: this.xvfb.display}}).trim()}`;
  }

  async close() {
    if (this.session) await this.request('DELETE', `/session/${this.session}`).catch(() => {});
    this.session = null;
    for (const child of [this.driver, this.xvfb?.process]) {
      if (!child || child.exitCode !== null) continue;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill();
      await ended;
    }
  }
}

// --- Pages and servers ----------------------------------------------------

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
// writes to the console, its errors, what its policy refused and every
// request it makes recorded where the driver tells them; resolves once the
// window is there (the text box has the focus). Where the driver can say
// so, an error of the page, or a script or style sheet that its policy
// refuses, while it loads fails at once, saying what it was, rather than
// when the wait runs out. `offline` cuts the page off the network before it
// loads.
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
  // icon refused is one that the browser asked for by itself. (WebKit's
  // driver can run nothing in a page before the page's own script.)
  if (page.exposeFunction && page.evaluateOnNewDocument) {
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
  }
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

// The element that assistive technology finds by `role` and `name`, or
// null: puppeteer asks the engine's accessibility tree; WebKit's driver is
// asked for the computed role and name of each element of the window.
export async function findByRole(page, role, name) {
  if (engine.name !== 'webkit') return page.$(`aria/${name}[role="${role}"]`);
  const count = await page.evaluate(() => {
    const all = document.querySelectorAll('#MainForm *, dialog, dialog *');
    all.forEach((element, i) => element.setAttribute('data-probe', String(i)));
    return all.length;
  });
  for (let i = 0; i < count; ++i) {
    const element = await page.$(`[data-probe="${i}"]`);
    // The driver fails to tell of some elements, those of an inert window.
    const told = await Promise.all([element.role(), element.name()]).catch(() => []);
    if (told[0] === role && told[1] === name) return element;
  }
  return null;
}

const axeSource = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url),
    'utf8');

// The accessibility audit of the page as it is now: each rule that fails, as
// {id, impact, targets}. axe-core goes into the page by the driver, which the
// page's policy does not stop. It runs the rules of WCAG 2.2 up to AA and
// the best practices, with the target size, which axe leaves out unless
// asked.
export async function audit(page) {
  if (!await page.evaluate(() => typeof window.axe === 'object')) {
    await page.evaluate(`${axeSource};0`);
  }
  return page.evaluate(async () => {
    const results = await window.axe.run(document, {resultTypes: ['violations'],
      runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa',
        'best-practice']},
      rules: {'target-size': {enabled: true}}});
    return results.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      targets: violation.nodes.map((node) => node.target.join(' ')),
    }));
  });
}

// What the page wrote to its console and the errors it met, as far as the
// engine's driver can tell (engine.lacks.console).
export async function heard(page) {
  if (!page.heard) return {lines: page.consoleLines, errors: page.pageErrors};
  return page.heard();
}

// The pixels of a PNG (8 bits to a channel, not interlaced) as
// {width, height, at(x, y) -> [red, green, blue]}.
export function decodePng(png) {
  const chunks = [];
  let width = 0;
  let height = 0;
  let channels = 0;
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('a PNG of another depth or interlaced');
      channels = {0: 1, 2: 3, 4: 2, 6: 4}[data[9]];
    }
    if (type === 'IDAT') chunks.push(data);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      pixels[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return {
    width,
    height,
    at: (x, y) => {
      const start = y * stride + x * channels;
      return channels < 3 ? [pixels[start], pixels[start], pixels[start]]
                          : Array.from(pixels.subarray(start, start + 3));
    },
  };
}

// WCAG's contrast ratio of two colours, [red, green, blue] each.
export function contrast(one, other) {
  const luminance = (colour) => {
    const [r, g, b] = colour.map((value) => {
      const c = value / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// The colour of each point of a screenshot of `page`, as [red, green, blue].
export async function pixelsAt(page, points) {
  const image = decodePng(await page.screenshot({encoding: 'binary'}));
  return points.map(([x, y]) => image.at(x, y));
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

// Gives the page `viewport` and resolves once the page has it and has drawn
// a frame since, its resize handlers run.
export async function resize(page, viewport) {
  await page.setViewport(viewport);
  await page.waitForFunction((width, height) => innerWidth === width && innerHeight === height,
      {timeout: 10000}, viewport.width, viewport.height);
  await page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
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
