// SPDX-License-Identifier: MIT
// The page as an installable app on any static host: Chromium's own
// installability check, a plain server that sets no headers (the service
// worker isolates the page), serve.mjs's ETags and compression, and the
// library's script fetched once for all its threads.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { start, site } from './browser.js';
import { serve } from '../serve.mjs';

let b;
before(async () => { b = await start(); });
after(async () => { await b.stop(); });

test('Chromium finds the page installable: manifest, icons, service worker', async () => {
  // The browser's own profile (a context of its own would be incognito,
  // where nothing installs).
  const page = await b.browser.newPage();
  await page.goto(`${b.base}?simulate&fresh`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 20000 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
  assert.equal(manifest.display, 'standalone');
  for (const icon of manifest.icons) {
    assert.equal(await page.evaluate((src) => fetch(src).then((r) => r.status), icon.src), 200, icon.src);
  }
  await page.close();
});

test('from a static server that sets no headers the page isolates itself and runs', async () => {
  const plain = await serve(site, 0, { isolate: false });
  const context = await b.browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const first = await fetchHead(plain.address().port, '/');
  assert.equal(first['cross-origin-opener-policy'], undefined);
  // A profile link, whose profile outlasts that reload.
  const profile = { formatVersion: 1, reportRate: 250 };
  const fragment = Buffer.from(JSON.stringify(profile)).toString('base64url');
  await page.goto(`http://127.0.0.1:${plain.address().port}/?simulate&fresh#profile=${fragment}`);
  // The first visit installs the worker and reloads once under it.
  await page.waitForSelector('body[data-ready=true]', { timeout: 30000 });
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
  assert.equal(await page.$eval('#dev-state', (e) => e.textContent), 'connected');
  assert.deepEqual(JSON.parse(await page.$eval('#pf-text', (e) => e.value)), profile);
  assert.deepEqual(errors, []);
  await context.close();
  plain.close();
});

function fetchHead(port, path, headers = {}) {
  return new Promise((ok, fail) => {
    const req = request({ host: '127.0.0.1', port, path, headers }, (res) => {
      let size = 0;
      res.on('data', (c) => { size += c.length; });
      res.on('end', () => ok({ status: res.statusCode, size, ...res.headers }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('serve.mjs: ETags answered with 304, text and WebAssembly compressed', async () => {
  const port = b.server.address().port;
  const plainWasm = await fetchHead(port, '/orvin_web.wasm');
  const br = await fetchHead(port, '/orvin_web.wasm', { 'accept-encoding': 'gzip, deflate, br' });
  assert.equal(br['content-encoding'], 'br');
  assert.ok(br.size < plainWasm.size / 2, `${br.size} of ${plainWasm.size} bytes`);
  const gz = await fetchHead(port, '/js/app.js', { 'accept-encoding': 'gzip' });
  assert.equal(gz['content-encoding'], 'gzip');
  assert.notEqual(gz.etag, (await fetchHead(port, '/js/app.js')).etag);
  const again = await fetchHead(port, '/js/app.js', { 'accept-encoding': 'gzip', 'if-none-match': gz.etag });
  assert.equal(again.status, 304);
  assert.equal(again.size, 0);
  assert.equal(again['cross-origin-embedder-policy'], 'require-corp');
});

test('the library\'s script is fetched once for all its threads', async () => {
  const context = await b.browser.createBrowserContext();
  const page = await context.newPage();
  const fetched = [];
  page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  await page.goto(`${b.base}?simulate&fresh`);
  await page.waitForSelector('body[data-ready=true]', { timeout: 20000 });
  const count = (name) => fetched.filter((p) => p === `/${name}`).length;
  assert.equal(count('orvin_web.js'), 1);
  assert.equal(count('orvin_web.worker.js'), 1);
  assert.equal(count('orvin_web.wasm'), 1);
  await context.close();
});

test('?simulate keeps the simulated mouse across reloads until "Start fresh"', async () => {
  const page = await b.page('?simulate#performance');
  assert.match(await page.$eval('#simulated', (e) => e.textContent), /kept in this browser/);
  await page.waitForFunction(() => document.getElementById('perf-rate').dataset.read);
  await page.select('#perf-rate', '250');
  await page.click('#perf-save');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'Saving performance: done');
  await page.reload();
  await page.waitForSelector('body[data-ready=true]');
  await page.waitForFunction(() => document.getElementById('perf-rate').dataset.read);
  assert.equal(await page.$eval('#perf-rate', (e) => e.value), '250');
  await page.click('#sim-fresh');
  assert.match(page.asked.at(-1), /^Start the simulated mouse afresh\?/);
  await page.waitForNavigation();
  await page.waitForSelector('body[data-ready=true]');
  await page.waitForFunction(() => document.getElementById('perf-rate').dataset.read);
  assert.equal(await page.$eval('#perf-rate', (e) => e.value), '1000');
  // ?fresh keeps nothing, and says so.
  await page.goto(`${b.base}?simulate&fresh`);
  await page.waitForSelector('body[data-ready=true]');
  assert.match(await page.$eval('#simulated', (e) => e.textContent), /starts fresh/);
  assert.equal(await page.$eval('#sim-fresh', (e) => e.hidden), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});
