// SPDX-License-Identifier: MIT
// The page: the application's pages over the library in WebAssembly.
// Every device action is one or a few exports run on the library's
// thread; the page shows their results as the desktop application does.
import { Library } from './library.js';
import { VENDOR_ID, PRODUCTS } from './hid_bridge.js';
import { MODE } from './sim_device.js';
import { setupButtons } from './buttons.js';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const simulate = params.has('simulate');
// ?passive: after loading, the page makes no call of its own (the wire
// comparison's calls are then the only ones).
const passive = params.has('passive');

const RESULT = { ok: 1, invalid: 2, failed: 20, noDevice: 255 };
const EFFECTS = [0, 1, 2, 4, 5, 6, 7, 9, 15, 19];
const RATE_FROM_CODE = { 8: 125, 4: 250, 2: 500 };
const FW = { progress: 1, done: 96 };
const FW_ERRORS = {
  80: 'no image', 81: 'the mouse did not enter its boot loader', 82: 'the boot loader did not appear',
  83: 'the boot loader refused to begin', 84: 'a page was refused', 85: 'the boot loader refused to finish',
  86: 'the mouse is gone', 87: 'the mouse did not come back after the update',
};
const DEVICE_CODES = { 1: 'mouse arrived', 2: 'boot loader arrived', 255: 'mouse removed' };
// ProfileData offsets (orvin_dll.h).
const PROFILE_SIZE = 16028;
const P = { rate: 4, response: 8, lod: 12, stages: 16, lighting: 68 };
const STAGES_SIZE = 50;
const LIGHTING_SIZE = 48;

let lib;
let slots = 3;
let firmwareImage = null;
let updating = false;
let buttons = null;

function say(text, kind = '') {
  const s = $('status');
  s.textContent = text;
  s.className = kind;
}

function logEvent(text) {
  const li = document.createElement('li');
  li.textContent = text;
  $('events').prepend(li);
  while ($('events').children.length > 30) $('events').lastChild.remove();
}

function describe(result) {
  switch (result) {
    case RESULT.ok: return 'done';
    case RESULT.invalid: return 'refused: a value is out of range';
    case RESULT.noDevice: return 'no mouse';
    default: return 'the mouse did not accept it';
  }
}

// Runs one action; its result becomes the status line.
async function act(label, fn) {
  say(`${label}…`);
  try {
    const result = await fn();
    say(`${label}: ${describe(result)}`, result === RESULT.ok ? 'good' : 'bad');
    return result;
  } catch (e) {
    say(`${label}: ${e.message}`, 'bad');
    return RESULT.failed;
  }
}

// ---- tabs -----------------------------------------------------------------
function setupTabs() {
  const tabs = [...document.querySelectorAll('[role=tab]')];
  const show = (tab, focus) => {
    for (const t of tabs) {
      const on = t === tab;
      t.setAttribute('aria-selected', String(on));
      t.tabIndex = on ? 0 : -1;
      $(t.getAttribute('aria-controls')).hidden = !on;
    }
    if (focus) tab.focus();
    const page = tab.id.slice(4);
    if (lib && !passive) refreshPage(page);
    history.replaceState(null, '', `${location.search}#${page}`);
  };
  tabs.forEach((t, i) => {
    t.addEventListener('click', () => show(t, false));
    t.addEventListener('keydown', (e) => {
      const k = { ArrowRight: 1, ArrowLeft: -1, Home: -i, End: tabs.length - 1 - i }[e.key];
      if (k === undefined) return;
      e.preventDefault();
      show(tabs[(i + k + tabs.length) % tabs.length], true);
    });
  });
  const start = tabs.find((t) => t.id === `tab-${location.hash.slice(1)}`);
  if (start) show(start, false);
}

function refreshPage(page) {
  const refresh = { device: readDevice, profiles: readProfiles, performance: readPerformance,
    lighting: readLighting, firmware: readFirmware, buttons: () => buttons && buttons.refresh() }[page];
  if (refresh) refresh();
}

function fillProfilePickers() {
  for (const sel of document.querySelectorAll('.profile-pick')) {
    const keep = sel.value || '1';
    sel.replaceChildren(...[1, 2, 3].map((n) => new Option(`Profile ${n}`, n)));
    sel.value = keep;
  }
}

