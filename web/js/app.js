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
const keepSimulated = simulate && !params.has('fresh') && !passive;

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
const DEVICE = { mouse: 1, bootLoader: 2, removed: 255 };
const GONE_DURING_UPDATE = 'the mouse is gone. Plug it back in: it waits in its boot loader, '
  + 'and the next update recovers it.';
// The profiles a mouse holds.
const MAX_PROFILES = 3;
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
// What the page knows of the mouse: 'unknown', 'connected', 'boot-loader'
// or 'none', from the platform's connect and disconnect events and the
// status read after them; why names what keeps the page from a mouse.
let mouse = 'unknown';
let why = '';
// A mouse removal seen during an update and not followed by an arrival.
let goneDuringUpdate = false;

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
async function act(label, fn, { quietFailure = false } = {}) {
  say(`${label}…`);
  try {
    const result = await fn();
    // A failure explained beside its control is said there only.
    if (quietFailure && result !== RESULT.ok) say('');
    else say(`${label}: ${describe(result)}`, result === RESULT.ok ? 'good' : 'bad');
    return result;
  } catch (e) {
    say(`${label}: ${e.message}`, 'bad');
    return RESULT.failed;
  }
}

// One click, one write: the control of a command is disabled while the
// command runs, and a repeat that still reaches the handler (Enter in a
// form, a queued click) is ignored.
function command(control, fn) {
  let running = false;
  return async (...args) => {
    if (running) return;
    running = true;
    control.disabled = true;
    try {
      await fn(...args);
    } finally {
      running = false;
      control.disabled = false;
    }
  };
}

