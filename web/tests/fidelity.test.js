// SPDX-License-Identifier: MIT
// The page edits what it read: the shared profile with every field away
// from its default goes into the simulated mouse, one control of the page
// is changed and saved, and the profile read back through the library
// differs from what was there in that control's fields only (the rows are
// the web entries of tests/fidelity/controls.json). Around them: one
// click makes one write, and what takes away the left click or stores an
// empty macro is refused or asked first.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { start, until } from './browser.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const fidelity = join(here, '..', '..', 'tests', 'fidelity');
const fixture = readFileSync(join(fidelity, 'full_profile.json'), 'utf8');
const rows = JSON.parse(readFileSync(join(fidelity, 'controls.json'), 'utf8')).web;

let b;
before(async () => { b = await start(); });
after(async () => { await b.stop(); });

// The page's own import and export (the JSON forms in the library).
const importProfile = (page, text, profile = 1) => page.evaluate(async (t, n) => {
  const lib = window.orvin;
  const doc = lib.string(t);
  const out = lib.alloc(4);
  const result = await lib.call('Web_profile_import', n, doc, out);
  const message = lib.readString(lib.view(out, 4).getUint32(0, true));
  lib.free(doc); lib.free(out);
  return result === 1 ? 'ok' : `${result}: ${message}`;
}, text, profile);
const exportProfile = (page, profile = 1) => page.evaluate(async (n) => {
  const lib = window.orvin;
  const out = lib.alloc(4);
  const result = await lib.call('Web_profile_export', n, out);
  const p = lib.view(out, 4).getUint32(0, true);
  lib.free(out);
  if (result !== 1) throw new Error(`export: ${result}`);
  const text = lib.readString(p);
  lib.free(p);
  return JSON.parse(text);
}, profile);

// Field path -> value; a button is one field (its object as a whole).
function fields(doc, path = '', out = new Map()) {
  if (Array.isArray(doc) || (doc && typeof doc === 'object' && !path.startsWith('buttons['))) {
    for (const [k, v] of Object.entries(doc)) {
      fields(v, Array.isArray(doc) ? `${path}[${k}]` : path ? `${path}.${k}` : k, out);
    }
  } else {
    out.set(path, JSON.stringify(doc));
  }
  return out;
}
export function differing(a, b) {
  const fa = fields(a);
  const fb = fields(b);
  return [...new Set([...fa.keys(), ...fb.keys()])].filter((k) => fa.get(k) !== fb.get(k)).sort();
}

const set = (page, sel, value) => page.$eval(sel, (e, v) => {
  e.value = v;
  e.dispatchEvent(new Event('input', { bubbles: true }));
  e.dispatchEvent(new Event('change', { bubbles: true }));
}, value);
const saved = async (page, label) => {
  await until(page, (l) => document.getElementById('status').textContent.startsWith(`${l}:`), label);
  return page.$eval('#status', (e) => e.textContent);
};

const perf = (fn) => ({ tab: 'performance', ready: () => document.getElementById('perf-rate').dataset.read,
  fn, save: '#perf-save', label: 'Saving performance' });
const light = (fn) => ({ tab: 'lighting', ready: () => document.getElementById('light-led-13').dataset.read,
  fn, save: '#light-save', label: 'Saving lighting' });
const button = (n, fn) => ({ tab: 'buttons', ready: () => !/not read/.test(document.getElementById('btn-current').textContent),
  fn: async (page) => { await page.select('#btn-choice', String(n)); await fn(page); },
  save: '#btn-apply', label: `Assigning button ${n}` });
