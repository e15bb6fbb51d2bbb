// SPDX-License-Identifier: MIT
// The page's side of the library's WebHID backend (platform/web/): every
// HID call of a library thread arrives here as the address of a HidCall
// record in the module's shared heap; the WebHID call runs, the answer is
// written into the record and the waiting thread is woken. The page's
// thread never blocks.
//
// hid is navigator.hid, or the simulated mouse's stand-in (sim_device.js).

export const VENDOR_ID = 0x3f1c;
export const PRODUCTS = [0x2a17, 0x2a16];  // application, boot loader

// HidCall fields (4-byte words) and operations, as in platform_web.h.
const F = { done: 0, op: 1, device: 2, buf: 3, len: 4, timeout: 5, result: 6, error: 7 };
const OP = { list: 1, open: 2, close: 3, setFeature: 4, getFeature: 5, readInput: 6 };
const ERR = { none: 0, gone: 1, failed: 2, argument: 3 };
const ENTRY_SIZE = 16;
const INPUT_QUEUE_LIMIT = 256;

export function isMouse(device) {
  return device.vendorId === VENDOR_ID && PRODUCTS.includes(device.productId);
}

// The interface that carries the mouse's vendor collections is its
// interface 0 (WebHID tells no interface number).
function isVendorInterface(device) {
  return device.collections.some((c) => c.usagePage >= 0xff00);
}

function errorOf(e, device) {
  if (!device.opened || (e && e.name === 'InvalidStateError') || (e && e.name === 'NotFoundError')) {
    return ERR.gone;
  }
  if (e && e.name === 'TypeError') return ERR.argument;
  return ERR.failed;
}