// The connection as the header, the Device page and every form show it.
// A form whose command needs the mouse is disabled, with the reason
// beside it, while there is no mouse or an update runs.
function showConnection() {
  const words = { connected: 'Mouse connected', 'boot-loader': 'Mouse in its boot loader', none: 'No mouse',
    unknown: 'No mouse yet' }[mouse];
  $('conn').textContent = updating ? 'Updating the firmware' : words;
  $('conn').className = `badge ${mouse === 'connected' && !updating ? 'on' : 'off'}`;
  $('dev-state').textContent = { connected: 'connected', 'boot-loader': 'in its boot loader', none: 'no mouse',
    unknown: 'no mouse' }[mouse];
  for (const gate of document.querySelectorAll('fieldset.gate')) {
    const firmware = gate.id === 'fw-gate';
    let reason = '';
    if (why) reason = why;
    else if (updating && !firmware) reason = 'A firmware update is running: this waits until it is done.';
    else if (mouse === 'boot-loader' && !firmware) {
      reason = 'The mouse waits in its boot loader: update its firmware (Firmware page) to bring it back.';
    } else if (mouse !== 'connected' && !(firmware && mouse === 'boot-loader')) {
      reason = simulate ? 'The simulated mouse is unplugged: plug it in on the Device page.'
        : 'No mouse: connect one (Connect a mouse… in the header).';
    }
    gate.disabled = reason !== '';
    // Until the first look at the mouse the reason is not known yet.
    const note = gate.parentElement.querySelector('.gate-note');
    note.textContent = mouse === 'unknown' && !why ? '' : reason;
    note.hidden = note.textContent === '';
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
  if (page !== 'device' && (updating || mouse !== 'connected')) return;
  const refresh = { device: readDevice, profiles: readProfiles, performance: readPerformance,
    lighting: readLighting, firmware: readFirmware, buttons: () => buttons && buttons.refresh() }[page];
  if (refresh) refresh();
}

function fillProfilePickers() {
  for (const sel of document.querySelectorAll('.profile-pick')) {
    const keep = sel.value || '1';
    sel.replaceChildren(...Array.from({ length: MAX_PROFILES }, (_, i) => new Option(`Profile ${i + 1}`, i + 1)));
    sel.value = keep;
  }
}

// ---- answers without a check ----------------------------------------------
// The native programs take their turns at the mouse through a lock that a
// page cannot take, so one of their commands may reach the mouse between
// the page's request and its read of the answer, and the page then reads
// that command's answer. A profile image says which profile it is, and the
// library checks it; a version, the active profile and the profile count
// carry nothing to check them by. Such a query is made until three answers
// in a row agree: { result, value }, the result RESULT.failed with unsteady
// set when they did not within eight tries.
const AGREE = 3;
const TRIES = 8;
async function steady(name, size) {
  let same = 0;
  let last = null;
  for (let i = 0; i < TRIES; i++) {
    const r = await lib.out(name, size);
    if (r.result === RESULT.noDevice) return r;
    if (r.result !== RESULT.ok) {
      last = null;
      same = 0;
      continue;
    }
    same = last !== null && last.value === r.value ? same + 1 : 1;
    last = r;
    if (same === AGREE) return r;
  }
  return { result: RESULT.failed, value: 0, unsteady: true };
}
const UNSTEADY = 'not read: the answers differ (another program is using the mouse)';
const answer = (r, show = (v) => v) => (r.result === RESULT.ok ? show(r.value)
  : r.unsteady ? UNSTEADY : describe(r.result));

// ---- device ---------------------------------------------------------------
async function readDevice() {
  const dll = await lib.out('Get_dll_version', 2);
  $('dev-dll').textContent = dll.value;
  const status = await lib.out('Get_device_status', 2);
  if (status.result !== RESULT.ok) {
    mouse = lib.simulated ? (lib.sim.mode() === MODE.bootLoader ? 'boot-loader' : 'none')
      : await bootLoaderGranted() ? 'boot-loader' : 'none';
    showConnection();
    for (const id of ['dev-fw', 'dev-bl', 'dev-profile', 'dev-count']) $(id).textContent = '–';
    if (mouse === 'boot-loader') say('The mouse waits in its boot loader: update its firmware to bring it back.', 'bad');
    else if (simulate) say('The simulated mouse is unplugged.', 'bad');
    else if (!(await granted()).length) say('No mouse allowed yet: press “Connect a mouse…” and choose it.', 'bad');
    else say('No mouse: connect one.', 'bad');
    return;
  }
  mouse = 'connected';
  showConnection();
  $('dev-fw').textContent = answer(await steady('Get_fw_version', 2), formatVersion);
  const bl = await steady('Get_bl_version', 2);
  $('dev-bl').textContent = bl.result === RESULT.ok ? formatVersion(bl.value) : 'not read';
  $('dev-profile').textContent = answer(await steady('Get_current_profile_id', 1));
  const count = await steady('Get_number_of_profiles_in_mouse', 1);
  $('dev-count').textContent = answer(count);
  if (count.result === RESULT.ok) slots = count.value;
  say('Mouse connected.', 'good');
}

// The devices of this mouse the person has allowed the page to use.
async function granted() {
  if (!navigator.hid) return [];
  const devices = await navigator.hid.getDevices();
  return devices.filter((d) => d.vendorId === VENDOR_ID && PRODUCTS.includes(d.productId));
}
async function bootLoaderGranted() {
  return (await granted()).some((d) => d.productId === PRODUCTS[PRODUCTS.length - 1]);
}

// Versions as the mouse reports them, one number, as the other hosts show them.
function formatVersion(v) {
  return String(v);
}

// ---- profiles -------------------------------------------------------------
async function readProfiles() {
  const count = await steady('Get_number_of_profiles_in_mouse', 1);
  const cur = await steady('Get_current_profile_id', 1);
  if (count.result === RESULT.ok) slots = count.value;
  const keep = $('prof-slot').value || String(cur.value || 1);
  const options = (n) => Array.from({ length: MAX_PROFILES },
    (_, i) => new Option(`Profile ${i + 1}${i < n ? '' : ' (not in use)'}`, i + 1));
  $('prof-slot').replaceChildren(...options(slots));
  $('prof-copy-to').replaceChildren(...options(slots));
  $('prof-slot').value = keep;
  $('prof-active').textContent = cur.result === RESULT.ok ? `Active: profile ${cur.value}, ${slots} in the mouse` : answer(cur);
}

function setupProfiles() {
  const slot = () => Number($('prof-slot').value);
  const run = (id, label, fn) => $(id).addEventListener('click', command($(id), async () => {
    const result = await fn();
    if (result !== null) await act(label, () => result);
    await readProfiles();
  }));
  // Each returns the export's result, or null when the person said no.
  run('prof-select', 'Making the profile active', () => lib.call('Set_current_profile_id', slot()));
  run('prof-add', 'Adding the profile', () => lib.call('Add_profile', slot()));
  run('prof-delete', 'Deleting the profile', () => (confirm(`Delete profile ${slot()} from the mouse?`)
    ? lib.call('Delete_profile', slot()) : null));
  run('prof-reset', 'Resetting the profile', () => (confirm(`Reset profile ${slot()} to its defaults?`)
    ? lib.call('Reset_profile_default', slot()) : null));
  run('prof-copy', 'Copying the profile', () => lib.call('Copy_profile_data', slot(), Number($('prof-copy-to').value)));
  setupProfileFiles(slot);
}

// ---- one profile as a file or a link ---------------------------------------
// The document is the one of orvinctl's profile export; a link carries it
// in the URL fragment (#profile=…), which the browser never sends to a
// server.
const LINK_KEY = 'profile=';
function toBase64Url(text) {
  const bytes = new TextEncoder().encode(text);
  let bin = '';
  for (const b of bytes) bin += String.fromCharCode(b);
  return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
function fromBase64Url(text) {
  const bin = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(bin, (c) => c.charCodeAt(0));
}
export function profileLink(doc) {
  return `${location.origin}${location.pathname}${location.search}#${LINK_KEY}${toBase64Url(JSON.stringify(JSON.parse(doc)))}`;
}

// A JSON file or link as the forms read a file (orvinctl's words for what
// they refuse: a key twice in one object, a syntax error with its line):
// { text } as UTF-8 (laid out, if asked), or { refused } with the reason,
// worded to follow the file's name.
async function jsonText(bytes, laidOut) {
  const p = lib.alloc(Math.max(bytes.length, 1));
  lib.put(p, bytes);
  const out = lib.alloc(4);
  try {
    const result = await lib.call('Web_json_text', p, bytes.length, laidOut ? 1 : 0, out);
    const q = lib.view(out, 4).getUint32(0, true);
    const text = lib.readString(q);
    lib.free(q);
    if (result === RESULT.ok) return { text };
    return { refused: result === RESULT.invalid ? text : `could not be read (${describe(result)})` };
  } finally {
    lib.free(out);
    lib.free(p);
  }
}

// A chosen JSON file into a document box, through the forms. A refused
// file is still shown, to be put right there; its import refuses it.
async function loadJsonFile(file, box, state) {
  const read = await jsonText(new Uint8Array(await file.arrayBuffer()), false);
  box.value = read.refused === undefined ? read.text : await file.text();
  box.dataset.from = file.name;
  if (read.refused === undefined) state('', '');
  else state(`${file.name}: ${read.refused}`, 'bad');
}

// A profile link this page was opened with: shown for import, never
// written without the person's click. Its bytes are taken before the
// library is loaded, and read through the forms once it is.
let linkedBytes = null;
let linkedProfile = null;
let linkedRefusal = '';
// The link's profile outlasts the one reload that may isolate the page.
const LINK_KEPT = 'orvin-linked-profile';
function takeLinkedProfile() {
  const raw = location.hash.startsWith(`#${LINK_KEY}`) ? location.hash.slice(1 + LINK_KEY.length)
    : sessionStorage.getItem(LINK_KEPT);
  if (raw === null) return;
  sessionStorage.setItem(LINK_KEPT, raw);
  try {
    linkedBytes = fromBase64Url(raw);
  } catch {
    linkedBytes = new Uint8Array(0);  // not base64: no document at all
  }
  history.replaceState(null, '', `${location.search}#profiles`);
}

async function readLinkedProfile() {
  if (linkedBytes === null) return;
  const read = await jsonText(linkedBytes, true);
  linkedProfile = read.text ?? '';
  linkedRefusal = read.refused ?? '';
}

function setupProfileFiles(slot) {
  const state = (text, kind) => { $('pf-state').textContent = text; $('pf-state').className = kind; };
  $('pf-export').addEventListener('click', command($('pf-export'), async () => {
    const out = lib.alloc(4);
    const result = await lib.call('Web_profile_export', slot(), out);
    const p = lib.view(out, 4).getUint32(0, true);
    lib.free(out);
    if (result !== RESULT.ok) { state(`Not exported: ${describe(result)}`, 'bad'); return; }
    const text = lib.readString(p);
    lib.free(p);
    $('pf-text').value = text;
    const a = $('pf-download');
    a.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    a.download = `orvin-profile-${slot()}.json`;
    a.hidden = false;
    $('pf-link').value = profileLink(text);
    $('pf-link-row').hidden = false;
    state(`Profile ${slot()} exported: download it, or hand on the link.`, 'good');
  }));
  $('pf-copy-link').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText($('pf-link').value);
      state('The link is copied.', 'good');
    } catch {
      $('pf-link').select();
      state('Select the link and copy it.', '');
    }
  });
  $('pf-file').addEventListener('change', async () => {
    const f = $('pf-file').files[0];
    if (f) await loadJsonFile(f, $('pf-text'), state);
  });
  $('pf-text').addEventListener('input', () => { delete $('pf-text').dataset.from; });
  $('pf-import').addEventListener('click', command($('pf-import'), async () => {
    const from = $('pf-text').dataset.from || 'the document';
    if (!confirm(`Write ${from} over profile ${slot()} of the mouse? What profile ${slot()} holds now is replaced.`)) return;
    const doc = lib.string($('pf-text').value);
    const out = lib.alloc(4);
    const result = await lib.call('Web_profile_import', slot(), doc, out);
    const p = lib.view(out, 4).getUint32(0, true);
    const message = lib.readString(p);
    lib.free(p); lib.free(out); lib.free(doc);
    if (result === RESULT.ok) state(`Profile ${slot()} loaded from ${from}.`, 'good');
    else state(`Not imported: ${message ? `${from}: ${message}` : describe(result)}`, 'bad');
  }));
  if (linkedProfile !== null) {
    $('pf-text').value = linkedProfile;
    $('pf-text').dataset.from = 'the link';
    state(linkedProfile ? 'This link holds a profile: choose the profile to write it to, then “Import into the profile”.'
      : `The link holds no readable profile (the link ${linkedRefusal}).`, linkedProfile ? '' : 'bad');
  }
}

