// What every browser suite shares: the engine that runs it, started with
// nothing of its own (no profile, no network services), and a static server
// for a folder, bound to 127.0.0.1 on a port the system picks.
//
// MEMORY_TYPES_ENGINE picks the engine: chromium (the default) and firefox
// are driven by puppeteer-core, over the DevTools protocol and over WebDriver
// BiDi; webkit by selenium-webdriver through WebKitWebDriver, with
// MiniBrowser on an Xvfb of its own.
// Each gives the suites the same page: the part of puppeteer's Page that
// they use. What an engine's driver cannot show is in `engine.lacks`, and a
// suite says so in its output rather than pass in silence.

import {execFile, execFileSync, spawn} from 'node:child_process';
import {EventEmitter} from 'node:events';
import {existsSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, statSync}
  from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize, sep} from 'node:path';

import {after, before} from 'node:test';

import pixelmatch from 'pixelmatch';
import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';
import {Builder, By, Key} from 'selenium-webdriver';
import {findFreePort} from 'selenium-webdriver/net/portprober.js';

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
    console: 'WebKitWebDriver collects no console messages: the page\'s console, errors ' +
        'and refusals are heard from within the page, from the time the driver reaches it; ' +
        'a style sheet refused while it loaded is one that has no sheet',
    requests: 'WebKitWebDriver reports no requests: the server\'s log and the page\'s own ' +
        'resource timing stand for them',
    offline: 'WebKitWebDriver cannot take the browser off the network',
    deviceScale: 'WebKitWebDriver cannot change the screen\'s pixels to the point',
    narrowViewport: 'MiniBrowser\'s window is never narrower than its tool bar: no viewport ' +
        'below about 450 pixels across',
    colourSchemes: 'WebKitGTK takes its colour scheme from the GTK theme of MiniBrowser\'s ' +
        'desktop, which WebKitWebDriver does not set: no dark scheme or forced colours here',
    touch: 'WebKitGTK\'s pointer is the X server\'s mouse, and WebKitWebDriver emulates no ' +
        'touch screen',
    minimumFontSize: 'MiniBrowser takes no minimum font size on its command line and ' +
        'WebKitWebDriver sets none: a reader\'s style sheet that makes every text 24 pixels ' +
        'at least stands for it',
    sharedCache: 'WebKitGTK\'s service worker does not take its install from the page\'s ' +
        'HTTP cache: its first visit fetches the files it keeps a second time',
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
// (in pixels), `coarsePointer` (a touch screen as the primary pointer;
// Chromium's pages are given it with their viewport, `hasTouch`), and in
// Firefox `colourScheme` ('light' or 'dark') and `forcedColours` (the
// reader's own colours in place of the page's, as a high-contrast theme
// gives them; Chromium's driver emulates both for a page).
async function launchChromium({minimumFontSize, hostAlias} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'memory-types-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps',
    '--font-render-hinting=none', '--force-color-profile=srgb', `--user-data-dir=${profile}`,
  ];
  if (minimumFontSize) args.push(`--blink-settings=minimumFontSize=${minimumFontSize}`);
  // A name of a school's network for this machine, which is no secure
  // context as localhost is.
  if (hostAlias) args.push(`--host-resolver-rules=MAP ${hostAlias} 127.0.0.1`);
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

async function launchFirefox({minimumFontSize, coarsePointer, colourScheme, forcedColours} = {}) {
  const prefs = {};
  if (minimumFontSize) {
    for (const script of ['x-cyrillic', 'x-western']) {
      prefs[`font.minimum-size.${script}`] = minimumFontSize;
    }
  }
  // The pointer's capabilities: 1 is coarse, without hover.
  if (coarsePointer) prefs['ui.primaryPointerCapabilities'] = 1;
  if (colourScheme) {
    prefs['layout.css.prefers-color-scheme.content-override'] = colourScheme === 'dark' ? 0 : 1;
  }
  // Always the reader's colours, which is what forced colours are to a page.
  if (forcedColours) prefs['browser.display.document_color_use'] = 2;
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
  if (name === 'webkit' && (settings.colourScheme || settings.forcedColours)) {
    throw new Error(engine.lacks.colourSchemes);
  }
  if (name === 'webkit') return WebKitBrowser.launch();
  throw new Error(`no engine ${name}`);
}