// ---- device ---------------------------------------------------------------
async function readDevice() {
  const dll = await lib.out('Get_dll_version', 2);
  $('dev-dll').textContent = dll.value;
  const status = await lib.out('Get_device_status', 2);
  $('dev-state').textContent = status.result === RESULT.ok ? 'connected' : 'no mouse';
  if (status.result !== RESULT.ok) {
    for (const id of ['dev-fw', 'dev-bl', 'dev-profile', 'dev-count']) $(id).textContent = '–';
    say(simulate ? 'The simulated mouse is unplugged.' : 'No mouse: connect one.', 'bad');
    return;
  }
  const fw = await lib.out('Get_fw_version', 2);
  $('dev-fw').textContent = fw.result === RESULT.ok ? formatVersion(fw.value) : describe(fw.result);
  const bl = await lib.out('Get_bl_version', 2);
  $('dev-bl').textContent = bl.result === RESULT.ok ? formatVersion(bl.value) : 'not read';
  const cur = await lib.out('Get_current_profile_id', 1);
  $('dev-profile').textContent = cur.result === RESULT.ok ? cur.value : describe(cur.result);
  const count = await lib.out('Get_number_of_profiles_in_mouse', 1);
  $('dev-count').textContent = count.value;
  if (count.result === RESULT.ok) slots = count.value;
  say('Mouse connected.', 'good');
}

// Versions as the mouse reports them, one number, as the other hosts show them.
function formatVersion(v) {
  return String(v);
}

// ---- profiles -------------------------------------------------------------
async function readProfiles() {
  const count = await lib.out('Get_number_of_profiles_in_mouse', 1);
  const cur = await lib.out('Get_current_profile_id', 1);
  if (count.result === RESULT.ok) slots = count.value;
  const keep = $('prof-slot').value || String(cur.value || 1);
  const options = (n) => Array.from({ length: 5 }, (_, i) => new Option(`Profile ${i + 1}${i < n ? '' : ' (empty)'}`, i + 1));
  $('prof-slot').replaceChildren(...options(slots));
  $('prof-copy-to').replaceChildren(...options(slots));
  $('prof-slot').value = keep;
  $('prof-active').textContent = cur.result === RESULT.ok ? `Active: profile ${cur.value}, ${slots} in the mouse` : describe(cur.result);
}

function setupProfiles() {
  const slot = () => Number($('prof-slot').value);
  const run = (label, fn) => async () => { await act(label, fn); await readProfiles(); };
  $('prof-select').addEventListener('click', run('Making the profile active', () => lib.call('Set_current_profile_id', slot())));
  $('prof-add').addEventListener('click', run('Adding the profile', () => lib.call('Add_profile', slot())));
  $('prof-delete').addEventListener('click', run('Deleting the profile', () => {
    if (!confirm(`Delete profile ${slot()} from the mouse?`)) return RESULT.ok;
    return lib.call('Delete_profile', slot());
  }));
  $('prof-reset').addEventListener('click', run('Resetting the profile', () => {
    if (!confirm(`Reset profile ${slot()} to its defaults?`)) return RESULT.ok;
    return lib.call('Reset_profile_default', slot());
  }));
  $('prof-copy').addEventListener('click', run('Copying the profile',
    () => lib.call('Copy_profile_data', slot(), Number($('prof-copy-to').value))));
}

// ---- a profile's record ---------------------------------------------------
async function readProfile(profile) {
  const p = lib.alloc(PROFILE_SIZE);
  try {
    const result = await lib.call('Read_profile_data', profile, p);
    return { result, view: new DataView(lib.bytes(p, PROFILE_SIZE).buffer) };
  } finally {
    lib.free(p);
  }
}

// ---- performance ----------------------------------------------------------
const hex = (r, g, b) => `#${[r, g, b].map((x) => x.toString(16).padStart(2, '0')).join('')}`;
const rgb = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));

