// SPDX-License-Identifier: MIT
// The library's WebHID backend: on the browser's own navigator.hid (no
// mouse granted in a headless browser) and, on the simulated mouse,
// input reports of the event collection reaching the capture callback
// and the capture's end cutting its read short.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, until } from './browser.js';

let b;
before(async () => { b = await start(); });
after(async () => { await b.stop(); });

test('with no mouse granted the library finds none and says why', async () => {
  const page = await b.page('');
  assert.equal(await page.evaluate(() => typeof navigator.hid.getDevices), 'function');
  const r = await page.evaluate(async () => {
    const lib = window.orvin;
    const status = await lib.out('Get_device_status', 2);
    const fw = await lib.out('Get_fw_version', 2);
    return { status, fw: fw.result, reason: await lib.call('Get_last_search_reason'),
      open: await lib.call('Open_q7_device'), capture: await lib.call('Capture_cb_data') };
  });
  assert.deepEqual(r.status, { result: 20, value: 255 });
  assert.equal(r.fw, 20);
  assert.equal(r.reason, 3);     // ORVIN_SEARCH_NO_DEVICE
  assert.equal(r.open, 0);
  assert.equal(r.capture, 255);  // no event collection to open
  // No mouse allowed: the words say what to press; every form waits for
  // a mouse and says so beside it.
  assert.equal(await page.$eval('#status', (e) => e.textContent),
    'No mouse allowed yet: press “Connect a mouse…” and choose it.');
  assert.deepEqual(await page.$$eval('fieldset.gate', (g) => g.filter((x) => !x.disabled).map((x) => x.id)), []);
  assert.match(await page.$eval('#page-performance .gate-note', (e) => e.textContent), /^No mouse: connect one/);
  assert.equal(await page.$eval('#connect', (e) => e.hidden), false);
  // The simulated mouse's controls are not shown, nor is anything hidden.
  const shown = await page.$$eval('[hidden]', (els) => els.filter((e) => e.getClientRects().length > 0).map((e) => e.id || e.className));
  assert.deepEqual(shown, []);
  assert.equal(await page.$eval('#sim-unplug', (e) => e.getClientRects().length), 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('event reports reach the capture callback; Close_device ends the capture at once', async () => {
  const page = await b.page('?simulate&passive');
  const r = await page.evaluate(async () => {
    const lib = window.orvin;
    const seen = [];
    lib.addEventListener('capture', (e) => seen.push([e.code, e.value]));
    const started = await lib.call('Capture_cb_data');
    // Codes the capture passes on, and one it does not (0).
    lib.sim.inject(1, 2);
    lib.sim.inject(0, 9);
    lib.sim.inject(3, 4);
    const t0 = performance.now();
    while (seen.length < 2 && performance.now() - t0 < 5000) await new Promise((ok) => setTimeout(ok, 10));
    const c0 = performance.now();
    const closed = await lib.call('Close_device');
    const closeMs = performance.now() - c0;
    lib.sim.inject(5, 6);
    await new Promise((ok) => setTimeout(ok, 300));
    return { started, seen, closed, closeMs };
  });
  assert.equal(r.started, 5);  // RESULT_CAPTURE_STARTED
  assert.deepEqual(r.seen, [[1, 2], [3, 4]]);
  assert.equal(r.closed, 1);
  // The reader's read (up to 100 ms) and pause are cut short.
  assert.ok(r.closeMs < 80, `Close_device took ${r.closeMs} ms`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('once loaded, the page loads and runs without a network', async () => {
  const page = await b.page('?simulate');
  // The worker takes over the page at once (clients.claim).
  await page.evaluate(() => navigator.serviceWorker.ready);
  await until(page, () => navigator.serviceWorker.controller !== null);
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForSelector('body[data-ready=true]', { timeout: 20000 });
  assert.equal(await page.$eval('#dev-fw', (e) => e.textContent), '105');
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
  await page.setOfflineMode(false);
  await page.close();
});
