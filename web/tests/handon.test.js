// SPDX-License-Identifier: MIT
// One profile handed on: exported from the page as a file and as a link,
// imported and exported again by the native orvinctl on its simulated
// mouse, and brought back into the page unchanged; a wrong document
// refused in the page with orvinctl's words.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { start, until } from './browser.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = join(here, '..', '..');
// The native orvinctl: ORVIN_CTL, else beside the wire-log tool's build.
const ctl = process.env.ORVIN_CTL || (process.env.ORVIN_WIRE_LOG
  ? join(dirname(process.env.ORVIN_WIRE_LOG), '..', 'tools', 'orvinctl')
  : join(root, 'build-web-native', 'tools', 'orvinctl'));
const fixture = readFileSync(join(root, 'tests', 'fidelity', 'full_profile.json'), 'utf8');

let b;
let dir;
before(async () => { b = await start(); dir = mkdtempSync(join(tmpdir(), 'orvin-handon-')); });
after(async () => { await b.stop(); rmSync(dir, { recursive: true, force: true }); });

const native = (...args) => execFileSync(ctl, ['--simulate', ...args],
  { env: { ...process.env, ORVIN_SIM_STATE: join(dir, 'state') }, encoding: 'utf8' });
const fromLink = (link) => Buffer.from(link.slice(link.indexOf('#profile=') + 9), 'base64url').toString('utf8');

// Through the page's controls: the document into profile n, then n's export.
async function pageImport(page, n, doc) {
  await page.select('#prof-slot', String(n));
  if (doc !== undefined) await page.$eval('#pf-text', (e, t) => { e.value = t; e.dispatchEvent(new Event('input')); }, doc);
  await page.$eval('#pf-state', (e) => { e.textContent = ''; });
  await page.click('#pf-import');
  await until(page, () => /^(Profile \d loaded|Not imported)/.test(document.getElementById('pf-state').textContent));
  return page.$eval('#pf-state', (e) => e.textContent);
}
async function pageExport(page, n) {
  await page.select('#prof-slot', String(n));
  await page.$eval('#pf-state', (e) => { e.textContent = ''; });
  await page.click('#pf-export');
  await until(page, () => /exported/.test(document.getElementById('pf-state').textContent));
  return { doc: JSON.parse(await page.$eval('#pf-text', (e) => e.value)), link: await page.$eval('#pf-link', (e) => e.value) };
}

test('a profile goes page → orvinctl import → export → page unchanged, as a file and as a link', async () => {
  const page = await b.page('?simulate&fresh#profiles');
  await until(page, () => document.getElementById('prof-slot').options.length === 3);
  assert.match(await pageImport(page, 1, fixture), /^Profile 1 loaded from the document/);
  const first = await pageExport(page, 1);
  assert.equal(first.doc.formatVersion, 1);

  // As a file: written by the page's download, read by orvinctl.
  const href = await page.$eval('#pf-download', (a) => a.href);
  const file = await page.evaluate((h) => fetch(h).then((r) => r.text()), href);
  assert.deepEqual(JSON.parse(file), first.doc);
  writeFileSync(join(dir, 'page.json'), file);
  native('profile', 'import', '2', join(dir, 'page.json'));
  native('profile', 'export', '2', join(dir, 'native.json'));
  const back = readFileSync(join(dir, 'native.json'), 'utf8');
  assert.deepEqual(JSON.parse(back), first.doc);
  const input = await page.$('#pf-file');
  await input.uploadFile(join(dir, 'native.json'));
  await until(page, () => document.getElementById('pf-text').dataset.from === 'native.json');
  assert.match(await pageImport(page, 3), /^Profile 3 loaded from native\.json/);
  assert.deepEqual((await pageExport(page, 3)).doc, first.doc);

  // As a link: the profile in the fragment, to orvinctl and back.
  assert.deepEqual(JSON.parse(fromLink(first.link)), first.doc);
  writeFileSync(join(dir, 'link.json'), fromLink(first.link));
  native('profile', 'import', '3', join(dir, 'link.json'));
  const exported = native('profile', 'export', '3', '-');
  const link = `${b.base}?simulate&fresh#profile=${Buffer.from(JSON.stringify(JSON.parse(exported))).toString('base64url')}`;
  const friend = await b.page(link.slice(b.base.length));
  await until(friend, () => document.getElementById('pf-text').dataset.from === 'the link');
  // The link is shown, not written, until the person imports it.
  assert.equal(await friend.$eval('#page-profiles', (e) => e.hidden), false);
  assert.equal(friend.asked.length, 0);
  assert.match(await pageImport(friend, 2), /^Profile 2 loaded from the link/);
  assert.match(friend.asked.at(-1), /^Write the link over profile 2 of the mouse\?/);
  assert.deepEqual((await pageExport(friend, 2)).doc, first.doc);
  assert.deepEqual([...page.errors, ...friend.errors], []);
  await friend.close();
  await page.close();
});

test('a wrong profile document is refused in the page with orvinctl\'s words, pasted, as a file or a link', async () => {
  const page = await b.page('?simulate&fresh#profiles');
  await until(page, () => document.getElementById('prof-slot').options.length === 3);
  // The fixture's report rate written twice: the parse refuses it, naming
  // the key and the line, before any field is looked at.
  const twice = fixture.replace('"reportRate":', '"reportRate": 500,\n  "reportRate":');
  const cases = [
    JSON.stringify({ ...JSON.parse(fixture), reportRate: 333 }),
    JSON.stringify({ ...JSON.parse(fixture), formatVersion: 9 }),
    twice,
  ];
  const input = await page.$('#pf-file');
  for (const [i, doc] of cases.entries()) {
    const name = `bad-${i}.json`;
    writeFileSync(join(dir, name), doc);
    const cli = spawnSync(ctl, ['--simulate', 'profile', 'import', '1', join(dir, name)],
      { env: { ...process.env, ORVIN_SIM_STATE: join(dir, 'state') }, encoding: 'utf8' });
    assert.equal(cli.status, 2);
    const words = cli.stderr.trim().split(`${join(dir, name)}: `)[1];
    assert.equal(await pageImport(page, 1, doc), `Not imported: the document: ${words}`);
    await input.uploadFile(join(dir, name));
    await until(page, (n) => document.getElementById('pf-text').dataset.from === n, name);
    assert.equal(await pageImport(page, 1), `Not imported: ${name}: ${words}`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();

  // A link whose profile has a key twice is shown as refused, in the forms' words.
  const link = await b.page(`?simulate&fresh#profile=${Buffer.from(twice).toString('base64url')}`);
  await until(link, () => document.getElementById('pf-text').dataset.from === 'the link');
  assert.equal(await link.$eval('#pf-state', (e) => e.textContent), 'The link holds no readable profile (the link '
    + `has the key "reportRate" twice in one object (again at line 4); which one is meant is not clear, `
    + 'so the file is not used).');
  assert.deepEqual(link.errors, []);
  await link.close();
});
