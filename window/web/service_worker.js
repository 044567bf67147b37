// The served page's service worker: it keeps the page's files, all of one
// build, so that the page opens with no network after its first visit.
// make_page.py writes in the build's files with their SHA-256 and a cache
// name made from them: a new build is a new worker with a new cache, filled
// whole before it takes over. It takes over at once, open tabs and all, and
// the old cache goes. Each navigation first asks the server which build it
// has, so that the reload that finds a new build already shows it, whole;
// a tab left open runs on with the files it has already loaded (it fetches
// none later). The page asks for its script and WebAssembly by addresses
// that name their content ("index.js?v=..."), so whichever worker answers
// and whatever it remembers, a page gets those of its own build: no page
// ever gets some files of one build and some of another.

const CACHE = '{{{ CACHE }}}';
const PREFIX = '{{{ PREFIX }}}';
const FILES = {{{ FILES }}};

const scope = new URL('./', self.location.href);

// The longest that a navigation waits for the server to name its build: a
// captive or stalled network costs a reload no more than this, and no
// network at all nothing. Once the server has named a new build, which is
// rare, the navigation waits for its install up to the longer bound:
// Firefox holds a worker's own update() back by a second, and Chromium at
// times took five on a busy machine, while the whole build is about 20 KB
// compressed. A new build that comes later still takes over, for the next
// load.
const CHECK_WAIT_MS = 2000;
const NEW_BUILD_WAIT_MS = 8000;

// A file's SHA-256 as the build's list writes it ("sha256-" and base64).
function digestOf(bytes) {
  return crypto.subtle.digest('SHA-256', bytes).then(function(digest) {
    return 'sha256-' + btoa(String.fromCharCode.apply(null, new Uint8Array(digest)));
  });
}

// Every file of the build, each checked against the build's digest before
// any goes into the cache: a server caught halfway through an update fails
// the install, and the old worker stays. A file is taken from the browser's
// HTTP cache where it is there, as it is on a first visit, which has just
// loaded the page's files (the page itself under the address of the
// folder): a first visit downloads each file once. Only a file that is not
// this build's there is fetched again, from the server.
function fetchChecked(name) {
  function get(address, mode) {
    return fetch(new URL(address, scope), {cache: mode}).then(function(response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.clone().arrayBuffer().then(digestOf).then(function(digest) {
        if (digest !== FILES[name]) throw new Error(name + ' is not of this build');
        return [name, response];
      });
    });
  }
  // Fetched again, the answer replaces what the browser's cache held.
  return get(name === 'index.html' ? './' : name, 'force-cache').catch(function() {
    return get(name, 'reload');
  });
}

self.addEventListener('install', function(event) {
  event.waitUntil(Promise.all(Object.keys(FILES).map(fetchChecked)).then(function(fetched) {
    return caches.open(CACHE).then(function(cache) {
      return Promise.all(fetched.map(function(entry) {
        return cache.put(new URL(entry[0], scope), entry[1]);
      }));
    }).catch(function(error) {
      // A cache that did not get every file is no build's: none is left.
      return caches.delete(CACHE).then(function() { throw error; });
    });
  }).then(function() {
    // Only a build whose every file is in its cache gets here; without this
    // it would wait for every tab of the page to close, which a Chromebook
    // left open never does.
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.startsWith(PREFIX) && name !== CACHE;
    }).map(function(name) { return caches.delete(name); }));
  }).then(function() {
    // The tabs that an older worker served, and a first visit's, are served
    // from this build's cache from now on.
    return self.clients.claim();
  }));
});

// The cache of the build that the server has now, named in its worker
// script, fetched whole past the browser's HTTP cache, and kept there for
// the browser's own check for a new worker: a new build's worker of the same
// size and file time as the old has the same validators on some servers
// (nginx's ETag), and a revalidation against the old one's would answer that
// nothing had changed.
function cacheOnServer(signal) {
  return fetch(self.location.href, {cache: 'reload', signal: signal}).then(function(response) {
    if (!response.ok) throw new Error('sw.js: ' + response.status);
    return response.text();
  }).then(function(code) {
    const named = /^const CACHE = ("[^"\n]*");$/m.exec(code);
    if (!named) throw new Error('sw.js names no cache');
    return JSON.parse(named[1]);
  });
}

