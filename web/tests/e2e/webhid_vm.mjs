// SPDX-License-Identifier: MIT
// In the VM: serves the site on 127.0.0.1:8080 (the policy's origin),
// opens the page without ?simulate in headless Chromium, and has it read
// the firmware version and write the report rate through WebHID.
//   node webhid_vm.mjs SITE [ROUNDS[:PHASES] CTL]
// With ROUNDS, then the page beside native programs (orvinctl at CTL),
// ROUNDS saves of the Performance page in each of three phases:
//   A: the page saves profile 2's first stage and shows it read back, and
//      refreshes its Device page (firmware version, active profile, profile
//      count); beside it orvinctl alternates profile
//      1's rate with read-back, and a second orvinctl reads the mouse's
//      info and profile 2.
//   B: the same saves beside orvinctl alternating profile 2's response
//      time with read-back: a save that writes back a response time older
//      than the mouse's shows there.
//   C: the page's saves on profile 1 beside orvinctl reading the mouse's
//      info: its answer to "which profile is active" (1) reads as an empty
//      image of profile 1.
//   D (only when named): the saves of C with no other program.
// Every failure and wrong value is counted; a line per program says them.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../serve.mjs';

const site = process.argv[2];
// ROUNDS[:PHASES], e.g. 100 or 100:C (default A, B and C).
const [rounds, phases = 'ABC'] = (process.argv[3] || '0').split(':').map((x, i) => (i ? x : Number(x)));
const ctl = process.argv[4];
const here = dirname(fileURLToPath(import.meta.url));

// The page's side: ROUNDS saves of profile 2's first stage through the
// Performance page as a person makes them, each judged by what the page
// shows afterwards (its read-back) and by the status line.
async function pageRounds(page, n, { profile, rate, device }) {
  return page.evaluate(async ({ n, profile, rate, device }) => {
    const $ = (id) => document.getElementById(id);
    const sleep = (ms) => new Promise((r) => { setTimeout(r, ms); });
    const until = async (f, what) => {
      const t = Date.now();
      while (!f()) {
        if (Date.now() - t > 120000) throw new Error(`timed out waiting for ${what}`);
        await sleep(10);
      }
    };
    const res = { rounds: 0, failures: 0, wrong: 0, details: [], ms: Date.now() };
    const note = (t) => { if (res.details.length < 8) res.details.push(t); };
    $('tab-performance').click();
    await until(() => $('dpi-x-1') && !$('perf-save').disabled, 'the Performance page');
    $('perf-profile').value = String(profile);
    $('perf-profile').dispatchEvent(new Event('change'));
    await until(() => $('perf-rate').value === String(rate), `profile ${profile} on the page`);
    // The reads the tab and the choice started are done before the first
    // edit (a read that ends later fills the form again).
    await until(() => window.orvin._pending.size === 0, 'the page\'s reads');
    for (let k = 0; k < n; k++) {
      const dpi = 1100 + 100 * (k % 8);
      $('dpi-x-1').value = String(dpi);
      // A form that refuses to submit (a value out of its range) leaves the
      // status empty.
      $('status').textContent = '';
      $('perf-save').click();
      await until(() => !$('perf-save').disabled, 'the save');
      res.rounds++;
      const status = $('status').textContent;
      if (status !== 'Saving performance: done') {
        res.failures++;
        note(`save ${k}: ${status || 'not sent (the form refused its values)'}`);
        if (!status) {
          // The form shows values no save takes (an empty profile): the
          // profile chosen again reads it afresh, and the rounds go on.
          $('perf-profile').dispatchEvent(new Event('change'));
          await sleep(50);
          await until(() => window.orvin._pending.size === 0, 'the read');
        }
      } else if (Number($('dpi-x-1').value) !== dpi || $('perf-rate').value !== String(rate)) {
        res.wrong++;
        note(`save ${k}: shown x ${$('dpi-x-1').value} (saved ${dpi}), rate ${$('perf-rate').value}`);
      }
      if (device !== undefined) {
        // The Device page read again, as its Refresh does.
        $('dev-refresh').click();
        await until(() => !$('dev-refresh').disabled, 'the Device page');
        const shown = ['dev-fw', 'dev-profile', 'dev-count'].map((id) => $(id).textContent);
        if (shown.some((t) => /^not read|^the mouse|^no mouse/.test(t))) {
          res.failures++;
          note(`device page ${k}: ${shown.join(', ')}`);
        } else if (shown.join() !== device.join()) {
          res.wrong++;
          note(`device page ${k}: ${shown.join(', ')}`);
        }
      }
    }
    res.ms = Date.now() - res.ms;
    return res;
  }, { n, profile, rate, device });
}

