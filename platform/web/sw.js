// The site's service worker: keeps every file of one build in a cache named by the build's
// content, so a second visit and a visit offline start from it. A new build (its list above
// differs) fills a cache of its own, takes over once no page of the old one is open, and
// deletes the old cache. The site's settings are served from the cache and refreshed behind.
'use strict';
const CACHE = 'quillor-' + BUILD.version;
const SETTINGS = 'settings.json';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // Checked with the server (an unchanged file costs a "not modified"): the files of this
    // build, never an older copy the HTTP cache kept.
    cache.addAll(BUILD.files.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((k) => k.startsWith('quillor-') && k !== CACHE).map((k) => caches.delete(k)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : '';
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) {
    // The page's options ride on its address: any of them is the one page.
    event.respondWith(caches.open(CACHE).then((cache) => cache.match('index.html'))
      .then((hit) => hit || fetch(request)));
    return;
  }
  if (name === SETTINGS) {
    event.respondWith(caches.open(CACHE).then(async (cache) => {
      const hit = await cache.match(SETTINGS);
      const fresh = fetch(new Request(SETTINGS, { cache: 'no-cache' }))
        .then((r) => { if (r.ok) cache.put(SETTINGS, r.clone()); return r; });
      if (!hit) return fresh;
      event.waitUntil(fresh.catch(() => {}));
      return hit;
    }));
    return;
  }
  if (!BUILD.files.includes(name)) return;  // anything else (a replay script) from the network
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((hit) => hit || fetch(request)));
});