function stageRows() {
  const body = $('perf-stages');
  if (body.children.length) return;
  for (let k = 1; k <= 6; k++) {
    const tr = document.createElement('tr');
    tr.innerHTML = `<th scope="row">${k}</th>
      <td><input type="number" id="dpi-x-${k}" min="100" max="26000" step="50" aria-label="Stage ${k} X resolution"></td>
      <td><input type="number" id="dpi-y-${k}" min="100" max="26000" step="50" aria-label="Stage ${k} Y resolution"></td>
      <td><input type="color" id="dpi-c-${k}" aria-label="Stage ${k} colour"></td>`;
    body.append(tr);
  }
  $('perf-active').replaceChildren(...[1, 2, 3, 4, 5, 6].map((k) => new Option(`Stage ${k}`, k)));
}

async function readPerformance() {
  stageRows();
  const { result, view } = await readProfile(Number($('perf-profile').value));
  if (result !== RESULT.ok) return say(`Reading the profile: ${describe(result)}`, 'bad');
  $('perf-rate').value = RATE_FROM_CODE[view.getInt32(P.rate, true)] || 1000;
  $('perf-response').value = view.getUint8(P.response);
  $('perf-lod').value = view.getUint32(P.lod, true) ? '1' : '0';
  $('perf-active').value = Math.min(6, Math.max(1, view.getUint8(P.stages + 1)));
  for (let k = 1; k <= 6; k++) {
    const o = P.stages + 2 + 8 * (k - 1);
    $(`dpi-x-${k}`).value = view.getUint16(o, true);
    $(`dpi-y-${k}`).value = view.getUint16(o + 2, true);
    $(`dpi-c-${k}`).value = hex(view.getUint8(o + 4), view.getUint8(o + 5), view.getUint8(o + 6));
  }
}

function stagesRecord() {
  const bytes = new Uint8Array(STAGES_SIZE);
  const v = new DataView(bytes.buffer);
  v.setUint8(0, 6);
  v.setUint8(1, Number($('perf-active').value));
  for (let k = 1; k <= 6; k++) {
    const o = 2 + 8 * (k - 1);
    v.setUint16(o, Number($(`dpi-x-${k}`).value), true);
    v.setUint16(o + 2, Number($(`dpi-y-${k}`).value), true);
    const [r, g, b] = rgb($(`dpi-c-${k}`).value);
    v.setUint8(o + 4, r); v.setUint8(o + 5, g); v.setUint8(o + 6, b);
  }
  return bytes;
}

function setupPerformance() {
  $('perf-profile').addEventListener('change', readPerformance);
  $('perf-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    await act('Saving performance', async () => (await lib.withRecord('Set_performance_settings', stagesRecord(),
      [Number($('perf-profile').value), Number($('perf-rate').value), Number($('perf-response').value),
        Number($('perf-lod').value)])).result);
  });
}

// ---- lighting -------------------------------------------------------------
function lightingRecord() {
  const bytes = new Uint8Array(LIGHTING_SIZE);
  const v = new DataView(bytes.buffer);
  v.setInt32(0, Number($('light-effect').value), true);
  const [r, g, b] = rgb($('light-color').value);
  for (let k = 0; k < 13; k++) { v.setUint8(4 + 3 * k, r); v.setUint8(5 + 3 * k, g); v.setUint8(6 + 3 * k, b); }
  v.setUint8(43, Number($('light-option').value));
  v.setUint8(44, Number($('light-speed').value));
  v.setUint8(45, Number($('light-bright').value));
  return bytes;
}

// The mouse takes options 1 to 7 for effect 1 and 1 to 2 for effect 19.
function limitOption() {
  const e = Number($('light-effect').value);
  const o = $('light-option');
  o.min = e === 1 || e === 19 ? 1 : 0;
  o.max = e === 1 ? 7 : e === 19 ? 2 : 255;
  const v = Number(o.value);
  if (v < Number(o.min) || v > Number(o.max)) o.value = o.min;
}

function showSwatch() {
  const [r, g, b] = rgb($('light-color').value);
  const k = Number($('light-bright').value) / 255;
  $('light-swatch').style.backgroundColor = `rgb(${Math.round(r * k)}, ${Math.round(g * k)}, ${Math.round(b * k)})`;
}