// ---- a profile's record ---------------------------------------------------
// The library refuses an image that names another profile than the one
// asked for. Another program's answer can still pass for one: the answer
// to "which profile is active" (or to the profile count) reads as an empty
// image of profile 1 (or 3). So a record counts as read when two reads in
// a row give the same bytes, and one that reads as empty (its first stage
// below 100, which the form never writes) when four do: a slot that is
// empty reads so every time, another program's answer seldom four times
// running. A refused read is made again; at most eight reads in all, else
// the read failed (unsteady: the reads differed).
async function readProfile(profile) {
  const p = lib.alloc(PROFILE_SIZE);
  try {
    let result = RESULT.failed;
    let last = null;
    let same = 0;
    for (let i = 0; i < 8; i++) {
      result = await lib.call('Read_profile_data', profile, p);
      if (result !== RESULT.ok) {
        last = null;
        same = 0;
        if (result !== RESULT.failed) break;
        continue;
      }
      const bytes = lib.bytes(p, PROFILE_SIZE);
      same = last && bytes.every((b, k) => b === last[k]) ? same + 1 : 1;
      last = bytes;
      const view = new DataView(bytes.buffer);
      if (same >= (likeAProfile(view) ? 2 : 4)) return { result, view };
    }
    const unsteady = result === RESULT.ok;
    return { result: unsteady ? RESULT.failed : result, unsteady, view: null };
  } finally {
    lib.free(p);
  }
}

