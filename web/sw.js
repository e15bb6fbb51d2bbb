// SPDX-License-Identifier: MIT
// Keeps the page usable offline once it has been loaded, and isolates it
// where the host cannot: every answer of this site leaves the worker with
// the cross-origin isolation headers the library's threads need
// (SharedArrayBuffer), whether the host sent them or not. Requests go to
// the network first (so a new build is always taken), and a copy of each
// answer is kept; without a network the kept copy answers.
const CACHE = 'orvin-web-v2';
const FILES = ['./', 'index.html', 'app.css', 'manifest.webmanifest', 'orvin_web.js', 'orvin_web.wasm',
  'orvin_web.worker.js', 'js/app.js', 'js/library.js', 'js/hid_bridge.js', 'js/sim_device.js',
  'js/buttons.js', 'js/keys.js', 'icons/orvin.svg', 'icons/orvin-256.png', 'icons/orvin-512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

function isolated(answer) {
  if (answer.status === 0) return answer;  // opaque: nothing to add to
  const headers = new Headers(answer.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(answer.body, { status: answer.status, statusText: answer.statusText, headers });
}

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const answer = await fetch(e.request);
      if (answer.ok) await cache.put(e.request, answer.clone());
      return isolated(answer);
    } catch (err) {
      const kept = await cache.match(e.request, { ignoreSearch: true });
      if (kept) return isolated(kept);
      throw err;
    }
  })());
});