async function readLighting() {
  if (!$('light-effect').children.length) {
    $('light-effect').replaceChildren(...EFFECTS.map((e) => new Option(`Effect ${e}`, e)));
  }
  const { result, view } = await readProfile(Number($('light-profile').value));
  if (result !== RESULT.ok) return say(`Reading the profile: ${describe(result)}`, 'bad');
  const o = P.lighting;
  const effect = view.getInt32(o, true);
  $('light-effect').value = EFFECTS.includes(effect) ? effect : 6;
  $('light-color').value = hex(view.getUint8(o + 4), view.getUint8(o + 5), view.getUint8(o + 6));
  $('light-option').value = view.getUint8(o + 43);
  $('light-speed').value = view.getUint8(o + 44);
  $('light-bright').value = view.getUint8(o + 45);
  limitOption();
  showSwatch();
}

// The preview is sent when the person stops moving a control for a
// moment, and never while another preview is on its way.
let previewTimer = null;
let previewing = Promise.resolve();
function preview() {
  showSwatch();
  clearTimeout(previewTimer);
  previewTimer = setTimeout(() => {
    const record = lightingRecord();
    const profile = Number($('light-profile').value);
    previewing = previewing.then(() => lib.withRecord('Update_lighting_settings_dont_save', record, [profile]));
  }, 150);
}

function setupLighting() {
  $('light-profile').addEventListener('change', readLighting);
  $('light-effect').addEventListener('input', limitOption);
  for (const id of ['light-effect', 'light-option', 'light-speed', 'light-bright', 'light-color']) {
    $(id).addEventListener('input', preview);
  }
  $('light-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    clearTimeout(previewTimer);
    await previewing;
    await act('Saving lighting', async () => (await lib.withRecord('Update_lighting_settings', lightingRecord(),
      [Number($('light-profile').value)])).result);
  });
}

// ---- firmware -------------------------------------------------------------
async function readFirmware() {
  const fw = await lib.out('Get_fw_version', 2);
  $('fw-version').textContent = fw.result === RESULT.ok ? formatVersion(fw.value) : describe(fw.result);
}

function setFirmwareImage(bytes, name) {
  firmwareImage = bytes;
  $('fw-start').disabled = updating || !bytes;
  $('fw-state').textContent = bytes ? `${name}: ${bytes.length} bytes` : '';
}

// A deterministic image for the simulated mouse: 8 pages.
function testImage() {
  const bytes = new Uint8Array(8 * 1024);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7 + 3) & 0xff;
  return bytes;
}

function refuseLeaving(e) {
  e.preventDefault();
  e.returnValue = '';
}

function setupFirmware() {
  $('fw-file').addEventListener('change', async () => {
    const f = $('fw-file').files[0];
    setFirmwareImage(f ? new Uint8Array(await f.arrayBuffer()) : null, f ? f.name : '');
  });
  $('fw-demo').addEventListener('click', () => setFirmwareImage(testImage(), 'test image'));
  // A browser grants a page each device separately, and the mouse is a
  // new device in its boot loader and again when it is back.
  $('fw-allow').addEventListener('click', () => {
    navigator.hid.requestDevice({ filters: PRODUCTS.map((productId) => ({ vendorId: VENDOR_ID, productId })) })
      .catch(() => {});
  });
  $('fw-start').addEventListener('click', async () => {
    if (!firmwareImage || updating) return;
    updating = true;
    $('fw-start').disabled = true;
    $('fw-progress').value = 0;
    $('fw-state').textContent = 'Updating: keep the mouse plugged in and this page open.';
    window.addEventListener('beforeunload', refuseLeaving);
    $('fw-allow-row').hidden = simulate;
    const p = lib.alloc(firmwareImage.length);
    lib.put(p, firmwareImage);
    const result = await lib.call('Update_firmware', firmwareImage.length, p);
    lib.free(p);  // the library copied the image
    if (result !== RESULT.ok) finishUpdate(`Not started: ${describe(result)}`, false);
  });
  lib.addEventListener('progress', (e) => {
    if (!updating) return;  // an update this page did not start
    if (e.code === FW.progress) {
      $('fw-progress').value = e.value;
      $('fw-progress').textContent = `${e.value} %`;
      $('fw-state').textContent = `Updating: ${e.value} %`;
    } else if (e.code === FW.done) {
      finishUpdate(`Updated: firmware ${formatVersion(e.value)}`, true);
    } else {
      finishUpdate(`Update failed: ${FW_ERRORS[e.code] || `code ${e.code}`}`, false);
    }
  });
}