// A record a save may write over: its first stage at 100 or more, as in
// every profile the form can save (the form takes no resolution below 100).
// Another program's answer taken for an image reads as a profile of zeros
// (the library shows its stage count of 0 as 1), and the save refuses to
// write the person's change over that.
const likeAProfile = (view) => view.getUint16(P.stages + 2, true) >= 100 && view.getUint16(P.stages + 4, true) >= 100;

// ---- performance ----------------------------------------------------------
const hex = (r, g, b) => `#${[r, g, b].map((x) => x.toString(16).padStart(2, '0')).join('')}`;
const rgb = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));

// What a read put into the page's controls: a control whose value still
// equals it was not touched, and its field is written back as read.
const shown = (el, value) => { el.value = value; el.dataset.read = el.value; };
const touched = (el) => el.value !== el.dataset.read;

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
  const stages = [1, 2, 3, 4, 5, 6];
  $('perf-active').replaceChildren(...stages.map((k) => new Option(`Stage ${k}`, k)));
  $('perf-count').replaceChildren(...stages.map((k) => new Option(`${k}`, k)));
}

// The record each page read last: the page edits it and writes it back.
let perfRead = null;   // { profile, stages: Uint8Array(50), rate, response, lod }
let lightRead = null;  // { profile, bytes: Uint8Array(48) }

// A value the page has no entry for is shown as itself.
function choose(sel, value, label) {
  if (![...sel.options].some((o) => o.value === String(value))) sel.append(new Option(label, value));
  shown(sel, value);
}

async function readPerformance() {
  stageRows();
  const profile = Number($('perf-profile').value);
  const read = await readProfile(profile);
  if (read.result !== RESULT.ok) return say(`Reading the profile: ${answer(read)}`, 'bad');
  const { view } = read;
  const stages = new Uint8Array(view.buffer.slice(P.stages, P.stages + STAGES_SIZE));
  const rateCode = view.getInt32(P.rate, true);
  perfRead = { profile, stages, rate: RATE_FROM_CODE[rateCode] || 1000 };
  shown($('perf-rate'), perfRead.rate);
  shown($('perf-response'), view.getUint8(P.response));
  const lod = view.getUint32(P.lod, true);
  choose($('perf-lod'), lod, `Value ${lod}`);
  choose($('perf-count'), stages[0], `${stages[0]}`);
  choose($('perf-active'), stages[1], `Stage ${stages[1]}`);
  for (let k = 1; k <= 6; k++) {
    const o = P.stages + 2 + 8 * (k - 1);
    shown($(`dpi-x-${k}`), view.getUint16(o, true));
    shown($(`dpi-y-${k}`), view.getUint16(o + 2, true));
    shown($(`dpi-c-${k}`), hex(view.getUint8(o + 4), view.getUint8(o + 5), view.getUint8(o + 6)));
  }
}

