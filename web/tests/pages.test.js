// SPDX-License-Identifier: MIT
// Every page's main path on the simulated mouse, through the page's own
// controls, checked against what the simulated mouse then holds (read
// back through the library) and what it logged on the wire.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { start, until } from './browser.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const shots = process.env.ORVIN_WEB_SHOTS || join(here, '..', '..', 'docs', 'screenshots');

let b;
before(async () => { b = await start(); });
after(async () => { await b.stop(); });

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const tab = async (page, name) => {
  await page.click(`#tab-${name}`);
  await until(page, (n) => !document.getElementById(`page-${n}`).hidden, name);
};
// The status line once it has settled on the named action's outcome.
const outcome = async (page, label) => {
  await until(page, (l) => {
    const s = document.getElementById('status').textContent;
    return s.startsWith(`${l}:`);
  }, label);
  return text(page, '#status');
};
// Calls made in the page with one output byte or word.
const read = (page, name, size) => page.evaluate((n, s) => window.orvin.out(n, s).then((r) => r.value), name, size);
const setsSince = (page, prefix) => page.evaluate((p) => window.orvin.sim.wireLog().split('\n')
  .filter((l) => l.startsWith('set ')).map((l) => l.split(' ')[2]).filter((h) => h.startsWith(p)), prefix);

