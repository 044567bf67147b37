// The served page where schools put it: on nginx and on Apache as Debian
// ships them, at the root of a site and under a sub-path, in Chromium and
// Firefox. It loads and runs, a first visit asks for each file once, it
// installs, opens with the server gone and takes a new build switched in
// whole; a site's own policy header either lets it run or the page says
// why it cannot; and a first visit while a new build is copied over the
// served one, file by file, runs one build whole or says that it cannot,
// never a mix of the two and never a window that only looks alive, while a
// device with the app keeps the old build whole. The servers take the
// hosting section's own lines for their policy and compression.

import assert from 'node:assert/strict';
import {copyFileSync, cpSync, mkdtempSync, opendirSync, readFileSync, readdirSync, renameSync,
  rmSync, symlinkSync, utimesSync, writeFileSync} from 'node:fs';
import {get} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {gunzipSync} from 'node:zlib';

import {launch, layoutTable, notTested, openPage, step, watchEarlyWindow}
  from './browser.mjs';
import {makeReadable, serverMissing, startServer} from './servers.mjs';

const table = layoutTable();
// The two builds as they are when the suite starts: a build of the tree
// while it runs does not change them under its tests.
const builds = mkdtempSync(join(tmpdir(), 'memory-types-builds-'));
const buildA = join(builds, 'a');
const buildB = join(builds, 'b');
cpSync(process.env.MEMORY_TYPES_PAGE_DIR, buildA, {recursive: true});
cpSync(process.env.MEMORY_TYPES_CHANGED_PAGE_DIR, buildB, {recursive: true});
const labelA = table.byId.Label1_0.text;
const labelB = labelA + ' (2)';
const texts = JSON.parse(readFileSync(
    new URL('../../tools/page/page_texts.json', import.meta.url), 'utf8'));

// The common hardening line, without the word that WebAssembly needs.
const hardeningPolicy = 'default-src \'self\'';

// The line of a server's config that the hosting section gives, by its
// first words: the suite's servers take them as they are written there.
const hosting = readFileSync(new URL('../../docs/hosting.md', import.meta.url), 'utf8');
function documented(start) {
  const line = hosting.split('\n').find((text) => text.startsWith(`    ${start}`));
  assert.ok(line, `docs/hosting.md gives a line "${start} ..."`);
  return line.trim();
}
const documentedLines = {
  nginx: {policy: 'add_header Content-Security-Policy', compression: 'gzip_types'},
  apache: {policy: 'Header always set Content-Security-Policy',
    compression: 'AddOutputFilterByType DEFLATE'},
};

// How long a first visit may take to show its window or its reason.
const visitBound = 15000;


const engines = {};
before(async () => {
  engines.Chromium = await step('Chromium started', launch('chromium'));
  engines.Firefox = await step('Firefox started', launch('firefox'));
});
after(async () => {
  rmSync(builds, {recursive: true, force: true});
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
//
// A new build switched in carries the same file times as the old (as two
// release zips of one date do, or a copy that keeps times): a worker file of
// the same size then has the same validators as the old one, and only its
// content tells them apart.
function makeSite() {
  const dir = mkdtempSync(join(tmpdir(), 'memory-types-site-'));
  cpSync(buildA, join(dir, 'releases', 'a'), {recursive: true});
  const anHourAgo = new Date(Date.now() - 3600 * 1000);
  const dateBack = (folder) => {
    for (const name of readdirSync(folder)) utimesSync(join(folder, name), anHourAgo, anHourAgo);
  };
  dateBack(join(dir, 'releases', 'a'));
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
      dateBack(join(dir, 'releases', name));
      makeReadable(join(dir, 'releases', name));
      symlinkSync(join('releases', name), join(dir, 'next'));
      renameSync(join(dir, 'next'), join(dir, 'current'));
    },
    remove: () => rmSync(dir, {recursive: true, force: true}),
  };
}