const CONTROLS = {
  'Performance: report rate': perf((p) => p.select('#perf-rate', '1000')),
  'Performance: button response time': perf((p) => set(p, '#perf-response', '10')),
  'Performance: lift-off distance': perf((p) => p.select('#perf-lod', '0')),
  'Performance: DPI stages in use': perf((p) => p.select('#perf-count', '5')),
  'Performance: active DPI stage': perf((p) => p.select('#perf-active', '1')),
  'Performance: stage 2 X resolution': perf((p) => set(p, '#dpi-x-2', '1200')),
  'Performance: stage 3 Y resolution': perf((p) => set(p, '#dpi-y-3', '2400')),
  'Performance: stage 1 colour': perf((p) => set(p, '#dpi-c-1', '#abcdef')),
  'Lighting: effect': light((p) => p.select('#light-effect', '2')),
  'Lighting: effect option': light((p) => set(p, '#light-option', '1')),
  'Lighting: speed (value A)': light((p) => set(p, '#light-speed', '200')),
  'Lighting: brightness (value B)': light((p) => set(p, '#light-bright', '250')),
  'Lighting: value C': light((p) => set(p, '#light-value-c', '100')),
  'Lighting: LED 5 colour': light((p) => set(p, '#light-led-5', '#123456')),
  'Lighting: one colour for all LEDs': light(async (p) => {
    await p.$eval('#light-all', (e) => { e.value = '#204060'; });
    await p.click('#light-all-apply');
  }),
  'Buttons: button 4 to a key': button(4, async (p) => {
    await p.select('#btn-kind', 'key');
    await p.click('#btn-key');
    await p.keyboard.press('KeyQ');
  }),
  'Buttons: button 6 to right click': button(6, async (p) => {
    await p.select('#btn-kind', 'mouse');
    await p.select('#btn-mouse', '2');
  }),
  'Buttons: button 12 to a media key': button(12, async (p) => {
    await p.select('#btn-kind', 'media');
    await p.select('#btn-media', '2');
  }),
};

