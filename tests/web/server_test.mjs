// The served page where schools put it: on nginx and on Apache as Debian
// ships them, at the root of a site and under a sub-path, in Chromium and
// Firefox. It loads and runs, a first visit asks for each file once, it
// installs, opens with the server gone and takes a new build switched in
// whole; a site's own policy header either lets it run or the page says
// why it cannot; and a first visit while a new build is copied over the
// served one, file by file, runs one build whole or says that it cannot,
// never a mix of the two and never a window that only looks alive.

import assert from 'node:assert/strict';
import {copyFileSync, cpSync, mkdtempSync, opendirSync, readFileSync, readdirSync, renameSync,
  rmSync, symlinkSync, utimesSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launch, layoutTable, notTested, openPage} from './browser.mjs';
import {makeReadable, serverMissing, startServer} from './servers.mjs';

const table = layoutTable();
const buildA = process.env.MEMORY_TYPES_PAGE_DIR;
const buildB = process.env.MEMORY_TYPES_CHANGED_PAGE_DIR;
const labelA = table.byId.Label1_0.text;
const labelB = labelA + ' (2)';
const texts = JSON.parse(readFileSync(
    new URL('../../tools/page/page_texts.json', import.meta.url), 'utf8'));

// The policy that the page documents for a site's server, and the common
// hardening line without the word that WebAssembly needs.
const documentedPolicy = 'default-src \'self\'; script-src \'self\' \'wasm-unsafe-eval\'';
const hardeningPolicy = 'default-src \'self\'';

// How long a first visit may take to show its window or its reason.
const visitBound = 15000;

// Each wait has a limit of its own and says what it waited for.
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

const engines = {};
before(async () => {
  engines.Chromium = await step('Chromium started', launch('chromium'));
  engines.Firefox = await step('Firefox started', launch('firefox'));
});
after(async () => {
  for (const [name, engine] of Object.entries(engines)) {
    await step(`${name} closed`, engine.close()).catch((error) => {
      engine.process()?.kill('SIGKILL');
      throw error;
    });
  }
});

// A site's folder: build A in releases/a, served through the symlink
// `current`, which an update switches in one step. Build A was put up an
// hour ago, as a live build was: a server's validators (Last-Modified, and
// nginx's ETag of time and size) tell a file apart from one of the same size
// copied within the same second.
function makeSite() {
  const dir = mkdtempSync(join(tmpdir(), 'memory-types-site-'));
  cpSync(buildA, join(dir, 'releases', 'a'), {recursive: true});
  const anHourAgo = new Date(Date.now() - 3600 * 1000);
  for (const name of readdirSync(join(dir, 'releases', 'a'))) {
    utimesSync(join(dir, 'releases', 'a', name), anHourAgo, anHourAgo);
  }
  symlinkSync(join('releases', 'a'), join(dir, 'current'));
  makeReadable(dir);
  return {
    dir,
    current: join(dir, 'current'),
    served: join(dir, 'releases', 'a'),
    // The documented update: the new build copied whole into a new folder,
    // then the symlink switched by a rename.
    switchTo(build, name) {
      cpSync(build, join(dir, 'releases', name), {recursive: true});
      makeReadable(join(dir, 'releases', name));
      symlinkSync(join('releases', name), join(dir, 'next'));
      renameSync(join(dir, 'next'), join(dir, 'current'));
    },
    remove: () => rmSync(dir, {recursive: true, force: true}),
  };
}

// A site and `kind`'s server for it at `path`, with `header`, for body;
// both go afterwards.
async function withServer(kind, path, body, header = null) {
  const site = makeSite();
  let server;
  try {
    server = await step(`${kind} started`,
        startServer(kind, {folder: site.current, path, header}));
    await body({site, server});
  } finally {
    await server?.close();
    site.remove();
  }
}

// A browser context of its own, as a device that never saw the page has.
async function withContext(engine, body) {
  const context = await step('a browser context', engines[engine].createBrowserContext());
  try {
    return await body(context);
  } finally {
    await step('the context closed', context.close());
  }
}