// The native side: beside.sh KIND until the page is done.
function native(kind, stop, ...args) {
  const child = spawn('bash', [join(here, 'beside.sh'), kind, ctl, stop, ...args]);
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  return new Promise((resolve) => child.on('close', () => resolve(out.trim())));
}

async function phase(page, name, kinds, expect) {
  const stop = join(mkdtempSync('/tmp/beside-'), 'stop');
  const t0 = Date.now();
  const natives = kinds.map(([kind, ...args]) => native(kind, stop, ...args));
  let pageResult;
  try {
    pageResult = await pageRounds(page, rounds, expect);
  } finally {
    writeFileSync(stop, '');
  }
  const lines = await Promise.all(natives);
  const s = Math.round((Date.now() - t0) / 1000);
  console.log(`beside ${name}: page: ${pageResult.rounds} saves, ${pageResult.failures} failures, `
    + `${pageResult.wrong} wrong (${Math.round(pageResult.ms / pageResult.rounds)} ms a save)`
    + `${pageResult.details.length ? ` - ${pageResult.details.join('; ')}` : ''}`);
  for (const l of lines) console.log(`beside ${name}: ${l}`);
  console.log(`beside ${name}: ${s} s`);
  rmSync(dirname(stop), { recursive: true, force: true });
  const clean = (l) => / 0 failures, 0 wrong/.test(l);
  return pageResult.failures === 0 && pageResult.wrong === 0 && lines.every(clean);
}
const t0 = Date.now();
const server = await serve(site, 8080);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  protocolTimeout: 600000,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-dev-shm-usage', '--no-zygote', '--single-process',
    `--user-data-dir=${mkdtempSync('/tmp/chromium-')}`],
});
console.log(`chromium started after ${Date.now() - t0} ms`);
let ok = false;
let page;
try {
  page = await browser.newPage();
  page.on('console', (m) => console.log('page:', m.text()));
  await page.goto('http://127.0.0.1:8080/', { timeout: 600000 });
  await page.waitForSelector('body[data-ready=true]', { timeout: 600000 });
  const r = await page.evaluate(async () => {
    const lib = window.orvin;
    const devices = (await navigator.hid.getDevices()).map((d) => `${d.vendorId.toString(16)}:${d.productId.toString(16)} ${d.collections.map((c) => c.usagePage.toString(16) + '/' + c.usage).join(',')}`);
    const fw = await lib.out('Get_fw_version', 2);
    const rate = await lib.call('Set_polling_rate', 1, 500);
    const reason = await lib.call('Get_last_search_reason');
    return { devices, fw, rate, reason, status: document.getElementById('status').textContent };
  });
  console.log(JSON.stringify(r));
  ok = r.fw.result === 1 && r.rate === 1;
  if (ok && rounds > 0) {
    // Profile 2 told apart from profile 1 by its rate and its stages.
    execFileSync(ctl, ['performance', '2', '--rate', '250', '--response-time', '4', '--stage-count', '6',
      '--active-stage', '1', ...[1, 2, 3, 4, 5, 6].flatMap((k) => ['--stage', `${k}:${1000 * k}`])]);
    execFileSync(ctl, ['set', 'rate', '1', '1000']);
    const info = execFileSync(ctl, ['--json', 'info']).toString().trim();
    console.log(`beside: ${info}`);
    const a = !phases.includes('A') || await phase(page, 'A', [['rate'], ['reader', info]],
      { profile: 2, rate: 250, device: [String(r.fw.value), '1', '3'] });
    const b = !phases.includes('B') || await phase(page, 'B', [['response']], { profile: 2, rate: 250 });
    execFileSync(ctl, ['performance', '1', '--rate', '250', '--stage-count', '6', '--active-stage', '1',
      ...[1, 2, 3, 4, 5, 6].flatMap((k) => ['--stage', `${k}:${1000 * k}`])]);
    const c = !phases.includes('C') || await phase(page, 'C', [['info', info]], { profile: 1, rate: 250 });
    // D: the saves of C with no other program, for comparison.
    const d = !phases.includes('D') || await phase(page, 'D', [], { profile: 1, rate: 250 });
    console.log(`beside: ${a && b && c && d ? 'clean' : 'NOT clean'}`);
  }
} catch (e) {
  console.log('failed:', e.message);
} finally {
  await browser.close().catch(() => {});
  server.close();
}
console.log(`${ok ? 1 : 0} passed, ${ok ? 0 : 1} failed (${Date.now() - t0} ms)`);
process.exit(ok ? 0 : 1);