// The stages record as the mouse holds it (base), with the fields the
// person changed.
function stagesRecord(base) {
  const bytes = base.slice();
  const v = new DataView(bytes.buffer);
  if (touched($('perf-count'))) v.setUint8(0, Number($('perf-count').value));
  if (touched($('perf-active'))) v.setUint8(1, Number($('perf-active').value));
  for (let k = 1; k <= 6; k++) {
    const o = 2 + 8 * (k - 1);
    if (touched($(`dpi-x-${k}`))) v.setUint16(o, Number($(`dpi-x-${k}`).value), true);
    if (touched($(`dpi-y-${k}`))) v.setUint16(o + 2, Number($(`dpi-y-${k}`).value), true);
    if (touched($(`dpi-c-${k}`))) {
      const [r, g, b] = rgb($(`dpi-c-${k}`).value);
      v.setUint8(o + 4, r); v.setUint8(o + 5, g); v.setUint8(o + 6, b);
    }
  }
  return bytes;
}

function setupPerformance() {
  $('perf-profile').addEventListener('change', readPerformance);
  const save = command($('perf-save'), async () => {
    const profile = Number($('perf-profile').value);
    if (!perfRead || perfRead.profile !== profile) await readPerformance();
    // The form must show the profile it writes to: a read of the chosen
    // profile that failed leaves another profile's values in the form.
    if (!perfRead || perfRead.profile !== profile) return;
    const result = await act('Saving performance', async () => {
      // Read again right before the write: a field the person did not
      // touch goes back as the mouse holds it now, not as the form was
      // filled (another program may have changed it since).
      const now = await readProfile(profile);
      if (now.result !== RESULT.ok) return now.result;
      if (!likeAProfile(now.view)) return RESULT.failed;
      const v = now.view;
      const field = (id, held) => (touched($(id)) ? Number($(id).value) : held);
      return (await lib.withRecord('Set_performance_settings',
        stagesRecord(new Uint8Array(v.buffer.slice(P.stages, P.stages + STAGES_SIZE))),
        [profile, field('perf-rate', RATE_FROM_CODE[v.getInt32(P.rate, true)] || 1000),
          field('perf-response', v.getUint8(P.response)), field('perf-lod', v.getUint32(P.lod, true))])).result;
    });
    if (result === RESULT.ok) await readPerformance();
  });
  $('perf-form').addEventListener('submit', (e) => { e.preventDefault(); save(); });
}

// ---- lighting -------------------------------------------------------------
const LEDS = 13;
const SLIDERS = ['light-speed', 'light-bright', 'light-value-c'];
const LIGHT_AT = { effect: 0, colors: 4, option: 43, 'light-speed': 44, 'light-bright': 45, 'light-value-c': 46 };

function ledRows() {
  const box = $('light-leds');
  if (box.children.length) return;
  for (let k = 1; k <= LEDS; k++) {
    const label = document.createElement('label');
    label.innerHTML = `<span>${k}</span><input type="color" id="light-led-${k}" aria-label="LED ${k} colour">`;
    box.append(label);
  }
}

