// SPDX-License-Identifier: MIT
// What the person sees: lighting values and a swatch drawn from the
// record, a preview that follows a drag, effects named as the other hosts
// name them; a phone tab bar that fits and does not shift; the drawing
// naming each button's action.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, until } from './browser.js';

let b;
before(async () => { b = await start(); });
after(async () => { await b.stop(); });

test('lighting: a value beside every slider, the swatch from the record, a preview that follows the drag', async () => {
  const page = await b.page('?simulate&fresh#lighting');
  await until(page, () => document.getElementById('light-led-13').dataset.read);
  const outputs = await page.$$eval('.slider', (s) => s.map((x) => [x.querySelector('input').value, x.querySelector('output').value]));
  assert.equal(outputs.length, 3);
  for (const [value, shown] of outputs) assert.equal(shown, value);
  const names = await page.$$eval('#light-effect option', (o) => o.map((x) => x.textContent));
  assert.ok(names.every((n) => /^Effect \d+ \(the mouse's own\)$/.test(n)), names.join());

  // The swatch: the 13 colours of the record at the record's brightness.
  const swatch = () => page.evaluate(() => {
    const k = Number(document.getElementById('light-bright').value) / 255;
    const want = [...document.querySelectorAll('#light-leds input')].map((e) => {
      const [r, g, bl] = [1, 3, 5].map((i) => Math.round(parseInt(e.value.slice(i, i + 2), 16) * k));
      return `rgb(${r}, ${g}, ${bl})`;
    });
    return { want, got: document.getElementById('light-swatch').style.backgroundImage };
  });
  await page.$eval('#light-led-3', (e) => { e.value = '#ff8000'; e.dispatchEvent(new Event('input', { bubbles: true })); });
  const s = await swatch();
  assert.equal(s.want.length, 13);
  assert.equal(s.got, `linear-gradient(to right, ${s.want.join(', ')})`);
  await until(page, () => window.orvin._pending.size === 0);

  // A 600 ms drag of the brightness: previews go out while it lasts, the
  // last one with where the drag ended.
  await page.evaluate(() => {
    window.previews = [];
    const withRecord = window.orvin.withRecord.bind(window.orvin);
    window.orvin.withRecord = (name, record, ...a) => {
      if (name === 'Update_lighting_settings_dont_save') window.previews.push({ at: performance.now(), bright: record[45] });
      return withRecord(name, record, ...a);
    };
  });
  const dragEnd = await page.evaluate(async () => {
    const el = document.getElementById('light-bright');
    for (let v = 10; v <= 240; v += 8) {
      el.value = String(v);
      el.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((r) => setTimeout(r, 20));
    }
    return performance.now();
  });
  await until(page, () => window.orvin._pending.size === 0);
  const previews = await page.evaluate(() => window.previews);
  assert.ok(previews.filter((p) => p.at < dragEnd).length >= 5, `${previews.length} previews`);
  assert.equal(previews.at(-1).bright, Number(await page.$eval('#light-bright', (e) => e.value)));
  assert.equal(await page.$eval('#light-bright-out', (e) => e.value), await page.$eval('#light-bright', (e) => e.value));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('phone: the tab bar fits, the labels keep their width, the drawing names each action', async () => {
  const page = await b.page('?simulate&fresh', { width: 390, height: 844 });
  const tabs = () => page.$$eval('[role=tab]', (t) => t.map((x) => {
    const r = x.getBoundingClientRect();
    return { left: Math.round(r.left), right: Math.round(r.right), width: r.width };
  }));
  const first = await tabs();
  assert.deepEqual(first.filter((t) => t.left < 0 || t.right > 390), []);
  assert.equal(await page.$eval('nav', (n) => n.scrollWidth <= n.clientWidth), true);
  await page.click('#tab-lighting');
  assert.deepEqual((await tabs()).map((t) => t.width), first.map((t) => t.width));
  await page.click('#tab-buttons');
  await until(page, () => document.getElementById('btn-current').textContent === 'Left click');
  const spots = await page.$$eval('#btn-drawing g.spot', (g) => g.map((x) => [x.getAttribute('aria-label'),
    x.querySelector('title').textContent]));
  assert.equal(spots.length, 18);
  assert.equal(spots[0][0], 'Button 1: Left click');
  await page.$eval('#btn-drawing g.spot:nth-of-type(2)', (g) => g.focus());
  assert.equal(await page.$eval('#btn-spot', (e) => e.textContent), spots[1][0]);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('#btn-spot', (e) => e.textContent), spots[2][0]);
  spots.forEach(([label, title], i) => {
    assert.match(label, new RegExp(`^Button ${i + 1}: \\S`));
    assert.equal(title, label);
  });
  assert.deepEqual(page.errors, []);
  await page.close();
});