// From each document that `page` loads next: the label's text in the
// window that its markup carries, read before anything replaces it. It
// tells which build's markup was served, as the program's label tells
// which build's program runs.
function watchEarlyWindow(page) {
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

// What a page shows: the markup's label, the program's, whether the text
// box has the focus, the reason shown in the window's place, and what is
// left of the early picture and of the window.
const shownOf = (page) => step('what the page shows', page.evaluate(() => ({
  early: window.memoryTypesEarlyLabel ?? null,
  label: document.getElementById('Label1_0')?.textContent ?? null,
  focused: document.activeElement?.id === 'Text1_0',
  failure: document.querySelector('#start-failure p')?.textContent ?? null,
  earlyLeft: document.getElementById('early-window') !== null,
  windowLeft: document.getElementById('MainForm') !== null,
})));

// A click on the last option shows its share, 45.
async function runs(page) {
  await step('a click on the last option', page.click('#Option1_3'));
  assert.equal(await step('the slider read', page.$eval('#Slider1_0', (slider) => slider.value)),
      '45');
}

// A first visit's outcome at `url` in a fresh context of `engine`: 'A
// whole' or 'B whole' (the markup's label and the program's of one build,
// and it runs), 'cannot start: <reason>' with the early picture and the
// window gone, or what else it showed ('mixed', 'dead', ...), with the
// page's errors.
async function firstVisit(engine, url) {
  return withContext(engine, async (context) => {
    const page = await step('a page', context.newPage());
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await step('the early window watched', watchEarlyWindow(page));
    await step(`${url} loaded`, page.goto(url, {waitUntil: 'domcontentloaded'}));
    const ended = await page.waitForFunction(() => document.activeElement?.id === 'Text1_0' ||
        document.getElementById('start-failure') !== null, {timeout: visitBound, polling: 50})
        .then(() => true, () => false);
    const shown = await shownOf(page);
    const reason = Object.keys(texts.cannotStart).find(
        (key) => texts.cannotStart[key] === shown.failure);
    let outcome;
    if (!ended) {
      outcome = `dead: neither the window nor a reason within ${visitBound} ms`;
    } else if (shown.failure !== null) {
      outcome = shown.earlyLeft || shown.windowLeft ? 'a reason beside a window' :
        `cannot start: ${reason ?? shown.failure}`;
    } else if (shown.early !== shown.label) {
      outcome = `mixed: markup ${shown.early === labelB ? 'B' : 'A'}, ` +
          `program ${shown.label === labelB ? 'B' : 'A'}`;
    } else {
      outcome = {[labelA]: 'A whole', [labelB]: 'B whole'}[shown.label] ??
          `an unknown label: ${shown.label}`;
      if (outcome.endsWith('whole')) {
        await runs(page).catch((error) => { outcome = `${outcome} that does not run: ${error}`; });
      }
    }
    return {outcome, errors};
  });
}

// The requests of a first visit in the server's log, each file once: its
// path (the folder's own standing for its index.html) and the statuses it
// was answered with, for each file asked for more than once or answered
// other than 200.
function repeatedOrFailed(requests) {
  const byFile = new Map();
  for (const {path, status} of requests) {
    const file = path.endsWith('/') ? path + 'index.html' : path;
    byFile.set(file, [...byFile.get(file) ?? [], status]);
  }
  return {
    files: [...byFile.keys()].sort(),
    wrong: [...byFile].filter(([, statuses]) => statuses.length > 1 || statuses[0] !== 200),
  };
}

// The names of the build's files that its worker keeps, and its cache.
function workerFiles(folder) {
  const worker = readFileSync(join(folder, 'sw.js'), 'utf8');
  return {
    cache: JSON.parse(/^const CACHE = ("[^"]*");$/m.exec(worker)[1]),
    count: Object.keys(JSON.parse(/^const FILES = (\{[^}]*\});$/m.exec(worker)[1])).length,
  };
}

// Resolves once `page`'s worker is ready and its cache holds every file
// of the build.
async function workerFilled(page, folder) {
  const {cache, count} = workerFiles(folder);
  await step('the worker ready and its cache filled', page.waitForFunction(
      async (name, wanted) => {
        await navigator.serviceWorker.ready;
        if (!await caches.has(name)) return false;
        return (await (await caches.open(name)).keys()).length === wanted;
      }, {timeout: 0, polling: 50}, cache, count));
}

// `page` reloaded, up to its window (the text box has the focus).
async function reloaded(page, what) {
  await step(`${what}: the reload's load event`, page.reload({waitUntil: 'load'}));
  await step(`${what}: the window after the reload`, page.waitForFunction(
      () => document.activeElement?.id === 'Text1_0', {timeout: 0}));
}

const servers = ['nginx', 'apache'];
const paths = [['at the root', '/'], ['under a sub-path', '/memory-types/']];

for (const kind of servers) {
  for (const [where, path] of paths) {
    for (const engine of ['Chromium', 'Firefox']) {
      const name = `${engine}, ${kind} ${where}`;
      const missing = serverMissing(kind);

      test(`${name}: the page runs, a first visit asks for each file once, it installs, ` +
          'opens with the server gone and takes a new build switched in whole', async (t) => {
        if (missing) {
          notTested(t, `the page on ${kind}`, missing);
          return;
        }
        await withServer(kind, path, async ({site, server}) => withContext(engine,
            async (context) => {
              const page = await step('the first visit', openPage(context, server.url));
              await runs(page);
              await workerFilled(page, buildA);
              const {files, wrong} = repeatedOrFailed(await server.requests());
              t.diagnostic(`a first visit asked for ${files.join(' ')}`);
              assert.deepEqual(wrong, [], 'asked for more than once, or not answered 200');
              for (const file of ['index.html', 'index.js', 'index.wasm', 'sw.js']) {
                assert.ok(files.includes(path + file), `${path}${file} asked for`);
              }

              // An app installs from a profile's own window, not a private one.
              if (engine === 'Chromium') {
                const own = await step('the page in the browser\'s own context',
                    openPage(engines.Chromium, server.url));
                try {
                  await workerFilled(own, buildA);
                  const session = await step('a CDP session', own.createCDPSession());
                  const {installabilityErrors} = await step('the installability errors',
                      session.send('Page.getInstallabilityErrors'));
                  assert.deepEqual(installabilityErrors, []);
                } finally {
                  await step('the page closed', own.close());
                }
              }

              await step(`${kind} stopped`, server.stop());
              await watchEarlyWindow(page);
              await reloaded(page, 'with the server gone');
              await runs(page);
              const tab = await step('a new tab with the server gone',
                  openPage(context, server.url));
              await runs(tab);
              await step('the new tab closed', tab.close());

              await step(`${kind} started again`, server.start());
              const before = (await server.requests()).length;
              site.switchTo(buildB, 'b');
              await reloaded(page, 'the new build switched in');
              const shown = await shownOf(page);
              const asked = (await server.requests()).slice(before)
                  .map(({path, query, status}) => `${path}${query ? '?' + query : ''} ${status}`);
              assert.deepEqual({early: shown.early, label: shown.label},
                  {early: labelB, label: labelB}, `the reload asked for: ${asked.join(', ')}`);
              await runs(page);
              assert.deepEqual(page.pageErrors, []);
              assert.deepEqual(page.refused, []);
            }));
      });

      test(`${name}: with the documented policy header the page runs; with ` +
          `"${hardeningPolicy}" alone it says why it cannot`, async (t) => {
        if (missing) {
          notTested(t, `the page on ${kind} with a policy header`, missing);
          return;
        }
        const header = (value) => ({name: 'Content-Security-Policy', value});
        await withServer(kind, path, async ({server}) => withContext(engine, async (context) => {
          const page = await step('the page', openPage(context, server.url));
          await runs(page);
          assert.deepEqual(page.refused, [], 'refused by the policy');
          assert.deepEqual(page.pageErrors, []);
        }), header(documentedPolicy));
        await withServer(kind, path, async ({server}) => {
          const {outcome} = await firstVisit(engine, server.url);
          assert.equal(outcome, 'cannot start: policy');
        }, header(hardeningPolicy));
      });

      test(`${name}: a first visit during a copy of a new build over the served one, ` +
          'file by file, runs one build whole or says it cannot', async (t) => {
        if (missing) {
          notTested(t, `a copy over the page on ${kind}`, missing);
          return;
        }
        const bad = [];
        const visit = async (server, state, allowed) => {
          const {outcome, errors} = await firstVisit(engine, server.url);
          const told = [...new Set(errors)].join('; ');
          t.diagnostic(`${state}: ${outcome}${told ? ` (the page's errors: ${told})` : ''}`);
          if (!allowed.includes(outcome)) bad.push(`${state}: ${outcome}`);
        };
        const either = ['A whole', 'B whole', 'cannot start: files'];

        // cp: each file written in place, in the order the folder lists them.
        const listed = [];
        const listing = opendirSync(buildB);
        for (let entry; (entry = listing.readSync()) !== null;) listed.push(entry.name);
        listing.closeSync();
        // rsync: sorted names, each into a temporary file renamed over the old.
        const sorted = readdirSync(buildB).sort();
        const orders = [
          ['cp', listed, (from, to) => copyFileSync(from, to)],
          ['rsync', sorted, (from, to, folder, file) => {
            const temporary = join(folder, `.${file}.tmp`);
            copyFileSync(from, temporary);
            renameSync(temporary, to);
          }],
        ];
        for (const [tool, names, copy] of orders) {
          await withServer(kind, path, async ({site, server}) => {
            for (const [index, file] of names.entries()) {
              copy(join(buildB, file), join(site.served, file), site.served, file);
              await visit(server, `${tool}, ${index + 1} of ${names.length} (${file})`, either);
            }
          });
        }

        // B's markup and program with its WebAssembly half written.
        await withServer(kind, path, async ({site, server}) => {
          for (const file of ['index.html', 'index.js']) {
            copyFileSync(join(buildB, file), join(site.served, file));
          }
          writeFileSync(join(site.served, 'index.wasm'),
              readFileSync(join(buildB, 'index.wasm')).subarray(0, 16000));
          await visit(server, 'B\'s markup and program, its WebAssembly cut at 16000 bytes',
              ['cannot start: files']);
        });
        assert.deepEqual(bad, []);
      });
    }
  }
}