// The lighting record base (as read), with the fields the person changed;
// the colour for all LEDs only when the person chose “Apply to all LEDs”.
function lightingRecord(base = lightRead.bytes) {
  const bytes = base.slice();
  const v = new DataView(bytes.buffer);
  if (touched($('light-effect'))) v.setInt32(0, Number($('light-effect').value), true);
  for (let k = 0; k < LEDS; k++) {
    const el = $(`light-led-${k + 1}`);
    if (!touched(el)) continue;
    const [r, g, b] = rgb(el.value);
    v.setUint8(4 + 3 * k, r); v.setUint8(5 + 3 * k, g); v.setUint8(6 + 3 * k, b);
  }
  if (touched($('light-option'))) v.setUint8(LIGHT_AT.option, Number($('light-option').value));
  for (const id of SLIDERS) if (touched($(id))) v.setUint8(LIGHT_AT[id], Number($(id).value));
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

// The swatch: the record's 13 colours side by side, each at the brightness.
function showSwatch() {
  const k = Number($('light-bright').value) / 255;
  const stops = [];
  for (let i = 1; i <= LEDS; i++) {
    const [r, g, b] = rgb($(`light-led-${i}`).value);
    stops.push(`rgb(${Math.round(r * k)}, ${Math.round(g * k)}, ${Math.round(b * k)})`);
  }
  $('light-swatch').style.background = `linear-gradient(to right, ${stops.join(', ')})`;
  for (const id of SLIDERS) $(`${id}-out`).value = $(id).value;
}

async function readLighting() {
  ledRows();
  if (!$('light-effect').children.length) {
    $('light-effect').replaceChildren(...EFFECTS.map((e) => new Option(`Effect ${e} (the mouse's own)`, e)));
  }
  const profile = Number($('light-profile').value);
  const read = await readProfile(profile);
  if (read.result !== RESULT.ok) return say(`Reading the profile: ${answer(read)}`, 'bad');
  const { view } = read;
  const o = P.lighting;
  lightRead = { profile, bytes: new Uint8Array(view.buffer.slice(o, o + LIGHTING_SIZE)) };
  const effect = view.getInt32(o, true);
  choose($('light-effect'), effect, `Effect ${effect} (the mouse's own)`);
  for (let k = 0; k < LEDS; k++) {
    shown($(`light-led-${k + 1}`), hex(view.getUint8(o + 4 + 3 * k), view.getUint8(o + 5 + 3 * k), view.getUint8(o + 6 + 3 * k)));
  }
  shown($('light-option'), view.getUint8(o + LIGHT_AT.option));
  for (const id of SLIDERS) shown($(id), view.getUint8(o + LIGHT_AT[id]));
  showSwatch();
}

// The preview on the mouse follows the controls at the library's pace:
// one preview on its way at a time, and the newest state sent as soon as
// it is back (a drag shows on the mouse while it lasts).
let previewing = null;
let previewAgain = false;
function preview() {
  showSwatch();
  if (!lightRead) return;
  if (previewing) { previewAgain = true; return; }
  const record = lightingRecord();
  previewing = lib.withRecord('Update_lighting_settings_dont_save', record, [lightRead.profile]).finally(() => {
    previewing = null;
    if (previewAgain) { previewAgain = false; preview(); }
  });
}

function setupLighting() {
  ledRows();
  $('light-profile').addEventListener('change', readLighting);
  $('light-effect').addEventListener('input', limitOption);
  $('light-form').addEventListener('input', (e) => { if (!['light-all', 'light-profile'].includes(e.target.id)) preview(); });
  // One colour for all LEDs: only on this explicit choice.
  $('light-all-apply').addEventListener('click', () => {
    for (let k = 1; k <= LEDS; k++) $(`light-led-${k}`).value = $('light-all').value;
    preview();
  });
  const save = command($('light-save'), async () => {
    const profile = Number($('light-profile').value);
    // The form must show the profile it writes to (see the performance save).
    if (!lightRead || lightRead.profile !== profile) await readLighting();
    if (!lightRead || lightRead.profile !== profile) return;
    previewAgain = false;
    while (previewing) await previewing;
    const result = await act('Saving lighting', async () => {
      // Read again right before the write, as the performance save does.
      const now = await readProfile(profile);
      if (now.result !== RESULT.ok) return now.result;
      if (!likeAProfile(now.view)) return RESULT.failed;
      const held = new Uint8Array(now.view.buffer.slice(P.lighting, P.lighting + LIGHTING_SIZE));
      return (await lib.withRecord('Update_lighting_settings', lightingRecord(held), [profile])).result;
    });
    if (result === RESULT.ok) await readLighting();
  });
  $('light-form').addEventListener('submit', (e) => { e.preventDefault(); save(); });
}

// ---- firmware -------------------------------------------------------------
async function readFirmware() {
  $('fw-version').textContent = answer(await steady('Get_fw_version', 2), formatVersion);
}

// The forms' check of a firmware file, made once when the file is chosen:
// '' when the bytes may be an image; else the reason they are plainly not
// one, worded to follow the file's name. Such a file is sent only when the
// person confirms it.
async function firmwareDoubt(bytes) {
  const p = lib.alloc(Math.max(bytes.length, 1));
  lib.put(p, bytes);
  const out = lib.alloc(4);
  try {
    const result = await lib.call('Web_firmware_doubt', p, bytes.length, out);
    const why = lib.view(out, 4).getUint32(0, true);
    const text = lib.readString(why);
    lib.free(why);
    // Unchecked, it is treated as doubtful: sent only when confirmed.
    return result === RESULT.ok ? text : `could not be checked (${describe(result)})`;
  } finally {
    lib.free(out);
    lib.free(p);
  }
}

// The file chosen last wins, however long the check of an earlier one takes.
let firmwareChoice = 0;
async function setFirmwareImage(bytes, name) {
  const choice = ++firmwareChoice;
  const doubt = bytes ? await firmwareDoubt(bytes) : '';
  if (choice !== firmwareChoice) return;
  firmwareImage = bytes;
  firmwareName = name;
  firmwareDoubtText = doubt;
  $('fw-start').disabled = updating || !bytes;
  $('fw-state').textContent = !bytes ? '' : doubt ? `${name} ${doubt}` : `${name}: ${bytes.length} bytes`;
  $('fw-state').className = doubt ? 'bad' : '';
}
let firmwareName = '';
let firmwareDoubtText = '';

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
    const doubt = firmwareDoubtText;
    if (doubt && !confirm(`${firmwareName} ${doubt}. Written to the mouse, it leaves the mouse without working `
      + 'firmware until a real image is written. Write it all the same?')) return;
    if (!confirm(`Write ${firmwareName} (${firmwareImage.length} bytes) as the mouse's firmware? Do not unplug the `
      + 'mouse or close this page until the update is done.')) return;
    updating = true;
    goneDuringUpdate = false;
    showConnection();
    $('fw-start').disabled = true;
    $('fw-progress').value = 0;
    $('fw-state').textContent = 'Updating: keep the mouse plugged in and this page open.';
    $('fw-state').className = '';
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
      // A step after the boot loader appeared that failed because the
      // mouse went away and did not come back: that is what the person
      // needs to hear. (A boot loader that never appeared, as one the
      // browser was not allowed to use, keeps the library's words.)
      const gone = goneDuringUpdate && [83, 84, 85, 86, 87].includes(e.code);
      const reason = gone ? GONE_DURING_UPDATE : FW_ERRORS[e.code] || `code ${e.code}`;
      finishUpdate(`Update failed: ${reason}`, false);
    }
  });
}

