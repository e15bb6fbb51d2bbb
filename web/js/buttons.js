// SPDX-License-Identifier: MIT
// The buttons page: a drawing of the mouse to choose one of the 18
// buttons, the action to assign, and the macro recorder.
import { keyName, virtualKeyOf } from './keys.js';

const $ = (id) => document.getElementById(id);
const SVG = 'http://www.w3.org/2000/svg';

// ButtonSetting and ProfileData layout (orvin_dll.h).
const BUTTON_SIZE = 884;
const BUTTONS_AT = 116;
const PROFILE_SIZE = 16028;
const PATHS_SIZE = 18444;
const MAX_EVENTS = 72;
const LAUNCH_BUTTONS = 6;
const MAX_TARGET = 1024;
const TYPE = { key: 16, macro: 17, application: 18, mouse: 19, dpi: 20, media: 21 };
const RUN_PROGRAM = 35;
const RUN_BROWSER = 36;
const DPI_SET = 10;
const KEY_DOWN = 0x12;
const KEY_UP = 0x11;

const MOUSE_FUNCTIONS = [[1, 'Left click'], [2, 'Right click'], [4, 'Middle click'], [8, 'Button 4 (back)'],
  [16, 'Button 5 (forward)'], [17, 'Function 17'], [18, 'Function 18'], [19, 'Function 19'],
  [21, 'Function 21'], [22, 'Function 22']];
const MEDIA_FUNCTIONS = [[1, 'Media player'], [2, 'Play / pause'], [3, 'Next track'], [4, 'Previous track'],
  [5, 'Stop'], [6, 'Mute'], [7, 'Volume up'], [8, 'Volume down']];
const DPI_FUNCTIONS = [[0, 'Resolution function 0'], [1, 'Resolution function 1'], [3, 'Resolution function 3'],
  [4, 'Resolution function 4'], [DPI_SET, 'Set a resolution']];

// Spots on a 100 x 120 plan: the two main buttons and the wheel in front,
// two behind the wheel, twelve on the thumb side, one on the far side.
const SPOTS = [[36, 14], [64, 14], [50, 20], [50, 33], [50, 42], [18, 50], [18, 60], [18, 70],
  [28, 50], [28, 60], [28, 70], [18, 80], [28, 80], [18, 90], [28, 90], [23, 40], [23, 100], [80, 58]];

const nameOf = (table, n) => (table.find(([v]) => v === n) || [n, `function ${n}`])[1];

