// SPDX-License-Identifier: MIT
// The page's wire bytes equal the native library's: the same scripted
// calls, made through the page (library thread, WebHID backend, the page's
// bridge, the stand-in device) and by the native library on its own
// simulated mouse, leave the same transfers, times and pauses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { start } from './browser.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const scriptPath = join(here, 'wire_script.json');
const tool = process.env.ORVIN_WIRE_LOG || join(here, '..', '..', 'build-web-native', 'web', 'orvin_wire_log');

let b;
before(async () => { b = await start(); });
after(async () => { await b.stop(); });

// Runs the script in the page; the same text as the native program.
function runInPage(script) {
  return (async () => {
    const lib = window.orvin;
    let out = '';
    for (const step of script.steps) {
      const bufs = [];
      const args = step.args.map((a) => {
        if (typeof a === 'number') return a;
        let bytes;
        if (a.out !== undefined) bytes = new Uint8Array(a.out);
        else if (a.pattern !== undefined) bytes = Uint8Array.from({ length: a.pattern }, (_, i) => (i * 7 + 3) & 0xff);
        else {
          bytes = new Uint8Array(a.size);
          for (let i = 0; i + 1 < a.hex.length && i / 2 < a.size; i += 2) bytes[i / 2] = parseInt(a.hex.slice(i, i + 2), 16);
        }
        const p = lib.alloc(bytes.length);
        lib.put(p, bytes);
        bufs.push(p);
        return p;
      });
      lib.sim.clearWireLog();
      const done = step.wait === 'firmware'
        ? new Promise((ok) => lib.addEventListener('progress', function on(e) {
          if (e.code !== 1) { lib.removeEventListener('progress', on); ok(); }
        })) : null;
      const result = await lib.call(step.call, ...args);
      if (done) await done;
      out += `# ${step.call} -> ${result}\n` + lib.sim.wireLog();
      bufs.forEach((p) => lib.free(p));
    }
    return out;
  })();
}

// Feature reports handed back with their ID in byte 0 and without it.
for (const query of ['?simulate&passive', '?simulate&passive&reportid=0']) {
  test(`every command family puts the native library's bytes, times and pauses on the wire (${query})`, async () => {
    const script = JSON.parse(readFileSync(scriptPath, 'utf8'));
    const native = execFileSync(tool, [scriptPath], { encoding: 'utf8' });
    const page = await b.page(query);
    const web = await page.evaluate(runInPage, script);
    // Every step did something, and the firmware update ran to its end.
    assert.match(native, /# Update_firmware -> 1\nset 0 a13a/);
    assert.ok(native.split('\n').filter((l) => l.startsWith('set ')).length > 30);
    const nl = native.split('\n');
    const wl = web.split('\n');
    for (let i = 0; i < Math.max(nl.length, wl.length); i++) {
      if (nl[i] !== wl[i]) {
        const step = nl.slice(0, i + 1).reverse().find((l) => l.startsWith('#'));
        assert.fail(`line ${i + 1} differs (in ${step}):\n native: ${String(nl[i]).slice(0, 160)}\n page:   ${String(wl[i]).slice(0, 160)}`);
      }
    }
    assert.deepEqual(page.errors, []);
  });
}