// Resolves once `worker` has installed, its build whole in its cache;
// fails if its install fails.
function installed(worker) {
  return new Promise(function(resolve, reject) {
    function check() {
      if (worker.state === 'redundant') reject(new Error('the new build was refused'));
      else if (worker.state !== 'installing') resolve();
    }
    worker.addEventListener('statechange', check);
    check();
  });
}

// The worker of the build that the server has, which the browser is asked
// to install now. The registration may learn of it after update() has
// answered, so it is also awaited as it is found.
function newWorker() {
  const registration = self.registration;
  const found = new Promise(function(resolve) {
    registration.addEventListener('updatefound', function() {
      resolve(registration.installing);
    }, {once: true});
  });
  return registration.update().then(function() {
    return registration.installing || registration.waiting || found;
  });
}

// Before a navigation is answered: when the server names another build, the
// browser is asked to install it now, rather than beside the navigation,
// and once it has installed its cache serves this navigation and what the
// page then loads. It cannot be waited on to activate: it activates only
// once this worker has no event in hand, this navigation included.
// Resolves with the cache to answer the navigation from.
function cacheForNavigation() {
  const abort = new AbortController();
  let timer;
  let stopCheck;
  const late = new Promise(function(resolve) {
    stopCheck = setTimeout(function() {
      abort.abort();
      resolve(CACHE);
    }, CHECK_WAIT_MS);
    timer = setTimeout(resolve, NEW_BUILD_WAIT_MS, CACHE);
  });
  const checked = cacheOnServer(abort.signal).then(function(cache) {
    clearTimeout(stopCheck);
    if (cache === CACHE) return CACHE;
    return newWorker().then(installed).then(function() {
      return caches.has(cache);
    }).then(function(whole) {
      return whole ? cache : CACHE;
    });
  }).catch(function() {
    // No network, no answer, or a build refused: the page as this worker
    // has it.
    return CACHE;
  });
  return Promise.race([checked, late]).then(function(cache) {
    clearTimeout(stopCheck);
    clearTimeout(timer);
    return cache;
  });
}

// The version in a file's address: the first 16 hexadecimal digits of its
// SHA-256 (make_page.py's named_by_content).
function versionOf(bytes) {
  return crypto.subtle.digest('SHA-256', bytes).then(function(digest) {
    return Array.from(new Uint8Array(digest).slice(0, 8), function(byte) {
      return byte.toString(16).padStart(2, '0');
    }).join('');
  });
}

// A file named by its content, from whichever of the app's caches holds it
// (a page loaded from a newer build's cache asks for that build's files);
// from the server only where none does, and then only if it is that file.
// A server caught halfway through an update may have answered that address
// with another file, which the browser's cache then keeps: once more past
// it, then refused.
function byContent(request, version) {
  function fetched(response) {
    return response.clone().arrayBuffer().then(versionOf).then(function(found) {
      return found === version ? response : null;
    });
  }
  return caches.match(request.url).then(function(kept) {
    if (kept) return kept;
    return fetch(request).then(fetched).then(function(response) {
      return response || fetch(request.url, {cache: 'reload'}).then(fetched);
    }).then(function(response) {
      return response || Response.error();
    });
  });
}

self.addEventListener('fetch', function(event) {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  const path = url.pathname.slice(scope.pathname.length);
  // The page itself whatever its query (a link's tracking, a launcher's).
  if (request.mode === 'navigate' && (path === '' || path === 'index.html')) {
    // The page of the build that the server has, when it is whole here.
    event.respondWith(cacheForNavigation().then(function(chosen) {
      // Matched in that cache alone, which a later build may have deleted:
      // opening it would make it again, empty.
      return caches.match(new URL('index.html', scope), {cacheName: chosen});
    }).then(function(response) {
      return response || fetch(request);
    }));
    return;
  }
  const version = url.searchParams.get('v');
  const name = path + url.search;
  if (version !== null && url.search === '?v=' + version) {
    event.respondWith(byContent(request, version));
  } else if (Object.prototype.hasOwnProperty.call(FILES, name)) {
    event.respondWith(caches.match(new URL(name, scope), {cacheName: CACHE}).then(
        function(response) { return response || fetch(request); }));
  }
});
