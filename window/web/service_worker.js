// The served page's service worker: it keeps the page's files, all of one
// build, so that the page opens with no network after its first visit.
// make_page.py writes in the build's files with their SHA-256 and a cache
// name made from them: a new build is a new worker with a new cache, filled
// whole before it takes over. It takes over at once, open tabs and all, and
// the old cache goes: each tab's next load is the new build, while a tab
// left open runs on with the files it has already loaded (it fetches none
// later). So no page ever gets some files of one build and some of another.

const CACHE = '{{{ CACHE }}}';
const PREFIX = '{{{ PREFIX }}}';
const FILES = {{{ FILES }}};

const scope = new URL('./', self.location.href);

function digestOf(bytes) {
  return crypto.subtle.digest('SHA-256', bytes).then(function(digest) {
    return 'sha256-' + btoa(String.fromCharCode.apply(null, new Uint8Array(digest)));
  });
}

// Every file from the server, past the browser's HTTP cache, and each one
// checked against the build's digest before any goes into the cache: a
// server caught halfway through an update fails the install, and the old
// worker stays.
function fetchChecked(name) {
  return fetch(new URL(name, scope), {cache: 'no-store'}).then(function(response) {
    if (!response.ok) throw new Error(name + ': ' + response.status);
    return response.clone().arrayBuffer().then(digestOf).then(function(digest) {
      if (digest !== FILES[name]) throw new Error(name + ' is not of this build');
      return [name, response];
    });
  });
}

self.addEventListener('install', function(event) {
  event.waitUntil(Promise.all(Object.keys(FILES).map(fetchChecked)).then(function(fetched) {
    return caches.open(CACHE).then(function(cache) {
      return Promise.all(fetched.map(function(entry) {
        return cache.put(new URL(entry[0], scope), entry[1]);
      }));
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

self.addEventListener('fetch', function(event) {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin ||
      !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(new URL(name, scope));
  }).then(function(response) {
    return response || fetch(request);
  }));
});
