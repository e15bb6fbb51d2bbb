// SPDX-License-Identifier: MIT
// In the VM: serves the site on 127.0.0.1:8080 (the policy's origin),
// opens the page without ?simulate in headless Chromium, and has it read
// the firmware version and write the report rate through WebHID.
import { mkdtempSync } from 'node:fs';
import puppeteer from 'puppeteer-core';
import { serve } from '../../serve.mjs';

const site = process.argv[2];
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
try {
  const page = await browser.newPage();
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
} catch (e) {
  console.log('failed:', e.message);
} finally {
  await browser.close().catch(() => {});
  server.close();
}
console.log(`${ok ? 1 : 0} passed, ${ok ? 0 : 1} failed (${Date.now() - t0} ms)`);
process.exit(ok ? 0 : 1);