function finishUpdate(text, ok) {
  updating = false;
  $('fw-allow-row').hidden = true;
  window.removeEventListener('beforeunload', refuseLeaving);
  $('fw-state').textContent = text;
  $('fw-state').className = ok ? 'good' : 'bad';
  $('fw-start').disabled = !firmwareImage;
  readFirmware();
}

// ---- backup ---------------------------------------------------------------
function setupBackup() {
  $('bk-save').addEventListener('click', async () => {
    const out = lib.alloc(4);
    const result = await act('Backing up the mouse', () => lib.call('Web_backup', out));
    const p = lib.view(out, 4).getUint32(0, true);
    lib.free(out);
    if (result !== RESULT.ok) return;
    const text = lib.readString(p);
    lib.free(p);
    $('bk-text').value = text;
    const a = $('bk-download');
    a.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    a.hidden = false;
    $('bk-state').textContent = 'Backed up.';
  });
  $('bk-file').addEventListener('change', async () => {
    const f = $('bk-file').files[0];
    if (f) $('bk-text').value = await f.text();
  });
  $('bk-restore').addEventListener('click', async () => {
    const doc = lib.string($('bk-text').value);
    const out = lib.alloc(4);
    const result = await act('Restoring the backup', () => lib.call('Web_restore', doc, out));
    const p = lib.view(out, 4).getUint32(0, true);
    const message = lib.readString(p);
    lib.free(p);
    lib.free(out);
    lib.free(doc);
    $('bk-state').textContent = result === RESULT.ok
      ? (message ? `Restored; still different: ${message.trim().split('\n').join(', ')}` : 'Restored.')
      : `Not restored: ${message || describe(result)}`;
    $('bk-state').className = result === RESULT.ok ? 'good' : 'bad';
  });
}

// ---- start ----------------------------------------------------------------
async function connectMouse() {
  try {
    await navigator.hid.requestDevice({ filters: PRODUCTS.map((productId) => ({ vendorId: VENDOR_ID, productId })) });
  } catch (e) {
    say(`No mouse chosen: ${e.message}`, 'bad');
  }
  await readDevice();
}

async function main() {
  // Offline once loaded (sw.js); a page without it still works online.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  setupTabs();
  fillProfilePickers();
  try {
    // ?reportid=0: the stand-in hands feature reports back without their
    // ID, as the browser does on some systems.
    lib = await Library.load({ simulate, pace: Number(params.get('pace') || 0),
      reportsWithId: params.get('reportid') !== '0' });
  } catch (e) {
    say(e.message, 'bad');
    return;
  }
  window.orvin = lib;  // for the tests and the curious
  if (simulate) {
    $('simulated').hidden = false;
    for (const el of document.querySelectorAll('.sim-only')) el.hidden = false;
    $('sim-unplug').addEventListener('click', () => lib.sim.plug(MODE.none));
    $('sim-plug').addEventListener('click', () => lib.sim.plug(MODE.application));
  } else {
    $('connect').hidden = false;
    $('connect').addEventListener('click', connectMouse);
  }
  setupProfiles();
  setupPerformance();
  setupLighting();
  setupFirmware();
  setupBackup();
  buttons = setupButtons(lib, { act, describe, say });
  lib.addEventListener('device', async (e) => {
    logEvent(DEVICE_CODES[e.code] || `device change ${e.code}`);
    if (!updating && !passive) await readDevice();
  });
  await lib.call('Device_change_message');
  await lib.call('Firmware_update_progress');
  await lib.call('Start_device_listener');
  await readDevice();
  const tab = document.querySelector('[role=tab][aria-selected=true]');
  if (tab.id !== 'tab-device') refreshPage(tab.id.slice(4));
  document.body.dataset.ready = 'true';
}

main();