// --- WebKit -------------------------------------------------------------
//
// selenium-webdriver speaks WebDriver to WebKitWebDriver; what that driver
// does not give, the page's console and the clicks of a real pointer, comes
// from within the page and from xdotool. (MiniBrowser would write the
// console to its standard error, but not for the private session that
// automation gives it.)

// How long each step of WebKit's launch may take. A step that does not end
// in time fails the launch saying what it waited for, well within CTest's
// limit for the suite, rather than leave the suite hanging in its start.
const launchStepMs = 45000;

// `promise`, or an error naming `what` once `ms` have gone by without it:
// each wait on a browser has a limit of its own, well within the suite's,
// so that a step that never ends fails the test it is in, by name, rather
// than the whole suite running out of time unexplained.
export async function step(what, promise, ms = 20000) {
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

const within = (what, promise, ms = launchStepMs) => step(`WebKit's launch: ${what}`, promise, ms);

// xdotool on `display`, with a limit of its own (its --sync waits without
// end), failing with `what` it waited for.
function xdotool(display, args, what) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, {env: {...process.env, DISPLAY: display}, encoding: 'utf8',
      timeout: launchStepMs}, (error, stdout) => {
      if (!error) {
        resolve(stdout);
        return;
      }
      const why = error.killed ? `not within ${launchStepMs} ms` : `xdotool: ${error.message}`;
      reject(new Error(`WebKit's launch: ${what}: ${why}`));
    });
  });
}