export function setupButtons(lib, { act, describe, say, command }) {
  let button = 1;
  let data = null;      // DataView of the profile read last
  let targets = [];     // launch targets of buttons 1..6
  let keyChoice = 0;
  let events = [];      // { kind, key, delay }
  let recording = false;
  let lastAt = 0;
  // Keys pressed since the recording began: a key's release is recorded
  // only after its press was (the key that started the recording is not).
  const downKeys = new Set();

  // ---- drawing ------------------------------------------------------------
  const svg = $('btn-drawing');
  const shell = document.createElementNS(SVG, 'path');
  shell.setAttribute('class', 'body');
  shell.setAttribute('d', 'M50 2 C82 2 92 30 90 60 C88 100 72 118 50 118 C28 118 10 104 8 70 C6 30 18 2 50 2 Z M50 2 L50 28');
  svg.append(shell);
  const spots = SPOTS.map(([x, y], i) => {
    const g = document.createElementNS(SVG, 'g');
    g.setAttribute('class', 'spot');
    g.setAttribute('role', 'radio');
    g.setAttribute('aria-label', `Button ${i + 1}`);
    g.setAttribute('tabindex', i === 0 ? '0' : '-1');
    const c = document.createElementNS(SVG, 'circle');
    c.setAttribute('cx', x); c.setAttribute('cy', y); c.setAttribute('r', 4.6);
    const t = document.createElementNS(SVG, 'text');
    t.setAttribute('x', x); t.setAttribute('y', y);
    t.textContent = String(i + 1);
    // What the button does, on hover and (by its name) on focus.
    const tip = document.createElementNS(SVG, 'title');
    tip.textContent = `Button ${i + 1}`;
    g.append(c, t, tip);
    g.addEventListener('click', () => select(i + 1, true));
    // The action of the button under the pointer or the focus, in words
    // beside the drawing (a screen reader hears it in the spot's name).
    const tell = () => { $('btn-spot').textContent = g.getAttribute('aria-label'); };
    g.addEventListener('pointerenter', tell);
    g.addEventListener('focus', tell);
    svg.append(g);
    return g;
  });
  svg.addEventListener('keydown', (e) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[e.key];
    if (e.key === 'Home' || e.key === 'End' || step) {
      e.preventDefault();
      const next = e.key === 'Home' ? 1 : e.key === 'End' ? 18 : ((button - 1 + step + 18) % 18) + 1;
      select(next, true);
    }
  });

  $('btn-choice').replaceChildren(...SPOTS.map((_, i) => new Option(`Button ${i + 1}`, i + 1)));
  $('btn-choice').addEventListener('change', () => select(Number($('btn-choice').value), false));
  const fill = (id, table) => $(id).replaceChildren(...table.map(([v, n]) => new Option(n, v)));
  fill('btn-mouse', MOUSE_FUNCTIONS);
  fill('btn-media', MEDIA_FUNCTIONS);
  fill('btn-dpi', DPI_FUNCTIONS);
  $('btn-dpi').addEventListener('change', () => { $('btn-dpi-value').disabled = Number($('btn-dpi').value) !== DPI_SET; });
  $('btn-kind').addEventListener('change', showEditor);

  function showEditor() {
    for (const ed of document.querySelectorAll('#page-buttons .editor')) ed.hidden = ed.dataset.kind !== $('btn-kind').value;
  }

  function select(n, focus) {
    button = n;
    spots.forEach((g, i) => {
      g.setAttribute('aria-checked', String(i + 1 === n));
      g.setAttribute('tabindex', i + 1 === n ? '0' : '-1');
    });
    if (focus) spots[n - 1].focus();
    $('btn-choice').value = String(n);
    // Launches are stored for buttons 1 to 6 only.
    for (const k of ['program', 'web']) $('btn-kind').querySelector(`[value=${k}]`).disabled = n > LAUNCH_BUTTONS;
    showButton();
  }

  // ---- a button's record ----------------------------------------------------
  const at = (k) => BUTTONS_AT + BUTTON_SIZE * (k - 1);
  function record(k) {
    const o = at(k);
    const v = data;
    const r = { type: v.getInt32(o + 4, true), byte: v.getUint8(o + 8), value: v.getUint16(o + 10, true),
      count: v.getUint16(o + 14, true), events: [] };
    for (let i = 0; i < Math.min(r.count, MAX_EVENTS); i++) {
      const e = o + 20 + 12 * i;
      r.events.push({ kind: v.getUint8(e), key: v.getUint16(e + 2, true), delay: v.getUint32(e + 8, true) & 0xffffff });
    }
    return r;
  }

  function kindOf(r) {
    switch (r.type) {
      case TYPE.key: return 'key';
      case TYPE.macro: return 'macro';
      case TYPE.mouse: return 'mouse';
      case TYPE.media: return 'media';
      case TYPE.dpi: return 'dpi';
      case TYPE.application: return r.byte === RUN_PROGRAM ? 'program' : r.byte === RUN_BROWSER ? 'web' : null;
      default: return null;
    }
  }

  function describeButton(r) {
    switch (kindOf(r)) {
      case 'key': return `key ${keyName(r.value)}`;
      case 'mouse': return nameOf(MOUSE_FUNCTIONS, r.byte);
      case 'media': return nameOf(MEDIA_FUNCTIONS, r.byte);
      case 'dpi': return r.byte === DPI_SET ? `resolution ${r.value}` : nameOf(DPI_FUNCTIONS, r.byte);
      case 'program': return 'launch a program';
      case 'web': return 'open a web address';
      case 'macro': return `macro of ${r.count} events`;
      default: return `action type ${r.type}, function ${r.byte}`;
    }
  }

  // Each spot of the drawing named with its action.
  function labelSpots() {
    spots.forEach((g, i) => {
      const name = `Button ${i + 1}: ${describeButton(record(i + 1))}`;
      g.setAttribute('aria-label', name);
      g.querySelector('title').textContent = name;
    });
    $('btn-spot').textContent = spots[button - 1].getAttribute('aria-label');
  }

  function showButton() {
    if (!data) { $('btn-current').textContent = 'not read yet'; return; }
    const r = record(button);
    $('btn-current').textContent = describeButton(r);
    const kind = kindOf(r);
    if (!kind || ((kind === 'program' || kind === 'web') && button > LAUNCH_BUTTONS)) return;
    $('btn-kind').value = kind;
    showEditor();
    if (kind === 'mouse') $('btn-mouse').value = r.byte;
    if (kind === 'media') $('btn-media').value = r.byte;
    if (kind === 'dpi') {
      $('btn-dpi').value = r.byte;
      $('btn-dpi-value').disabled = r.byte !== DPI_SET;
      if (r.byte === DPI_SET) $('btn-dpi-value').value = r.value;
    }
    if (kind === 'key') setKey(r.value);
    if (kind === 'program') $('btn-program').value = targets[button - 1] || '';
    if (kind === 'web') $('btn-web').value = targets[button - 1] || '';
    if (kind === 'macro') {
      // The mouse reports a macro's events for buttons 1 to 6 only.
      events = button <= LAUNCH_BUTTONS ? r.events : [];
      showEvents(button <= LAUNCH_BUTTONS ? ''
        : 'The mouse does not report the events of a macro on buttons 7 to 18; record or enter them again before you assign.');
    }
  }

  async function refresh() {
    const profile = Number($('btn-profile').value);
    const p = lib.alloc(PROFILE_SIZE);
    const paths = lib.alloc(PATHS_SIZE);
    try {
      const result = await lib.call('Read_profile_data_path', profile, p, paths);
      if (result !== 1) { say(`Reading the buttons: ${describe(result)}`, 'bad'); return; }
      data = new DataView(lib.bytes(p, PROFILE_SIZE).buffer);
      const area = lib.bytes(paths, PATHS_SIZE);
      const decoder = new TextDecoder();
      targets = Array.from({ length: LAUNCH_BUTTONS }, (_, k) => {
        const slot = area.subarray(1024 * k, 1024 * (k + 1));
        let n = slot.length;
        while (n > 0 && slot[n - 1] === 0) n--;
        return decoder.decode(slot.subarray(0, n));
      });
      labelSpots();
      showButton();
    } finally {
      lib.free(p);
      lib.free(paths);
    }
  }

  // ---- key choice -------------------------------------------------------------
  function setKey(vk) {
    keyChoice = vk;
    $('btn-key').textContent = vk ? `Key: ${keyName(vk)} (press to change)` : 'Press to choose a key';
  }
  let listening = false;
  $('btn-key').addEventListener('click', () => {
    listening = true;
    $('btn-key').textContent = 'Press a key…';
  });
  $('btn-key').addEventListener('keydown', (e) => {
    if (!listening) return;
    const vk = virtualKeyOf(e.code);
    if (!vk) return;
    e.preventDefault();
    listening = false;
    setKey(vk);
  });
  $('btn-key').addEventListener('blur', () => { if (listening) { listening = false; setKey(keyChoice); } });

  // ---- macro recorder ---------------------------------------------------------
  function showEvents(note = '') {
    const body = $('macro-events');
    body.replaceChildren(...events.map((ev, i) => {
      const tr = document.createElement('tr');
      const kind = ev.kind === KEY_DOWN ? 'Key down' : ev.kind === KEY_UP ? 'Key up' : `Kind ${ev.kind}`;
      tr.innerHTML = `<td>${i + 1}</td><td>${kind}</td><td>${keyName(ev.key)}</td>
        <td><input type="number" min="0" max="16777215" value="${ev.delay}" aria-label="Delay after event ${i + 1} in milliseconds"></td>`;
      tr.querySelector('input').addEventListener('change', (e) => {
        ev.delay = Math.max(0, Math.min(0xffffff, Number(e.target.value) || 0));
      });
      return tr;
    }));
    $('macro-state').textContent = note || (recording
      ? `Recording: press the keys in the area, Esc to stop (${events.length} of ${MAX_EVENTS} events).`
      : events.length >= MAX_EVENTS ? `A macro holds at most ${MAX_EVENTS} events; this one is full.`
        : `${events.length} of ${MAX_EVENTS} events.`);
  }

  function setRecording(on) {
    recording = on;
    $('macro-record').textContent = on ? 'Stop recording' : 'Record';
    $('macro-record').setAttribute('aria-pressed', String(on));
    $('macro-pad').classList.toggle('recording', on);
    lastAt = 0;
    downKeys.clear();
    if (on) $('macro-pad').focus();
    showEvents();
  }
  $('macro-record').addEventListener('click', () => setRecording(!recording));
  $('macro-clear').addEventListener('click', () => { events = []; showEvents(); });
  $('macro-pad').addEventListener('blur', () => { if (recording) setRecording(false); });
  const onKey = (down) => (e) => {
    if (!recording) return;
    e.preventDefault();
    if (e.key === 'Escape') { if (down) setRecording(false); return; }
    if (e.repeat) return;
    const vk = virtualKeyOf(e.code);
    if (!vk) return;
    if (!down && !downKeys.has(e.code)) return;
    if (events.length >= MAX_EVENTS) { setRecording(false); return; }
    if (down) downKeys.add(e.code);
    else downKeys.delete(e.code);
    // The time since the previous event is the delay after that event.
    const now = e.timeStamp;
    if (events.length && lastAt) events[events.length - 1].delay = Math.min(0xffffff, Math.round(now - lastAt));
    lastAt = now;
    events.push({ kind: down ? KEY_DOWN : KEY_UP, key: vk, delay: 0 });
    showEvents();
  };
  $('macro-pad').addEventListener('keydown', onKey(true));
  $('macro-pad').addEventListener('keyup', onKey(false));

  // ---- assigning ----------------------------------------------------------------
  function edited() {
    const bytes = new Uint8Array(BUTTON_SIZE);
    const v = new DataView(bytes.buffer);
    v.setUint32(0, button, true);
    const kind = $('btn-kind').value;
    if (kind === 'mouse') { v.setInt32(4, TYPE.mouse, true); v.setUint8(8, Number($('btn-mouse').value)); }
    if (kind === 'key') { v.setInt32(4, TYPE.key, true); v.setUint16(10, keyChoice, true); }
    if (kind === 'media') { v.setInt32(4, TYPE.media, true); v.setUint8(8, Number($('btn-media').value)); }
    if (kind === 'dpi') {
      v.setInt32(4, TYPE.dpi, true);
      v.setUint8(8, Number($('btn-dpi').value));
      if (Number($('btn-dpi').value) === DPI_SET) v.setUint16(10, Number($('btn-dpi-value').value), true);
    }
    if (kind === 'macro') {
      v.setInt32(4, TYPE.macro, true);
      const n = Math.min(events.length, MAX_EVENTS);
      v.setUint16(14, n, true);
      events.slice(0, n).forEach((ev, i) => {
        const o = 20 + 12 * i;
        v.setUint8(o, ev.kind);
        v.setUint16(o + 2, ev.key, true);
        v.setUint32(o + 8, ev.delay & 0xffffff, true);
      });
    }
    return bytes;
  }

  // What takes the left click away from button 1, in words, or ''.
  function losesLeftClick(kind) {
    if (button !== 1 || (kind === 'mouse' && Number($('btn-mouse').value) === 1)) return '';
    return 'Button 1 will no longer make a left click. A mouse without a left click cannot click on anything '
      + 'until a left click is assigned again (from the keyboard, or with another mouse). Take the left click '
      + 'away from button 1?';
  }

  $('btn-apply').addEventListener('click', command($('btn-apply'), async () => {
    const profile = Number($('btn-profile').value);
    const kind = $('btn-kind').value;
    let result;
    if (kind === 'macro' && events.length === 0) {
      say('An empty macro is not stored: the button would do nothing. Record or enter its events first.', 'bad');
      return;
    }
    if (kind === 'key' && !keyChoice) { say('Choose a key first.', 'bad'); return; }
    const loss = losesLeftClick(kind);
    if (loss && !confirm(loss)) { say('Button 1 keeps its left click.', ''); return; }
    if (kind === 'program' || kind === 'web') {
      const target = new TextEncoder().encode($(kind === 'program' ? 'btn-program' : 'btn-web').value);
      if (target.length === 0 || target.length > MAX_TARGET) {
        say(`A launch target holds 1 to ${MAX_TARGET} bytes (this one: ${target.length}).`, 'bad');
        return;
      }
      const p = lib.alloc(target.length);
      lib.put(p, target);
      result = await act(`Assigning button ${button}`, () => lib.call(
        kind === 'program' ? 'Set_button_run_program' : 'Set_button_run_browser', profile, button, p, target.length));
      lib.free(p);
    } else {
      result = await act(`Assigning button ${button}`,
        async () => (await lib.withRecord('Set_button_settings', edited(), [profile])).result);
    }
    if (result === 1) await refresh();
  }));
  $('btn-revert').addEventListener('click', command($('btn-revert'), refresh));
  $('btn-profile').addEventListener('change', refresh);

  select(1, false);
  showEvents();
  return { refresh };
}
