// SPDX-License-Identifier: MIT
// Keeps the page usable offline once it has been loaded: every request
// goes to the network first (so a new build is always taken), and a copy
// of each answer is kept; without a network the kept copy answers. The
// kept answers carry the isolation headers they were served with.
const CACHE = 'orvin-web-v1';
const FILES = ['./', 'index.html', 'app.css', 'orvin_web.js', 'orvin_web.wasm', 'orvin_web.worker.js',
  'js/app.js', 'js/library.js', 'js/hid_bridge.js', 'js/sim_device.js', 'js/buttons.js', 'js/keys.js'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const answer = await fetch(e.request);
      if (answer.ok) await cache.put(e.request, answer.clone());
      return answer;
    } catch (err) {
      const kept = await cache.match(e.request, { ignoreSearch: true });
      if (kept) return kept;
      throw err;
    }
  })());
});