// An Xvfb on a display number that it picks itself (-displayfd). `started`
// has the process as soon as it runs, so that a launch that fails can end it.
async function startXvfb(started) {
  const xvfb = spawn('Xvfb',
      ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  started(xvfb);
  let errors = '';
  xvfb.stderr.on('data', (data) => { errors += data; });
  const display = await within('Xvfb telling its display number', new Promise((resolve, reject) => {
    let number = '';
    xvfb.stdio[3].on('data', (data) => {
      number += data;
      if (number.includes('\n')) resolve(':' + number.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${errors}`)));
  }));
  return {display, process: xvfb};
}

// Whether process `pid` holds a socket listening at 127.0.0.1:`port`: the
// socket's inode from the system's table, among the process's descriptors.
function listensAt(pid, port) {
  const address = `0100007F:${port.toString(16).toUpperCase().padStart(4, '0')}`;
  const inodes = readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)
      .map((line) => line.trim().split(/\s+/))
      .filter((fields) => fields[1] === address && fields[3] === '0A')
      .map((fields) => `socket:[${fields[9]}]`);
  if (inodes.length === 0) return false;
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        return inodes.includes(readlinkSync(`/proc/${pid}/fd/${fd}`));
      } catch {
        return false;  // closed meanwhile
      }
    });
  } catch {
    return false;  // the process has ended
  }
}

// The processes that process `pid` started and that still run.
function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/)
        .filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// WebKitWebDriver on a free port, once it is the one listening there. The
// port is free when it is picked but may be taken before the driver binds
// it, by another suite's driver among others. The client, which only asks
// whether something answers there, would then talk to that driver, whose
// browser is on another suite's display: the pages it finds are not this
// suite's, and the X pointer's clicks reach a window that is not the driven
// one. So the driver is ours only once its own socket listens; one that
// ends saying that it could not listen gets another port.
async function startWebKitDriver(env, started) {
  for (let attempt = 1; ; ++attempt) {
    const port = await findFreePort('127.0.0.1');
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
        {env, stdio: ['ignore', 'ignore', 'pipe']});
    started(driver);
    let errors = '';
    driver.stderr.on('data', (data) => {
      errors += data;
      process.stderr.write(data);
    });
    const ended = new Promise((resolve) => driver.once('exit', (code, signal) =>
      resolve({code, signal})));
    let over = false;
    const listening = new Promise((resolve) => {
      const look = () => {
        if (over) return;
        if (listensAt(driver.pid, port)) resolve(true);
        else setTimeout(look, 20);
      };
      look();
    });
    const outcome = await within(`WebKitWebDriver listening at 127.0.0.1:${port}`,
        Promise.race([listening, ended])).finally(() => { over = true; });
    if (outcome === true) return {address: `http://127.0.0.1:${port}/`, process: driver};
    if (!/Unable to listen/.test(errors) || attempt === 3) {
      const status = outcome.code ?? outcome.signal;
      throw new Error(`WebKit's launch: WebKitWebDriver ended (${status}) before it listened ` +
          `at 127.0.0.1:${port}: ${errors.trim()}`);
    }
  }
}

const keyNames = {
  Backspace: Key.BACK_SPACE, Tab: Key.TAB, Enter: Key.ENTER, Shift: Key.SHIFT,
  Control: Key.CONTROL, Alt: Key.ALT, Escape: Key.ESCAPE, Space: Key.SPACE,
  PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, End: Key.END, Home: Key.HOME,
  ArrowLeft: Key.ARROW_LEFT, ArrowUp: Key.ARROW_UP, ArrowRight: Key.ARROW_RIGHT,
  ArrowDown: Key.ARROW_DOWN,
};
const keyOf = (name) => keyNames[name] ?? name;

// A script for the driver that calls `fn` with the script's arguments, in
// the page; the driver's own scripts pass the page's policy, a function
// made in the page from a string would not.
const callScript = (fn) =>
  typeof fn === 'string' ? fn : `return (${fn}).apply(null, arguments);`;

// In the page: what it writes to its console, the errors it meets and what
// its policy refuses, from the time this runs; and the inline style sheets
// that the policy refused before (WebKit makes no sheet of them).
function listenInPage() {
  if (window.memoryTypesHeard) return;
  const heard = window.memoryTypesHeard = {lines: [], errors: [], refused: []};
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function(...args) {
      heard.lines.push(args.map(String).join(' '));
      return original.apply(this, args);
    };
  }
  window.addEventListener('error', (event) => heard.errors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => heard.errors.push(String(event.reason)));
  document.addEventListener('securitypolicyviolation', (event) => heard.refused.push([
    !event.blockedURI || event.blockedURI === 'inline' ? 'an inline element' : event.blockedURI,
    event.violatedDirective]));
  for (const style of document.querySelectorAll('style')) {
    if (!style.sheet) heard.refused.push(['an inline element', 'style-src-elem']);
  }
}

class WebKitPage extends EventEmitter {
  constructor(browser) {
    super();
    this.browser = browser;
    this.driver = browser.driver;
    this.size = {width: 800, height: 600};
    this.url = null;
    this.held = [];
    const page = this;
    this.keyboard = {
      press: (key) => page.keys([...page.held, key]),
      down: async (key) => { page.held.push(key); },
      up: async (key) => { page.held = page.held.filter((held) => held !== key); },
      type: async (text) => {
        const actions = page.driver.actions({async: true});
        for (const c of text) actions.keyDown(c).keyUp(c);
        await actions.perform();
      },
    };
    this.mouse = {click: (x, y) => page.pointerClick(x, y)};
  }

  // What the page has heard since the last time, told to its listeners as
  // puppeteer tells its page's: 'console', 'pageerror' and, of its own,
  // 'refused'.
  async drain() {
    const heard = await this.execute(`const heard = window.memoryTypesHeard;
      return heard ? {lines: heard.lines.splice(0), errors: heard.errors.splice(0),
        refused: heard.refused.splice(0)} : null;`);
    for (const line of heard?.lines ?? []) this.emit('console', {text: () => line});
    for (const error of heard?.errors ?? []) this.emit('pageerror', new Error(error));
    for (const [what, directive] of heard?.refused ?? []) this.emit('refused', what, directive);
  }

  async keys(names) {
    const actions = this.driver.actions({async: true});
    for (const name of names) actions.keyDown(keyOf(name));
    for (const name of names.slice().reverse()) actions.keyUp(keyOf(name));
    await actions.perform();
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

  execute(script, args = []) {
    return this.driver.executeScript(script, ...args);
  }

  evaluate(fn, ...args) {
    return this.execute(callScript(fn), args);
  }

  $eval(selector, fn, ...args) {
    return this.execute(`const element = document.querySelector(arguments[0]);
      if (!element) throw new Error('no element ' + arguments[0]);
      return (${fn}).apply(null, [element, ...Array.prototype.slice.call(arguments, 1)]);`,
    [selector, ...args]);
  }

  async $(selector) {
    const [found] = await this.driver.findElements(By.css(selector));
    return found ? new WebKitElement(this, found) : null;
  }

  async focus(selector) {
    await this.$eval(selector, (element) => element.focus());
  }

  // A click at the middle of the element, as puppeteer's.
  async click(selector) {
    const middle = await this.$eval(selector, (element) => {
      element.scrollIntoView({block: 'nearest', inline: 'nearest'});
      const rect = element.getBoundingClientRect();
      return [rect.left + rect.width / 2, rect.top + rect.height / 2];
    });
    await this.pointerClick(...middle);
  }

  // Waits in the page for `fn` to return (or resolve to) something true, as
  // puppeteer's does: an exception that `fn` throws fails the wait at once,
  // and a timeout of 0 waits as long as the driver lets a script run.
  async waitForFunction(fn, {timeout = 30000, polling = 10} = {}, ...args) {
    const outcome = await this.execute(`const args = arguments;
      return new Promise((resolve) => {
        const end = ${timeout} > 0 ? performance.now() + ${timeout} : Infinity;
        const ask = async () => {
          let value;
          try {
            value = await (${fn}).apply(null, args);
          } catch (error) {
            resolve({error: String(error) + '\\n' + (error && error.stack || '')});
            return;
          }
          if (value) resolve({value});
          else if (performance.now() > end) resolve({late: true});
          else setTimeout(ask, ${polling});
        };
        ask();
      });`, args);
    if (outcome.error) throw new Error(`waitForFunction: ${outcome.error}`);
    if (outcome.late) throw new Error(`waitForFunction: not within ${timeout} ms`);
    return outcome.value;
  }

  async goto(url) {
    this.url = url;
    if (!await this.browser.setViewport(this.size.width, this.size.height)) {
      throw new Error(engine.lacks.narrowViewport);
    }
    await this.driver.get(url);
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
    return this.driver.getTitle();
  }

  async screenshot({encoding = 'binary'} = {}) {
    // What the page last changed may not be drawn yet: two frames first.
    await this.execute(`return new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));`);
    const data = await this.driver.takeScreenshot();
    return encoding === 'base64' ? data : Buffer.from(data, 'base64');
  }

  async close() {
    this.url = null;
    await this.driver.get('about:blank');
  }
}

class WebKitElement {
  constructor(page, element) {
    this.page = page;
    this.element = element;
  }

  evaluate(fn, ...args) {
    return this.page.execute(callScript(fn), [this.element, ...args]);
  }

  // What assistive technology is told of the element.
  role() {
    return this.element.getAriaRole();
  }

  name() {
    return this.element.getAccessibleName();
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
    this.xvfb = await startXvfb((xvfb) => { this.xvfb = {process: xvfb}; });
    const {display} = this.xvfb;
    const env = {...process.env, DISPLAY: display};
    const {address} = await startWebKitDriver(env, (driver) => { this.driverProcess = driver; });
    const session = new Builder().usingServer(address).withCapabilities({
      'browserName': 'MiniBrowser',
      'webkitgtk:browserOptions': {
        binary: miniBrowserPath(),
        args: ['--automation'],
      },
    }).build();
    // The driver starts MiniBrowser and waits for it without end: a browser
    // that never answers is one that did not start.
    const started = session.getSession();
    started.catch(() => {});
    await within('WebKitWebDriver making a session (MiniBrowser started and reached)', started);
    this.driver = session;
    await within('the session\'s time limits set',
        this.driver.manage().setTimeouts({script: 120000, pageLoad: 30000}));
    this.chrome = null;
    // The driven browser's window, found on this suite's display by a title
    // of its own: the proof that the session's browser is the one that the
    // X pointer's clicks reach.
    const title = `memory-types-webkit-${process.pid}-${display.slice(1)}`;
    await within('the first page in MiniBrowser',
        this.driver.get(`data:text/html,<title>${title}</title>`));
    const [window] = (await xdotool(display, ['search', '--sync', '--onlyvisible', '--name',
      title], `the driven MiniBrowser's window, titled ${title}, on display ${display}`))
        .trim().split('\n');
    // With no window manager, the window would not have the keyboard's focus,
    // and WebKit draws no focus ring in a view that does not: the window is
    // given it, and a click of the X pointer into the view passes it on.
    await xdotool(display, ['windowfocus', '--sync', window, 'mousemove', '--sync', '--window',
      window, '10', '200', 'click', '1'], `the focus given to MiniBrowser's window ${window}`);
  }

  // Where the viewport's top left corner is on the X screen: the window's
  // chrome is its tool bar above the view.
  async viewportOnScreen() {
    const rect = await this.driver.manage().window().getRect();
    return [rect.x + this.chrome[0], rect.y + this.chrome[1]];
  }

  // Makes the window's viewport `width` by `height`; false if the window
  // cannot be that narrow or that low (engine.lacks.narrowViewport).
  async setViewport(width, height) {
    const window = this.driver.manage().window();
    const viewport = () => this.driver.executeScript('return [innerWidth, innerHeight]');
    if (!this.chrome) {
      const rect = await window.getRect();
      const [innerWidth, innerHeight] = await viewport();
      this.chrome = [rect.width - innerWidth, rect.height - innerHeight];
    }
    const wanted = {width: width + this.chrome[0], height: height + this.chrome[1]};
    await window.setRect(wanted);
    const rect = await window.getRect();
    if (rect.width !== wanted.width || rect.height !== wanted.height) return false;
    // The page hears of its new size a little later than the window has it,
    // and its resize handlers have run before the next frame.
    await this.driver.executeScript(`return new Promise((resolve) => {
      const end = performance.now() + 10000;
      const ask = () => {
        if (innerWidth === arguments[0] && innerHeight === arguments[1] ||
            performance.now() > end) {
          requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
        } else {
          setTimeout(ask, 20);
        }
      };
      ask();
    });`, width, height);
    const inner = await viewport();
    if (inner[0] !== width || inner[1] !== height) {
      throw new Error(`a viewport of ${width}x${height}: ${inner} within 10000 ms`);
    }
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
    return `WebKitGTK ${(await this.driver.getCapabilities()).getBrowserVersion()}`;
  }

  async close() {
    // A session whose browser no longer answers is left to the driver's end.
    if (this.driver) await within('the session ended', this.driver.quit()).catch(() => {});
    this.driver = null;
    // The driver is ended and waited for, and what it started with it: a
    // browser that never answered would outlive it, holding the driver's
    // output open and the suite with it.
    const driver = this.driverProcess;
    if (driver && driver.exitCode === null && driver.signalCode === null) {
      const started = childrenOf(driver.pid);
      const ended = new Promise((resolve) => driver.once('exit', resolve));
      driver.kill();
      await ended;
      for (const pid of started) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
    }
    driver?.stderr.destroy();
    const xvfb = this.xvfb?.process;
    if (xvfb && xvfb.exitCode === null) {
      const ended = new Promise((resolve) => xvfb.once('exit', resolve));
      xvfb.kill();
      await ended;
    }
  }
}

// --- Pages and servers ----------------------------------------------------

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the files of `folder` and nothing else; `requests` lists every
// path asked for, and `addresses` each with its query. `wasmType` is the
// type it gives .wasm files. A slow link
// (`latencyMs` before each answer, then `bytesPerSecond`) stands for a
// school's.
export async function serve(folder, {wasmType = 'application/wasm', latencyMs = 0,
  bytesPerSecond = 0} = {}) {
  const requests = [];
  const addresses = [];
  const send = (response, bytes) => {
    if (!bytesPerSecond) {
      response.end(bytes);
      return;
    }
    // A slice each 50 ms, at the link's rate.
    const slice = Math.max(1, Math.round(bytesPerSecond / 20));
    let at = 0;
    const next = () => {
      if (response.destroyed) return;
      response.write(bytes.subarray(at, at + slice));
      at += slice;
      if (at < bytes.length) setTimeout(next, 50);
      else response.end();
    };
    next();
  };
  const server = createServer((request, response) => setTimeout(() => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(path);
    addresses.push(request.url);
    const file = normalize(join(folder, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(normalize(folder) + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      const type = extname(file) === '.wasm' ? wasmType : types[extname(file)];
      const bytes = readFileSync(file);
      response.writeHead(200, {'Content-Type': type ?? 'application/octet-stream',
        'Content-Length': bytes.length});
      send(response, bytes);
    } catch {
      response.writeHead(404).end();
    }
  }, latencyMs));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    addresses,
    // A page left open keeps its connection alive: end it rather than wait.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// From each document that `page` loads next: the label's text in the
// window that its markup carries, read before anything takes its place
// (the script's window, or the reason why the page cannot start), as
// window.memoryTypesEarlyLabel. It tells which build's markup was served, as
// the label's text in the script's window tells which build's program runs.
export function watchEarlyWindow(page) {
  return page.evaluateOnNewDocument(() => {
    const read = (early) => {
      window.memoryTypesEarlyLabel ??= early.querySelector('h1 + div')?.textContent ?? null;
    };
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.removedNodes) if (node.id === 'early-window') read(node);
      }
    }).observe(document, {childList: true, subtree: true});
    document.addEventListener('DOMContentLoaded', () => {
      const early = document.getElementById('early-window');
      if (early) read(early);
    });
  });
}

// The layout table, as the page's build wrote it.
export function layoutTable() {
  const table = JSON.parse(readFileSync(process.env.MEMORY_TYPES_LAYOUT_JSON, 'utf8'));
  table.byId = Object.fromEntries(table.controls.map((control) => [control.id, control]));
  return table;
}

// A new page of `browser` (or of a browser context) at `url`, with what it
// writes to the console, its errors, what its policy refused and every
// request it makes recorded where the driver tells them; resolves once the
// program's window is there. An error of the page, or a
// script or style sheet that its policy refuses, while it loads fails at
// once, saying what it was, rather than when the wait runs out. `offline`
// cuts the page off the network before it loads.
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
  let loadError = null;
  const loadFailed = new Promise((resolve, reject) => {
    failLoad = (error) => {
      loadError ??= error;
      reject(error);
    };
  });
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
  // icon refused is one that the browser asked for by itself. puppeteer's
  // pages hear the violation events from before the page's own script;
  // WebKit's page tells what it heard once the driver reaches it
  // (engine.lacks.console).
  const refused = (what, directive) => {
    page.refused.push(`${what} (${directive})`);
    if (/^(script|style)-src/.test(directive)) {
      failLoad(new Error(`the page's policy refused ${what} (${directive})`));
    }
  };
  if (page instanceof WebKitPage) {
    page.on('refused', refused);
  } else {
    await page.exposeFunction('memoryTypesRefused', refused);
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (event) => {
        const what = !event.blockedURI || event.blockedURI === 'inline' ? 'an inline element'
          : event.blockedURI;
        window.memoryTypesRefused(what, event.violatedDirective);
      });
    });
  }
  await Promise.race([
    // The program's window in the document: it goes in whole, once Form_Load
    // has run. Where the focus is then is for the suites to check.
    page.goto(url, {waitUntil: 'load'}).then(() => page.waitForFunction(
        (ids) => ids.some((id) => document.getElementById(id)?.isConnected),
        {timeout: 10000}, reference.controls.map((control) => control.id))),
    loadFailed,
  ]);
  await page.drain?.();
  if (loadError) throw loadError;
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

// The timer's period as the page shows it: the slider is moved away from
// `share` at once each time it comes back, `count` times, and the times at
// which it is seen back (by the page's own clock, looking every few
// milliseconds) give the intervals between ticks. Their median, which a tick
// that a busy machine runs late moves little, in milliseconds.
export async function tickPeriod(page, share, count = 12) {
  const times = await page.evaluate((wanted, n) => new Promise((resolve, reject) => {
    const slider = document.getElementById('Slider1_0');
    const away = wanted === '0' ? '1' : '0';
    const seen = [];
    const end = performance.now() + n * 1000;
    slider.value = away;
    const look = () => {
      if (slider.value === wanted) {
        seen.push(performance.now());
        slider.value = away;
        if (seen.length === n + 1) {
          resolve(seen);
          return;
        }
      }
      if (performance.now() > end) reject(new Error(`${seen.length} ticks in ${n} s`));
      else setTimeout(look, 1);
    };
    look();
  }), String(share), count);
  const intervals = times.slice(1).map((time, i) => time - times[i]).sort((a, b) => a - b);
  return intervals[Math.floor(intervals.length / 2)];
}

// How far the median interval may lie from the reference's tick: a quarter
// of it, which a period of one and a half ticks is well outside.
export const tickTolerance = reference.tickMs / 4;

// Says that `what` of test `t` could not be tested, and why: in its output
// as it comes, and as the test's skip (all of its reasons), which
// verdict.mjs turns into the suite's skip once all else has passed. The
// rest of the test still runs, and a failure still fails it.
export function notTested(t, what, why) {
  t.diagnostic(`not tested: ${what}: ${why}`);
  t.notTested = [...t.notTested ?? [], `${what}: ${why}`];
  t.skip(t.notTested.join('; '));
}

// Where `move` takes the slider from `share`.
export function sliderTarget(move, share) {
  return move.to ?? share + move.by;
}

// The element that assistive technology finds by `role` and `name`, or
// null: puppeteer asks the engine's accessibility tree; WebKit's driver is
// asked for the computed role and name of each element of the window that
// is not inert (an inert element is not told to assistive technology at
// all). A driver's error is the test's error, not a control not found.
export async function findByRole(page, role, name) {
  if (engine.name !== 'webkit') return page.$(`aria/${name}[role="${role}"]`);
  for (const element of await told(page)) {
    if (element.told.role === role && element.told.name === name) return element;
  }
  return null;
}

// The elements of the window and of a dialog in WebKit's page, each with
// the role and name that the driver tells of it. The driver fails to tell
// of an element that is not in the accessibility tree: one that is not
// shown, or inert, is left out so; for any other, its error is the test's.
async function told(page) {
  const elements = await page.execute(`return Array.from(
      document.querySelectorAll('#MainForm *, dialog, dialog *'))
    .map((element) => [element, element.checkVisibility() && !element.closest('[inert]')]);`);
  const found = [];
  for (const [handle, shown] of elements) {
    const element = new WebKitElement(page, handle);
    try {
      element.told = {role: await element.role(), name: await element.name()};
    } catch (error) {
      if (shown) throw error;
      continue;
    }
    found.push(element);
  }
  return found;
}

// Every element that assistive technology finds by `role`, in the
// document's order.
export async function findAllByRole(page, role) {
  if (engine.name !== 'webkit') return page.$$(`aria/[role="${role}"]`);
  const found = [];
  for (const element of await told(page)) {
    if (element.told.role === role) found.push(element);
  }
  return found;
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

// What the page wrote to its console and the errors it met, up to now.
export async function heard(page) {
  await page.drain?.();
  return {lines: page.consoleLines, errors: page.pageErrors};
}

// The pixels of a PNG as {width, height, data (RGBA), at(x, y) -> [red,
// green, blue]}.
export function decodePng(png) {
  const image = PNG.sync.read(png);
  return {
    width: image.width,
    height: image.height,
    data: image.data,
    at: (x, y) => Array.from(image.data.subarray((y * image.width + x) * 4,
        (y * image.width + x) * 4 + 3)),
  };
}

// How far apart two colours may be and still be the same point: about 8
// levels of a grey, for the shading of an edge.
const sameColour = 0.02;

// The points, as [x, y], where two screenshots of the same size differ in
// colour (pixelmatch, with no point let off as anti-aliasing); the sizes,
// as one point, where they are not of one size.
export function differingPoints(one, other) {
  const [a, b] = [decodePng(one), decodePng(other)];
  if (a.width !== b.width || a.height !== b.height) return [[a.width, a.height]];
  const mask = new PNG({width: a.width, height: a.height});
  pixelmatch(a.data, b.data, mask.data, a.width, a.height,
      {threshold: sameColour, includeAA: true, diffMask: true});
  const points = [];
  for (let point = 0; point < a.width * a.height; ++point) {
    if (mask.data[point * 4 + 3] !== 0) points.push([point % a.width, Math.floor(point / a.width)]);
  }
  return points;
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