test('one control changed in the page changes only its fields of the full profile', async () => {
  const page = await b.page('?simulate&fresh');
  assert.ok(rows.length > 0);
  const wrong = [];
  for (const row of rows) {
    const c = CONTROLS[row.control];
    assert.ok(c, `the suite has no action for the control "${row.control}"`);
    assert.equal(await importProfile(page, fixture), 'ok');
    const before = await exportProfile(page);
    // The tab read afresh: the page starts from what the mouse holds now.
    await page.click('#tab-device');
    await page.click(`#tab-${c.tab}`);
    await until(page, c.ready);
    await until(page, () => window.orvin._pending.size === 0);
    await c.fn(page);
    await page.click(c.save);
    assert.match(await saved(page, c.label), /done/, row.control);
    await until(page, () => window.orvin._pending.size === 0);
    const changed = differing(before, await exportProfile(page));
    if (JSON.stringify(changed) !== JSON.stringify([...row.changes].sort())) {
      wrong.push(`${row.control}: changed ${changed.join(', ') || 'nothing'}; expected ${row.changes.join(', ')}`);
    }
  }
  assert.deepEqual(wrong, []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Another program's change to the profile after the page read it: the
// page's save reads the profile again and writes the person's one change
// over what the mouse holds then, so the other change stays.
const elsewhere = {
  responseTime: (page) => page.evaluate(() => window.orvin.call('Set_button_response_time', 1, 12)),
  brightness: (page) => page.evaluate(async () => {
    const lib = window.orvin;
    const p = lib.alloc(16028);
    await lib.call('Read_profile_data', 1, p);
    lib.put(p + 68 + 45, [77]);
    const result = await lib.call('Update_lighting_settings', 1, p + 68);
    lib.free(p);
    return result;
  }),
};
test('a change made elsewhere after the page read the profile survives the page\'s save', async () => {
  const page = await b.page('?simulate&fresh');
  const cases = [
    { c: CONTROLS['Performance: stage 2 X resolution'], other: elsewhere.responseTime,
      changes: { buttonResponseTime: '12', 'dpi.stages[1].x': '1200' } },
    { c: CONTROLS['Lighting: LED 5 colour'], other: elsewhere.brightness,
      changes: { 'lighting.valueB': '77', 'lighting.colors[4]': '"123456"' } },
  ];
  for (const { c, other, changes } of cases) {
    assert.equal(await importProfile(page, fixture), 'ok');
    await page.click('#tab-device');
    await page.click(`#tab-${c.tab}`);
    await until(page, c.ready);
    await until(page, () => window.orvin._pending.size === 0);
    const before = await exportProfile(page);
    assert.equal(await other(page), 1);
    await c.fn(page);
    await page.click(c.save);
    assert.match(await saved(page, c.label), /done/, c.label);
    await until(page, () => window.orvin._pending.size === 0);
    const after = await exportProfile(page);
    assert.deepEqual(differing(before, after), Object.keys(changes).sort(), c.label);
    const now = fields(after);
    assert.deepEqual(Object.fromEntries(Object.keys(changes).map((k) => [k, now.get(k)])), changes, c.label);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Counts the calls of the named exports from now on.
const countCalls = (page, names) => page.evaluate((list) => {
  const lib = window.orvin;
  window.calls = Object.fromEntries(list.map((n) => [n, 0]));
  if (!lib._counted) {
    const call = lib.call.bind(lib);
    lib.call = (name, ...args) => {
      if (name in window.calls) window.calls[name] += 1;
      return call(name, ...args);
    };
    lib._counted = true;
  }
}, names);
const calls = (page) => page.evaluate(() => window.calls);

test('five fast clicks write once: Save performance, Save lighting, Assign', async () => {
  const page = await b.page('?simulate&fresh#performance');
  await until(page, () => document.getElementById('perf-rate').dataset.read);
  await countCalls(page, ['Set_performance_settings', 'Update_lighting_settings', 'Set_button_settings']);
  const burst = (sel) => page.evaluate((s) => { for (let i = 0; i < 5; i++) document.querySelector(s).click(); }, sel);
  await page.select('#perf-rate', '250');
  // Clicks, and submits by Enter in a field while the save runs.
  await page.evaluate(() => {
    for (let i = 0; i < 5; i++) document.getElementById('perf-save').click();
    for (let i = 0; i < 3; i++) document.getElementById('perf-form').requestSubmit();
  });
  assert.match(await saved(page, 'Saving performance'), /done/);
  await page.click('#tab-lighting');
  await until(page, () => document.getElementById('light-led-13').dataset.read);
  await set(page, '#light-bright', '90');
  await burst('#light-save');
  assert.match(await saved(page, 'Saving lighting'), /done/);
  await page.click('#tab-buttons');
  await until(page, () => document.getElementById('btn-current').textContent === 'Left click');
  await page.select('#btn-choice', '2');
  await page.select('#btn-kind', 'mouse');
  await page.select('#btn-mouse', '4');
  await burst('#btn-apply');
  assert.match(await saved(page, 'Assigning button 2'), /done/);
  await until(page, () => window.orvin._pending.size === 0);
  assert.deepEqual(await calls(page), { Set_performance_settings: 1, Update_lighting_settings: 1, Set_button_settings: 1 });
  // The controls are back once the write is done.
  assert.deepEqual(await page.$$eval('#perf-save, #light-save, #btn-apply', (e) => e.map((x) => x.disabled)),
    [false, false, false]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('button 1: no empty macro, and the left click is taken away only when the person says so', async () => {
  const page = await b.page('?simulate&fresh#buttons');
  await until(page, () => document.getElementById('btn-current').textContent === 'Left click');
  await countCalls(page, ['Set_button_settings']);
  await page.select('#btn-kind', 'macro');
  await page.click('#btn-apply');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^An empty macro is not stored: the button would do nothing/);
  // A key on button 1: asked in words that name the loss; "no" keeps it.
  await page.select('#btn-kind', 'key');
  await page.click('#btn-key');
  await page.keyboard.press('KeyZ');
  page.answer = false;
  await page.click('#btn-apply');
  await until(page, () => document.getElementById('status').textContent === 'Button 1 keeps its left click.');
  assert.match(page.asked.at(-1), /^Button 1 will no longer make a left click\. A mouse without a left click cannot click/);
  assert.deepEqual(await calls(page), { Set_button_settings: 0 });
  page.answer = true;
  await page.click('#btn-apply');
  assert.match(await saved(page, 'Assigning button 1'), /done/);
  await until(page, () => document.getElementById('btn-current').textContent === 'key Z');
  assert.deepEqual(await calls(page), { Set_button_settings: 1 });
  // Another button takes any action without a question.
  const asked = page.asked.length;
  await page.select('#btn-choice', '2');
  await page.select('#btn-kind', 'mouse');
  await page.click('#btn-apply');
  assert.match(await saved(page, 'Assigning button 2'), /done/);
  assert.equal(page.asked.length, asked);
  assert.deepEqual(page.errors, []);
  await page.close();
});