test('device page shows the mouse, its versions and profiles', async () => {
  const page = await b.page('?simulate');
  assert.equal(await text(page, '#dev-state'), 'connected');
  assert.equal(await text(page, '#dev-fw'), '105');
  assert.equal(await text(page, '#dev-dll'), '50');
  assert.equal(await text(page, '#dev-count'), '3');
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('unplug and replug reach the page as device changes, and the link comes back', async () => {
  const page = await b.page('?simulate');
  await page.click('#sim-unplug');
  await until(page, () => document.getElementById('dev-state').textContent === 'no mouse');
  assert.match(await text(page, '#events'), /mouse removed/);
  // Commands fail while the mouse is away, as on a system without it.
  assert.equal(await read(page, 'Get_device_status', 2), 255);
  await page.click('#sim-plug');
  await until(page, () => document.getElementById('dev-state').textContent === 'connected');
  assert.match(await text(page, '#events'), /mouse arrived/);
  assert.equal(await text(page, '#dev-fw'), '105');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('profiles: select, add, copy, reset and delete through the page', async () => {
  const page = await b.page('?simulate#profiles');
  // The picker offers the profiles the mouse can hold, no more.
  await until(page, () => document.getElementById('prof-slot').options.length > 0);
  assert.deepEqual(await page.$$eval('#prof-slot option', (o) => o.map((x) => x.textContent)),
    ['Profile 1', 'Profile 2', 'Profile 3']);
  await page.select('#prof-slot', '2');
  await page.click('#prof-select');
  assert.match(await outcome(page, 'Making the profile active'), /done/);
  assert.equal(await read(page, 'Get_current_profile_id', 1), 2);
  await page.evaluate(() => window.orvin.sim.clearWireLog());
  await page.select('#prof-slot', '3');
  await page.click('#prof-add');
  assert.match(await outcome(page, 'Adding the profile'), /done/);
  assert.equal((await setsSince(page, 'a10b0')).some((f) => f.slice(10, 12) === '03'), true);
  await page.select('#prof-slot', '1');
  await page.select('#prof-copy-to', '3');
  await page.click('#prof-copy');
  assert.match(await outcome(page, 'Copying the profile'), /done/);
  await page.click('#prof-reset');
  assert.match(await outcome(page, 'Resetting the profile'), /done/);
  await page.select('#prof-slot', '3');
  await page.click('#prof-delete');
  assert.match(await outcome(page, 'Deleting the profile'), /done/);
  assert.deepEqual(page.asked.map((q) => q.split('?')[0]), ['Reset profile 1 to its defaults', 'Delete profile 3 from the mouse']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('performance: DPI stages, rate and response time saved as one data report', async () => {
  const page = await b.page('?simulate#performance');
  await until(page, () => document.getElementById('dpi-x-1').value !== '');
  await page.select('#perf-profile', '2');
  await until(page, () => document.getElementById('dpi-x-1').value !== '');
  await page.select('#perf-rate', '500');
  await page.$eval('#perf-response', (e) => { e.value = '8'; });
  await page.$eval('#dpi-x-3', (e) => { e.value = '3200'; });
  await page.$eval('#dpi-y-3', (e) => { e.value = '1600'; });
  await page.$eval('#dpi-c-3', (e) => { e.value = '#10ff20'; });
  await page.select('#perf-active', '3');
  await page.evaluate(() => window.orvin.sim.clearWireLog());
  await page.click('#perf-save');
  assert.match(await outcome(page, 'Saving performance'), /done/);
  // One data report, carrying stage 3 as 3200 x 1600 and the rate code
  // of 500 Hz.
  const frames = await setsSince(page, 'a00d1f');
  assert.equal(frames.length, 1);
  assert.equal(frames[0].slice(10, 12), '02');             // profile 2
  assert.equal(frames[0].slice(60, 68), '800c4006');       // stage 3: 3200, 1600 LE
  // The page reads the profile again without a fault.
  await page.select('#perf-profile', '1');
  await until(page, () => document.getElementById('perf-rate').value !== '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('lighting: a live preview is shown without saving, then saved', async () => {
  const page = await b.page('?simulate#lighting');
  await until(page, () => document.getElementById('light-effect').options.length > 0 &&
    document.getElementById('light-bright').value !== '');
  await page.evaluate(() => window.orvin.sim.clearWireLog());
  await page.$eval('#light-led-1', (e) => { e.value = '#3366ff'; e.dispatchEvent(new Event('input', { bubbles: true })); });
  // The preview command (0x3C) goes out; nothing is stored yet.
  await until(page, () => window.orvin.sim.wireLog().includes('set 0 a13c') ||
    /\nset \d+ a13c/.test(window.orvin.sim.wireLog()));
  assert.deepEqual(await setsSince(page, 'a10c'), []);
  await page.select('#light-effect', '2');
  await page.click('#light-save');
  assert.match(await outcome(page, 'Saving lighting'), /done/);
  const saved = await setsSince(page, 'a10c');
  assert.equal(saved.length, 1);
  assert.equal(saved[0].slice(10, 12), '01');  // profile 1
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('buttons: a key chosen on the drawing, a recorded macro, a launch', async () => {
  const page = await b.page('?simulate#buttons');
  await until(page, () => document.getElementById('btn-current').textContent === 'Left click');
  // The drawing is one tab stop; arrow keys move along the buttons.
  await page.$eval('#btn-drawing g[aria-checked=true]', (g) => g.focus());
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('#btn-choice', (e) => e.value), '2');
  await page.select('#btn-kind', 'key');
  await page.click('#btn-key');
  await page.keyboard.press('KeyQ');
  assert.match(await text(page, '#btn-key'), /Key: Q/);
  await page.evaluate(() => window.orvin.sim.clearWireLog());
  await page.click('#btn-apply');
  assert.match(await outcome(page, 'Assigning button 2'), /done/);
  await until(page, () => document.getElementById('btn-current').textContent === 'key Q');

  // A macro recorded from the keyboard on button 3: A down, A up, Esc stops.
  await page.click('#btn-drawing g[aria-label^="Button 3:"]');
  await page.select('#btn-kind', 'macro');
  await page.click('#macro-record');
  await page.keyboard.down('KeyA');
  await page.keyboard.up('KeyA');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#macro-record', (e) => e.getAttribute('aria-pressed')), 'false');
  assert.equal(await page.$$eval('#macro-events tr', (r) => r.length), 2);
  await page.click('#btn-apply');
  assert.match(await outcome(page, 'Assigning button 3'), /done/);
  await until(page, () => document.getElementById('btn-current').textContent === 'macro of 2 events');
  assert.equal(await page.$$eval('#macro-events tr', (r) => r.map((x) => x.cells[2].textContent).join()), 'A,A');

  // A web address on button 4.
  await page.select('#btn-choice', '4');
  await page.select('#btn-kind', 'web');
  await page.type('#btn-web', 'https://example.invalid/');
  await page.click('#btn-apply');
  assert.match(await outcome(page, 'Assigning button 4'), /done/);
  await until(page, () => document.getElementById('btn-current').textContent === 'open a web address');
  assert.equal(await page.$eval('#btn-web', (e) => e.value), 'https://example.invalid/');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('firmware: progress to 100 %, the new version, and no leaving the page meanwhile', async () => {
  const page = await b.page('?simulate&pace=2#firmware');
  await page.click('#fw-demo');
  await until(page, () => !document.getElementById('fw-start').disabled);
  const seen = [];
  await page.exposeFunction('noteProgress', (v) => seen.push(v));
  await page.evaluate(() => window.orvin.addEventListener('progress', (e) => {
    if (e.code === 1) window.noteProgress(e.value);
  }));
  await page.click('#fw-start');
  await until(page, () => document.getElementById('fw-progress').value > 0);
  // While it runs, leaving the page asks first.
  const asked = await page.evaluate(() => {
    const e = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(asked, true);
  await until(page, () => document.getElementById('fw-state').textContent.startsWith('Updated'), undefined, 60000);
  assert.equal(await page.$eval('#fw-progress', (e) => e.value), 100);
  assert.equal(seen.at(-1), 100);
  assert.deepEqual(seen, [...seen].sort((x, y) => x - y));
  assert.match(await text(page, '#fw-state'), /Updated: firmware \d+$/);
  const after = await page.evaluate(() => {
    const e = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(after, false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('backup and restore through the JSON forms', async () => {
  const page = await b.page('?simulate#backup');
  await page.click('#bk-save');
  assert.match(await outcome(page, 'Backing up the mouse'), /done/);
  const doc = JSON.parse(await page.$eval('#bk-text', (e) => e.value));
  assert.equal(doc.formatVersion, 1);
  assert.equal(doc.profiles.length, 3);
  // A changed report rate restored into the mouse.
  doc.profiles[1].reportRate = 250;
  await page.$eval('#bk-text', (e, t) => { e.value = t; }, JSON.stringify(doc));
  await page.click('#bk-restore');
  assert.match(await outcome(page, 'Restoring the backup'), /done/);
  assert.match(await text(page, '#bk-state'), /^Restored/);
  // A document the forms refuse names the field.
  doc.profiles[0].reportRate = 333;
  await page.$eval('#bk-text', (e, t) => { e.value = t; }, JSON.stringify(doc));
  await page.click('#bk-restore');
  await until(page, () => document.getElementById('bk-state').textContent.startsWith('Not restored'));
  assert.match(await text(page, '#bk-state'), /reportRate/);
  // A backup file with a key twice in one object: refused when chosen and
  // again when restored, the key and its line named, as orvinctl does.
  doc.profiles[0].reportRate = 500;
  const twice = JSON.stringify(doc, null, 2).replace('"reportRate": 500,', '"reportRate": 500,\n"reportRate": 250,');
  const line = twice.split('\n').findIndex((l) => l.startsWith('"reportRate"')) + 1;
  const words = `has the key "reportRate" twice in one object (again at line ${line}); which one is meant is not `
    + 'clear, so the file is not used';
  const dir = mkdtempSync(join(tmpdir(), 'orvin-bk-'));
  writeFileSync(join(dir, 'twice.json'), twice);
  await (await page.$('#bk-file')).uploadFile(join(dir, 'twice.json'));
  await until(page, () => document.getElementById('bk-text').dataset.from === 'twice.json');
  rmSync(dir, { recursive: true, force: true });
  assert.equal(await text(page, '#bk-state'), `twice.json: ${words}`);
  await page.click('#bk-restore');
  await until(page, () => document.getElementById('bk-state').textContent.startsWith('Not restored'));
  assert.equal(await text(page, '#bk-state'), `Not restored: twice.json: ${words}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the tabs work from the keyboard', async () => {
  const page = await b.page('?simulate');
  await page.focus('#tab-device');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'tab-profiles');
  assert.equal(await page.$eval('#page-profiles', (e) => e.hidden), false);
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'tab-backup');
  // Every form control has a label a screen reader announces.
  const unlabelled = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea')]
    .filter((e) => !e.labels?.length && !e.getAttribute('aria-label')).map((e) => e.id));
  assert.deepEqual(unlabelled, []);
  await page.close();
});

test('at phone width no page is wider than the screen', async () => {
  const page = await b.page('?simulate', { width: 360, height: 740 });
  const wide = [];
  for (const name of ['device', 'profiles', 'performance', 'lighting', 'buttons', 'firmware', 'backup']) {
    await tab(page, name);
    await until(page, () => window.orvin._pending.size === 0);
    const w = await page.evaluate(() => document.documentElement.scrollWidth);
    if (w > 360) wide.push(`${name}: ${w}px`);
  }
  assert.deepEqual(wide, []);
  await page.close();
});

test('screenshots at phone and desktop width, light and dark', async () => {
  mkdirSync(shots, { recursive: true });
  const views = [
    { name: 'desktop', width: 1280, height: 800, scheme: 'light', tab: 'performance' },
    { name: 'desktop-dark', width: 1280, height: 800, scheme: 'dark', tab: 'lighting' },
    { name: 'desktop-buttons', width: 1280, height: 800, scheme: 'light', tab: 'buttons' },
    { name: 'phone', width: 390, height: 844, scheme: 'light', tab: 'device' },
    { name: 'phone-dark', width: 390, height: 844, scheme: 'dark', tab: 'firmware' },
  ];
  for (const v of views) {
    const page = await b.page(`?simulate#${v.tab}`, { width: v.width, height: v.height });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: v.scheme },
      { name: 'prefers-reduced-motion', value: 'reduce' }]);
    await until(page, (t) => !document.getElementById(`page-${t}`).hidden, v.tab);
    if (v.tab === 'lighting') {
      // A colour in the live preview, so the picture shows one.
      await until(page, () => document.getElementById('light-bright').value !== '');
      await page.$eval('#light-all', (e) => { e.value = '#3366ff'; });
      await page.click('#light-all-apply');
      await page.$eval('#light-bright', (e) => { e.value = '255'; e.dispatchEvent(new Event('input', { bubbles: true })); });
    }
    // Every call the page made has come back, nothing has the focus or
    // the pointer, no caret blinks, and the page has painted.
    await until(page, () => window.orvin._pending.size === 0);
    await page.addStyleTag({ content: '* { caret-color: transparent !important; }' });
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await page.mouse.move(v.width - 1, v.height - 1);
    await new Promise((r) => setTimeout(r, 500));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.screenshot({ path: join(shots, `web-${v.name}.png`) });
    await page.close();
  }
});