async function finishUpdate(text, ok) {
  updating = false;
  $('fw-allow-row').hidden = true;
  window.removeEventListener('beforeunload', refuseLeaving);
  $('fw-state').textContent = text;
  $('fw-state').className = ok ? 'good' : 'bad';
  $('fw-start').disabled = !firmwareImage;
  // The whole device state again: the update may have ended without it.
  await readDevice();
  if (mouse === 'connected') readFirmware();
}

// ---- backup ---------------------------------------------------------------
function setupBackup() {
  const state = (text, kind) => { $('bk-state').textContent = text; $('bk-state').className = kind; };
  $('bk-save').addEventListener('click', command($('bk-save'), async () => {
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
    $('bk-state').textContent = '';  // the status line says it, once
  }));
  $('bk-file').addEventListener('change', async () => {
    const f = $('bk-file').files[0];
    if (f) await loadJsonFile(f, $('bk-text'), state);
  });
  $('bk-text').addEventListener('input', () => { delete $('bk-text').dataset.from; });
  $('bk-restore').addEventListener('click', command($('bk-restore'), async () => {
    if (!confirm('Restore this backup? The profile count, the active profile and profiles 1 to 3 of the mouse '
      + 'are replaced by the backup\'s.')) return;
    const from = $('bk-text').dataset.from || 'the document';
    const doc = lib.string($('bk-text').value);
    const out = lib.alloc(4);
    // The outcome is said once, beside the document.
    const result = await act('Restoring the backup', () => lib.call('Web_restore', doc, out), { quietFailure: true });
    const p = lib.view(out, 4).getUint32(0, true);
    const message = lib.readString(p);
    lib.free(p);
    lib.free(out);
    lib.free(doc);
    // A refused document is named, as orvinctl names the file.
    if (result === RESULT.ok) {
      state(message ? `Restored; still different: ${message.trim().split('\n').join(', ')}` : 'Restored.', 'good');
    } else {
      state(`Not restored: ${result === RESULT.invalid && message ? `${from}: ${message}` : message || describe(result)}`,
        'bad');
    }
  }));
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

// Says why the page cannot reach a mouse, with what a person can do, and
// keeps every form disabled; the page is then ready as it is.
function cannotRun(text, link) {
  why = text;
  showConnection();
  say(text, 'bad');
  if (link) {
    const a = document.createElement('a');
    a.href = '?simulate';
    a.textContent = 'Try the page on a simulated mouse';
    $('status').append(' ', a);
  }
  document.body.dataset.ready = 'true';
}

// The library's threads need cross-origin isolation. Where the host does
// not send its headers, the service worker adds them: its first load is
// then followed by one reload under the worker.
async function isolate() {
  if (self.crossOriginIsolated) return true;
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return false;
  const reloaded = sessionStorage.getItem('orvin-isolation-reload');
  // A worker that cannot install (a host that refuses sw.js) leaves the
  // page to say so rather than to wait for ever.
  const ready = await Promise.race([navigator.serviceWorker.ready.then(() => true),
    new Promise((r) => setTimeout(() => r(false), 10000))]);
  if (reloaded || !ready) return false;
  sessionStorage.setItem('orvin-isolation-reload', '1');
  location.reload();
  return new Promise(() => {});  // the reload replaces this page
}

async function main() {
  // Offline once loaded, and isolated on any host (sw.js).
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  takeLinkedProfile();
  setupTabs();
  fillProfilePickers();
  showConnection();
  if (!simulate && !navigator.hid) {
    cannotRun('This browser cannot reach a mouse: it has no WebHID. Open this page in a Chromium-based browser '
      + '(Chromium, Chrome, Edge, Opera) on a computer, or look around on a simulated mouse.', true);
    return;
  }
  if (!(await isolate())) {
    cannotRun('This page could not start its library: the browser did not isolate it from other sites. '
      + 'Reload the page; if that does not help, open it in a current Chromium-based browser, or ask the '
      + 'site\'s owner to serve it over HTTPS.', false);
    return;
  }
  sessionStorage.removeItem('orvin-isolation-reload');
  sessionStorage.removeItem(LINK_KEPT);
  try {
    // ?reportid=0: the stand-in hands feature reports back without their
    // ID, as the browser does on some systems.
    // ?simulate keeps the simulated mouse in the browser's storage, as
    // the native one keeps its state file; ?simulate&fresh starts afresh
    // and keeps nothing.
    lib = await Library.load({ simulate, pace: Number(params.get('pace') || 0),
      reportsWithId: params.get('reportid') !== '0', keep: keepSimulated });
  } catch (e) {
    cannotRun(e.message, false);
    return;
  }
  window.orvin = lib;  // for the tests and the curious
  if (simulate) {
    $('simulated').hidden = false;
    $('simulated').textContent = keepSimulated ? 'Simulated mouse, kept in this browser'
      : 'Simulated mouse, starts fresh on every visit';
    if (keepSimulated) window.addEventListener('pagehide', () => lib.sim.flush());
    for (const el of document.querySelectorAll('.sim-only')) el.hidden = false;
    $('sim-fresh').hidden = !keepSimulated;
    $('sim-unplug').addEventListener('click', () => lib.sim.plug(MODE.none));
    $('sim-plug').addEventListener('click', () => lib.sim.plug(MODE.application));
    $('sim-fresh').addEventListener('click', () => {
      if (!confirm('Start the simulated mouse afresh? What you changed on it is forgotten.')) return;
      lib.sim.forget();
      location.reload();
    });
  } else {
    $('connect').hidden = false;
    $('connect').addEventListener('click', connectMouse);
  }
  $('dev-refresh').addEventListener('click', command($('dev-refresh'), readDevice));
  $('dev-factory').addEventListener('click', command($('dev-factory'), async () => {
    if (!confirm('Reset the mouse to its factory state? Every profile, resolution, lighting and button '
      + 'assignment on it is replaced by the factory\'s; make a backup first to keep them.')) return;
    await act('Resetting the mouse to its factory state', () => lib.call('Reset_factory_default'));
    await readDevice();
  }));
  await readLinkedProfile();
  setupProfiles();
  setupPerformance();
  setupLighting();
  setupFirmware();
  setupBackup();
  buttons = setupButtons(lib, { act, describe, say, command });
  lib.addEventListener('device', async (e) => {
    logEvent(DEVICE_CODES[e.code] || `device change ${e.code}`);
    // The connection follows the platform's events at every moment; the
    // status is read again after them except while an update runs (the
    // update owns the mouse then).
    if (e.code === DEVICE.removed) mouse = 'none';
    else if (e.code === DEVICE.bootLoader) mouse = 'boot-loader';
    else if (e.code === DEVICE.mouse) mouse = 'connected';
    if (updating) goneDuringUpdate = e.code === DEVICE.removed;
    showConnection();
    if (!updating && !passive) {
      await readDevice();
      if (mouse === 'connected') {
        const tab = document.querySelector('[role=tab][aria-selected=true]');
        if (tab.id !== 'tab-device') refreshPage(tab.id.slice(4));
      }
    }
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
