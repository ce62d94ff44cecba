// Offline play: the game's files, kept under the build's content hash. A new build
// changes this file (its hash and list), so the browser installs it, fills a new cache
// and drops the old one; until then the last build plays without a network.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'shamble-' + VERSION;
// The files were just downloaded by the page: a revalidation ('no-cache') takes them
// from the browser's HTTP cache when the server says they are unchanged.

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('shamble-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache (the address's options are no part of the
// file); anything else, or a file the cache lacks, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