// A site and `kind`'s server for it at `path` (with startServer's `header`
// and `lines`), for body; both go afterwards.
async function withServer(kind, path, body, settings = {}) {
  const site = makeSite();
  let server;
  try {
    server = await step(`${kind} started`,
        startServer(kind, {folder: site.current, path, ...settings}));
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

// What `page`, just (re)loaded, ends in: 'A whole' or 'B whole' (the
// markup's label and the program's of one build, and it runs), 'cannot
// start: <reason>' with the early picture and the window gone, or what else
// it showed ('mixed', 'dead', ...).
async function outcomeOf(page) {
  const ended = await page.waitForFunction(() => document.activeElement?.id === 'Text1_0' ||
      document.getElementById('start-failure') !== null, {timeout: visitBound, polling: 50})
      .then(() => true, () => false);
  const shown = await shownOf(page);
  const reason = Object.keys(texts.cannotStart).find(
      (key) => texts.cannotStart[key] === shown.failure);
  if (!ended) return `dead: neither the window nor a reason within ${visitBound} ms`;
  if (shown.failure !== null) {
    return shown.earlyLeft || shown.windowLeft ? 'a reason beside a window' :
      `cannot start: ${reason ?? shown.failure}`;
  }
  if (shown.early !== shown.label) {
    return `mixed: markup ${shown.early === labelB ? 'B' : 'A'}, ` +
        `program ${shown.label === labelB ? 'B' : 'A'}`;
  }
  const outcome = {[labelA]: 'A whole', [labelB]: 'B whole'}[shown.label];
  if (!outcome) return `an unknown label: ${shown.label}`;
  return runs(page).then(() => outcome, (error) => `${outcome} that does not run: ${error}`);
}

// A page of `context` that hears its errors and watches its early window.
async function watchedPage(context) {
  const page = await step('a page', context.newPage());
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await step('the early window watched', watchEarlyWindow(page));
  return page;
}

// A first visit's outcome at `url`, in a fresh context of `engine`, with
// the page's errors.
async function firstVisit(engine, url) {
  return withContext(engine, async (context) => {
    const page = await watchedPage(context);
    await step(`${url} loaded`, page.goto(url, {waitUntil: 'domcontentloaded'}));
    return {outcome: await outcomeOf(page), errors: page.errors};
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

// GET `url` as a browser asks (gzip accepted): its status, the type and
// encoding of its answer, where it redirects, and its size on the wire
// against the file's own.
function fetched(url) {
  return step(`GET ${url}`, new Promise((resolve, reject) => {
    const asked = get(url, {headers: {'Accept-Encoding': 'gzip'}, agent: false}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const body = Buffer.concat(chunks);
        const encoding = response.headers['content-encoding'] ?? null;
        resolve({status: response.statusCode, location: response.headers.location ?? null,
          type: response.headers['content-type']?.split(';')[0] ?? null, encoding,
          size: body.length, length: encoding === 'gzip' ? gunzipSync(body).length : body.length});
      });
    });
    asked.on('error', reject);
  }));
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
    const missing = serverMissing(kind);

    test(`${kind} ${where}: as the hosting section says, the folder's address without its ` +
        'slash leads to it, the style comes as text/css and the WebAssembly as ' +
        'application/wasm, and the compression line compresses the page\'s files', async (t) => {
      if (missing) {
        notTested(t, `what ${kind} answers`, missing);
        return;
      }
      const compressible = ['index.html', 'index.css', 'start.js', 'index.js', 'index.wasm'];
      const sizes = async (server) => {
        const found = {};
        for (const file of compressible) found[file] = await fetched(server.url + file);
        return found;
      };
      await withServer(kind, path, async ({server}) => {
        if (path !== '/') {
          const bare = await fetched(server.url.slice(0, -1));
          assert.ok([301, 302].includes(bare.status), `${bare.status} for the bare address`);
          assert.equal(new URL(bare.location, server.url).href, server.url);
        }
        const answered = await sizes(server);
        assert.equal(answered['index.css'].type, 'text/css');
        assert.equal(answered['index.wasm'].type, 'application/wasm');
        t.diagnostic(`compressed by default: ${compressible.filter(
            (file) => answered[file].encoding === 'gzip').join(' ') || 'none'}`);
      });
      const line = documented(documentedLines[kind].compression);
      await withServer(kind, path, async ({server}) => {
        const answered = await sizes(server);
        assert.deepEqual(compressible.filter((file) => answered[file].encoding !== 'gzip'), [],
            `not compressed with "${line}"`);
        const total = (key) => Object.values(answered).reduce((sum, file) => sum + file[key], 0);
        t.diagnostic(`with "${line}": ${total('size')} bytes on the wire for ` +
            `${total('length')} bytes of ${compressible.join(' ')}`);
      }, {lines: line});
    });

    for (const engine of ['Chromium', 'Firefox']) {
      const name = `${engine}, ${kind} ${where}`;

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

      test(`${name}: with the hosting section's policy line the page runs; with ` +
          `"${hardeningPolicy}" alone it says why it cannot`, async (t) => {
        if (missing) {
          notTested(t, `the page on ${kind} with a policy header`, missing);
          return;
        }
        await withServer(kind, path, async ({server}) => withContext(engine, async (context) => {
          const page = await step('the page', openPage(context, server.url));
          await runs(page);
          assert.deepEqual(page.refused, [], 'refused by the policy');
          assert.deepEqual(page.pageErrors, []);
        }), {lines: documented(documentedLines[kind].policy)});
        await withServer(kind, path, async ({server}) => {
          const {outcome} = await firstVisit(engine, server.url);
          assert.equal(outcome, 'cannot start: policy');
        }, {header: {name: 'Content-Security-Policy', value: hardeningPolicy}});
      });

      test(`${name}: a first visit during a copy of a new build over the served one, ` +
          'file by file, runs one build whole or says it cannot; a device with the app ' +
          'keeps the old build whole until the new one is', async (t) => {
        if (missing) {
          notTested(t, `a copy over the page on ${kind}`, missing);
          return;
        }
        const bad = [];
        const either = ['A whole', 'B whole', 'cannot start: files'];
        const visit = async (server, state, allowed) => {
          const {outcome, errors} = await firstVisit(engine, server.url);
          const told = [...new Set(errors)].join('; ');
          t.diagnostic(`${state}: ${outcome}${told ? ` (the page's errors: ${told})` : ''}`);
          if (!allowed.includes(outcome)) bad.push(`${state}: ${outcome}`);
        };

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
          await withServer(kind, path, async ({site, server}) => withContext(engine,
              async (context) => {
                // The device that had the app before the copy began.
                const device = await watchedPage(context);
                await step('the device\'s visit', device.goto(server.url, {waitUntil: 'load'}));
                assert.equal(await outcomeOf(device), 'A whole');
                await workerFilled(device, buildA);
                let deviceHas = 'A whole';
                for (const [index, file] of names.entries()) {
                  copy(join(buildB, file), join(site.served, file), site.served, file);
                  const state = `${tool}, ${index + 1} of ${names.length} (${file})`;
                  await visit(server, state, either);
                  const before = (await server.requests()).length;
                  await step('the device\'s reload',
                      device.reload({waitUntil: 'domcontentloaded'}));
                  const now = await outcomeOf(device);
                  // A file of the other build refused by its digest on the way, and
                  // asked for again, is told; what the pupil is shown is the check.
                  const heard = [...new Set(device.errors.splice(0))].join('; ');
                  t.diagnostic(`${state}, the device with the app: ${now}` +
                      `${heard ? ` (the page's errors: ${heard})` : ''}`);
                  // Where the server has the new build's worker and the device
                  // keeps the old: what the reload asked the server for.
                  if (now === 'A whole' && names.indexOf('sw.js') <= index) {
                    const asked = (await server.requests()).slice(before).map(
                        ({path, query, status}) => `${path}${query ? '?' + query : ''} ${status}`);
                    t.diagnostic(`  the reload asked for: ${asked.join(', ')}`);
                  }
                  // Once the new build is whole, the old one never comes back.
                  const allowed = deviceHas === 'B whole' ? ['B whole'] : ['A whole', 'B whole'];
                  if (!allowed.includes(now)) bad.push(`${state}, the device: ${now}`);
                  deviceHas = now;
                }
                if (deviceHas !== 'B whole') bad.push(`the device after the copy: ${deviceHas}`);
              }));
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
