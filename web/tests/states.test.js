// SPDX-License-Identifier: MIT
// The page tells the truth about the mouse at every moment: an unplug
// during a firmware update, the other pages while it runs, a browser
// without WebHID; and the small fixes (the recorder, Read again, one
// message per outcome, a file that is plainly not firmware).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { start, until } from './browser.js';

let b;
before(async () => { b = await start(); });
after(async () => { await b.stop(); });

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const gates = (page) => page.$$eval('fieldset.gate', (g) => Object.fromEntries(g.map((x) => [x.id, x.disabled])));

test('an unplug at 30 % of an update: "the mouse is gone", no mouse in the header, the other pages wait', async () => {
  // 48 pages: at 30 % the write is well under way.
  const dir = mkdtempSync(join(tmpdir(), 'orvin-fw-'));
  const image = Buffer.alloc(48 * 1024);
  for (let i = 0; i < image.length; i++) image[i] = (i * 7 + 3) & 0xff;
  writeFileSync(join(dir, 'image.bin'), image);
  const page = await b.page('?simulate&fresh&pace=2#firmware');
  await (await page.$('#fw-file')).uploadFile(join(dir, 'image.bin'));
  await until(page, () => !document.getElementById('fw-start').disabled);
  rmSync(dir, { recursive: true, force: true });
  await page.click('#fw-start');
  assert.match(page.asked.at(-1), /^Write image\.bin \(49152 bytes\) as the mouse's firmware\?/);
  await until(page, () => document.getElementById('fw-progress').value > 0);
  // While it runs, the other pages say so and their commands wait.
  assert.equal(await text(page, '#conn'), 'Updating the firmware');
  const during = await gates(page);
  assert.equal(during['fw-gate'], false);
  assert.deepEqual(Object.entries(during).filter(([id, off]) => id !== 'fw-gate' && !off), []);
  assert.match(await text(page, '#page-performance .gate-note'), /^A firmware update is running/);
  await until(page, () => document.getElementById('fw-progress').value >= 30, undefined, 60000);
  await page.evaluate(() => window.orvin.sim.plug(255));
  await until(page, () => document.getElementById('fw-state').textContent.startsWith('Update failed'), undefined, 60000);
  assert.equal(await text(page, '#fw-state'), 'Update failed: the mouse is gone. Plug it back in: it waits in its '
    + 'boot loader, and the next update recovers it.');
  assert.equal(await text(page, '#conn'), 'No mouse');
  assert.equal(await text(page, '#dev-state'), 'no mouse');
  assert.equal((await gates(page))['perf-gate'], true);
  // Plugged back in (in its boot loader), the next update recovers it.
  await page.evaluate(() => window.orvin.sim.plug(2));
  await until(page, () => document.getElementById('conn').textContent === 'Mouse in its boot loader');
  await until(page, () => !document.getElementById('fw-start').disabled && window.orvin._pending.size === 0);
  await page.click('#fw-start');
  await until(page, () => document.getElementById('fw-state').textContent.startsWith('Updated'), undefined, 60000);
  await until(page, () => document.getElementById('conn').textContent === 'Mouse connected');
  assert.equal(Object.values(await gates(page)).some((off) => off), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('without WebHID the page says what to use and keeps its forms disabled', async () => {
  const context = await b.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => Object.defineProperty(Navigator.prototype, 'hid', { get: () => undefined }));
  await page.goto(b.base);
  await page.waitForSelector('body[data-ready=true]', { timeout: 20000 });
  assert.match(await text(page, '#status'), /^This browser cannot reach a mouse: it has no WebHID\. Open this page in a Chromium-based browser/);
  assert.equal(await page.$eval('#status a', (a) => a.getAttribute('href')), '?simulate');
  assert.equal(Object.values(await gates(page)).every((off) => off), true);
  assert.match(await text(page, '#page-lighting .gate-note'), /no WebHID/);
  await context.close();
});

test('the recorder ignores the key that started it; Read again reads; one message per refusal', async () => {
  const page = await b.page('?simulate&fresh#buttons');
  await until(page, () => document.getElementById('btn-current').textContent === 'Left click');
  await page.select('#btn-choice', '3');
  await page.select('#btn-kind', 'macro');
  await page.focus('#macro-record');
  await page.keyboard.press('Enter');          // starts; its release lands in the pad
  await page.keyboard.press('KeyB');
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.$$eval('#macro-events tr', (r) => r.map((x) => `${x.cells[1].textContent} ${x.cells[2].textContent}`)),
    ['Key down B', 'Key up B']);

  await page.click('#tab-device');
  await until(page, () => window.orvin._pending.size === 0);
  const reads = await page.evaluate(async () => {
    let n = 0;
    const call = window.orvin.call.bind(window.orvin);
    window.orvin.call = (name, ...a) => { if (name === 'Get_fw_version') n += 1; return call(name, ...a); };
    document.getElementById('dev-fw').textContent = '?';
    document.getElementById('dev-refresh').click();
    while (document.getElementById('dev-fw').textContent === '?') await new Promise((r) => setTimeout(r, 10));
    return n;
  });
  // Read again, until three answers in a row agree (a quiet mouse: three).
  assert.equal(reads, 3);
  assert.equal(await text(page, '#dev-fw'), '105');

  // The factory reset asks first; "no" sends nothing.
  page.answer = false;
  await page.evaluate(() => window.orvin.sim.clearWireLog());
  await page.click('#dev-factory');
  assert.match(page.asked.at(-1), /^Reset the mouse to its factory state\? Every profile/);
  await until(page, () => !document.getElementById('dev-factory').disabled);
  assert.equal(await page.evaluate(() => window.orvin.sim.wireLog().includes('set ')), false);
  page.answer = true;
  await page.click('#dev-factory');
  await until(page, () => document.getElementById('status').textContent.startsWith('Resetting the mouse to its factory state: done')
    || document.getElementById('status').textContent === 'Mouse connected.');
  assert.equal(await page.evaluate(() => window.orvin.sim.wireLog().includes('set ')), true);

  // A refused backup is said once, beside the document.
  await page.click('#tab-backup');
  await page.$eval('#bk-text', (e) => { e.value = '{"formatVersion": 1, "profiles": 7}'; });
  await page.click('#bk-restore');
  await until(page, () => document.getElementById('bk-state').textContent.startsWith('Not restored'));
  assert.equal(await text(page, '#status'), '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a file that is plainly not firmware is written only when the person confirms it', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'orvin-fw-'));
  // The forms' rule, in the forms' words.
  const cases = [
    ['empty.bin', Buffer.alloc(0), 'is empty; an empty image writes no firmware at all'],
    ['one.bin', Buffer.from([0]), 'is plainly not firmware: it is one byte, 0x00'],
    ['profile.json', '\ufeff{"formatVersion": 1, "reportRate": 500}\n', 'is plainly not firmware: it is JSON text (a profile or a backup?)'],
    ['notes.txt', 'firmware 1.2 for the mouse\tfür\r\n', 'is plainly not firmware: it is text (valid UTF-8)'],
    ['blank.bin', Buffer.alloc(4096, 0xff), 'is plainly not firmware: every byte is 0xFF'],
    // Erased pages and padding, no page with code in it.
    ['pages.bin', Buffer.concat([Buffer.alloc(1024, 0), Buffer.alloc(1024, 0xff), Buffer.alloc(1024, 0)]),
      'is plainly not firmware: it holds nothing but empty pages (all 0x00 or all 0xFF)'],
  ];
  const page = await b.page('?simulate&fresh#firmware');
  await page.evaluate(() => {
    window.starts = 0;
    const call = window.orvin.call.bind(window.orvin);
    window.orvin.call = (name, ...a) => { if (name === 'Update_firmware') window.starts += 1; return call(name, ...a); };
  });
  const input = await page.$('#fw-file');
  page.answer = false;
  for (const [name, body, why] of cases) {
    writeFileSync(join(dir, name), body);
    await input.uploadFile(join(dir, name));
    await until(page, (n) => document.getElementById('fw-state').textContent.startsWith(n), name);
    assert.equal(await text(page, '#fw-state'), `${name} ${why}`);
    await page.click('#fw-start');
    assert.equal(page.asked.at(-1), `${name} ${why}. Written to the mouse, it leaves the mouse without working `
      + 'firmware until a real image is written. Write it all the same?');
  }
  assert.equal(await page.evaluate(() => window.starts), 0);
  // Confirmed, it is sent.
  page.answer = true;
  await page.click('#fw-start');
  await until(page, () => window.starts === 1);
  await until(page, () => /^Update/.test(document.getElementById('fw-state').textContent) &&
    !document.getElementById('fw-state').textContent.startsWith('Updating'), undefined, 60000);
  rmSync(dir, { recursive: true, force: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Another program's command between the page's request and its read hands
// the page that command's answer, and a version or a count carries nothing
// to check it by: the page shows a value only once three answers in a row
// agree, and says it could not read one when they keep differing.
test('a version is shown when three answers agree, and not read while they differ', async () => {
  const page = await b.page('?simulate&fresh#device');
  await until(page, () => document.getElementById('dev-fw').textContent === '105');
  await until(page, () => window.orvin._pending.size === 0);
  const shown = (answers) => page.evaluate(async (list) => {
    const lib = window.orvin;
    const out = lib.out.bind(lib);
    let n = 0;
    lib.out = async (name, ...a) => {
      const r = await out(name, ...a);
      return name === 'Get_fw_version' ? { result: r.result, value: list[n++ % list.length] } : r;
    };
    const refresh = document.getElementById('dev-refresh');
    const pause = () => new Promise((r) => setTimeout(r, 10));
    // A read still running (the page's own first read of the Device page,
    // slow on a busy machine) ignores the click: wait for its end.
    while (refresh.disabled) await pause();
    document.getElementById('dev-fw').textContent = '?';
    refresh.click();
    while (document.getElementById('dev-fw').textContent === '?' || refresh.disabled) await pause();
    lib.out = out;
    return [document.getElementById('dev-fw').textContent, n];
  }, answers);
  assert.deepEqual(await shown([0, 105, 2, 105, 105, 105]), ['105', 6]);
  assert.deepEqual(await shown([105, 0]),
    ['not read: the answers differ (another program is using the mouse)', 8]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Another program's answer taken for a profile image reads as a profile of
// zeros (its own number aside): a save does not write the person's change
// over such a record.
test('a save refuses to write over a profile that reads as zeros', async () => {
  const page = await b.page('?simulate&fresh#performance');
  await until(page, () => document.getElementById('perf-rate').dataset.read);
  await until(page, () => window.orvin._pending.size === 0);
  const writes = await page.evaluate(async () => {
    const lib = window.orvin;
    const call = lib.call.bind(lib);
    let n = 0;
    lib.call = async (name, ...a) => {
      const result = await call(name, ...a);
      if (name === 'Read_profile_data') lib.Module.HEAPU8.fill(0, a[1] + 4, a[1] + 16028);
      if (name === 'Set_performance_settings') n += 1;
      return result;
    };
    const x = document.getElementById('dpi-x-2');
    x.value = String(Number(x.value) + 100);
    document.getElementById('perf-save').click();
    while (!document.getElementById('status').textContent.startsWith('Saving performance:')) {
      await new Promise((r) => setTimeout(r, 10));
    }
    lib.call = call;
    return n;
  });
  assert.equal(writes, 0);
  assert.equal(await text(page, '#status'), 'Saving performance: the mouse did not accept it');
  assert.deepEqual(page.errors, []);
  await page.close();
});