export function installHidBridge(Module, hid) {
  const ids = new Map();      // HIDDevice -> id
  const entries = new Map();  // id -> { device, opens, queue, reads, chain }
  let nextId = 1;
  let watching = false;

  const heap32 = () => Module.HEAP32;
  const heapu8 = () => Module.HEAPU8;
  const field = (ptr, f) => heap32()[(ptr >> 2) + f];
  const finish = (ptr, result, error = ERR.none) => {
    const h = heap32();
    h[(ptr >> 2) + F.result] = result;
    h[(ptr >> 2) + F.error] = error;
    Atomics.store(h, ptr >> 2, 1);
    Atomics.notify(h, ptr >> 2);
  };

  function entryOf(device) {
    let id = ids.get(device);
    if (id === undefined) {
      id = nextId++;
      ids.set(device, id);
      entries.set(id, { id, device, opens: 0, queue: [], reads: [], chain: Promise.resolve(), listening: false });
    }
    return entries.get(id);
  }

  function serveReads(entry) {
    while (entry.reads.length > 0 && entry.queue.length > 0) {
      const read = entry.reads.shift();
      deliver(read, entry.queue.shift());
    }
  }
  function deliver(read, report) {
    if (read.timer) clearTimeout(read.timer);
    const n = Math.min(report.length, read.len);
    heapu8().set(report.subarray(0, n), read.buf);
    finish(read.ptr, n);
  }
  function endReads(entry, result, error) {
    for (const read of entry.reads.splice(0)) {
      if (read.timer) clearTimeout(read.timer);
      finish(read.ptr, result, error);
    }
  }

  function listen(entry) {
    if (entry.listening) return;
    entry.listening = true;
    entry.device.addEventListener('inputreport', (e) => {
      if (entry.opens === 0) return;
      const data = new Uint8Array(e.data.buffer, e.data.byteOffset, e.data.byteLength);
      const report = new Uint8Array(data.length + 1);
      report[0] = e.reportId;
      report.set(data, 1);
      entry.queue.push(report);
      if (entry.queue.length > INPUT_QUEUE_LIMIT) entry.queue.shift();
      serveReads(entry);
    });
  }

  async function list(ptr) {
    const devices = (await hid.getDevices()).filter(isMouse);
    const cap = Math.floor(field(ptr, F.len) / ENTRY_SIZE);
    const view = new DataView(heapu8().buffer, field(ptr, F.buf), cap * ENTRY_SIZE);
    let n = 0;
    for (const d of devices) {
      const entry = entryOf(d);
      for (const c of d.collections) {
        if (n >= cap) break;
        const o = n * ENTRY_SIZE;
        view.setUint16(o, d.vendorId, true);
        view.setUint16(o + 2, d.productId, true);
        view.setUint16(o + 4, c.usagePage, true);
        view.setUint16(o + 6, c.usage, true);
        view.setInt32(o + 8, entry.id, true);
        view.setInt32(o + 12, isVendorInterface(d) ? 1 : 0, true);
        n++;
      }
    }
    finish(ptr, n);
  }

  async function open(ptr, entry) {
    try {
      if (!entry.device.opened) await entry.device.open();
      entry.opens++;
      listen(entry);
      finish(ptr, 1);
    } catch (e) {
      finish(ptr, e && (e.name === 'NotAllowedError' || e.name === 'SecurityError') ? 2 : 0, ERR.failed);
    }
  }

  async function close(ptr, entry) {
    entry.opens = Math.max(0, entry.opens - 1);
    if (entry.opens === 0) {
      entry.queue.length = 0;
      endReads(entry, 0, ERR.gone);
      try {
        if (entry.device.opened) await entry.device.close();
      } catch (e) {
        // Closing a device that went away already: nothing left to close.
      }
    }
    finish(ptr, 1);
  }

  async function setFeature(ptr, entry) {
    const buf = field(ptr, F.buf);
    const len = field(ptr, F.len);
    const bytes = heapu8().slice(buf, buf + len);
    try {
      await entry.device.sendFeatureReport(bytes[0], bytes.subarray(1));
      finish(ptr, 1);
    } catch (e) {
      finish(ptr, 0, errorOf(e, entry.device));
    }
  }

  // The report comes back with its ID in byte 0 or without it, depending
  // on the system under the browser: a report one byte shorter than the
  // buffer (which counts the ID) lacks it.
  async function getFeature(ptr, entry) {
    const buf = field(ptr, F.buf);
    const len = field(ptr, F.len);
    const reportId = heapu8()[buf];
    try {
      const dv = await entry.device.receiveFeatureReport(reportId);
      const got = new Uint8Array(dv.buffer, dv.byteOffset, dv.byteLength);
      const withId = !(got.length === len - 1 || (got.length < len && got[0] !== reportId));
      const out = new Uint8Array(len);
      out.set(withId ? got.subarray(0, Math.min(len, got.length)) : got.subarray(0, len - 1), withId ? 0 : 1);
      out[0] = reportId;
      heapu8().set(out, buf);
      finish(ptr, 1);
    } catch (e) {
      finish(ptr, 0, errorOf(e, entry.device));
    }
  }

  function readInput(ptr, entry) {
    if (entry.opens === 0) return finish(ptr, -1, ERR.gone);
    const read = { ptr, buf: field(ptr, F.buf), len: field(ptr, F.len), timer: null };
    if (entry.queue.length > 0) return deliver(read, entry.queue.shift());
    const timeout = field(ptr, F.timeout);
    if (timeout === 0) return finish(ptr, 0);
    entry.reads.push(read);
    if (timeout > 0) {
      read.timer = setTimeout(() => {
        const i = entry.reads.indexOf(read);
        if (i >= 0) {
          entry.reads.splice(i, 1);
          finish(ptr, 0);
        }
      }, timeout);
    }
  }

  Module.orvinHidCall = (ptr) => {
    const op = field(ptr, F.op);
    if (op === OP.list) {
      list(ptr).catch(() => finish(ptr, 0, ERR.failed));
      return;
    }
    const entry = entries.get(field(ptr, F.device));
    if (!entry) return finish(ptr, 0, ERR.gone);
    switch (op) {
      case OP.open:
        entry.chain = entry.chain.then(() => open(ptr, entry));
        break;
      case OP.close:
        entry.chain = entry.chain.then(() => close(ptr, entry));
        break;
      case OP.setFeature:
        setFeature(ptr, entry);
        break;
      case OP.getFeature:
        getFeature(ptr, entry);
        break;
      case OP.readInput:
        readInput(ptr, entry);
        break;
      default:
        finish(ptr, 0, ERR.argument);
    }
  };

  Module.orvinHidCancel = (id) => {
    const entry = entries.get(id);
    if (entry) endReads(entry, 0, ERR.none);
  };

  // Connects and disconnects of granted devices become the library's
  // device-change notifications.
  Module.orvinHidWatch = () => {
    if (watching) return;
    watching = true;
    const forward = (kind) => (e) => {
      const d = e.device;
      if (!isMouse(d)) return;
      const entry = entryOf(d);
      if (kind === 2) {
        entry.opens = 0;
        entry.queue.length = 0;
        endReads(entry, -1, ERR.gone);
      }
      Module._orvin_web_device_change(kind, d.vendorId, d.productId, isVendorInterface(d) ? 1 : 0, entry.id);
    };
    hid.addEventListener('connect', forward(1));
    hid.addEventListener('disconnect', forward(2));
  };
}
