// SPDX-License-Identifier: MIT
// ?simulate: a stand-in for navigator.hid and its HIDDevice objects over
// the simulated mouse compiled into the same WebAssembly module
// (web/src/sim_hid.cpp). It behaves as the browser does towards the
// page: getDevices lists the granted devices (one per USB interface, with
// its top-level collections), feature reports go to the device with the
// report ID apart, connect and disconnect events follow the mouse's plugs
// and mode switches, and a device object of a mouse that went away stays
// dead.

const CONFIG_PAGE = 0xff01;
const CONFIG_USAGE = 2;
const REPORT_SIZE = { 0xa1: 64, 0xa0: 1041 };  // feature reports, with the ID
const SIM_ERR_NOT_CONNECTED = 1167;
export const MODE = { application: 1, bootLoader: 2, none: 255 };

function domError(name, message) {
  return new DOMException(message, name);
}

class SimHidDevice extends EventTarget {
  constructor(sim, iface, collections, vendorId, productId) {
    super();
    this._sim = sim;
    this._iface = iface;
    this.vendorId = vendorId;
    this.productId = productId;
    this.productName = productId === 0x2a16 ? 'Orvin boot loader (simulated)' : 'Orvin mouse (simulated)';
    this.collections = collections.map((c) => ({
      usagePage: c.usagePage,
      usage: c.usage,
      _index: c.index,
      featureReports: c.usagePage === CONFIG_PAGE && c.usage === CONFIG_USAGE
        ? [{ reportId: 0xa0 }, { reportId: 0xa1 }] : [],
    }));
    this.opened = false;
    this._gone = false;
  }

  async open() {
    if (this._gone) throw domError('NotFoundError', 'The device is gone.');
    this.opened = true;
  }

  async close() {
    this.opened = false;
  }

  async forget() {
    this.opened = false;
  }

  _collectionFor(reportId) {
    const c = this.collections.find((x) => x.featureReports.some((r) => r.reportId === reportId));
    if (!c) throw new TypeError('No such feature report.');
    return c;
  }

  _transfer(set, reportId, bytes) {
    if (!this.opened) throw domError('InvalidStateError', 'The device must be opened first.');
    const M = this._sim.Module;
    const c = this._collectionFor(reportId);
    const ptr = M._malloc(bytes.length);
    try {
      M.HEAPU8.set(bytes, ptr);
      const fn = set ? M._orvin_sim_set_feature : M._orvin_sim_get_feature;
      const err = fn(this._iface, c._index, ptr, bytes.length);
      if (err === SIM_ERR_NOT_CONNECTED) throw domError('InvalidStateError', 'The device is gone.');
      if (err !== 0) throw domError('NotAllowedError', `Failed to ${set ? 'write' : 'read'} the feature report.`);
      return M.HEAPU8.slice(ptr, ptr + bytes.length);
    } finally {
      M._free(ptr);
    }
  }

  async sendFeatureReport(reportId, data) {
    const src = data instanceof ArrayBuffer ? new Uint8Array(data)
      : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    const bytes = new Uint8Array(src.length + 1);
    bytes[0] = reportId;
    bytes.set(src, 1);
    this._transfer(true, reportId, bytes);
    this._sim._changed();
  }

  // With the report ID in byte 0, or without it, as browsers differ by
  // the system under them.
  async receiveFeatureReport(reportId) {
    const size = REPORT_SIZE[reportId];
    if (!size) throw new TypeError('No such feature report.');
    const bytes = new Uint8Array(size);
    bytes[0] = reportId;
    const got = this._transfer(false, reportId, bytes);
    return new DataView(this._sim.reportsWithId ? got.buffer : got.slice(1).buffer);
  }

  async sendReport() {
    throw domError('NotAllowedError', 'The simulated mouse takes no output reports.');
  }
}

// Where the simulated mouse's state is kept between visits (the text of
// the native state file).
const KEPT = 'orvin-simulated-mouse';

export class SimHid extends EventTarget {
  // keep: the state is taken from the browser's storage and kept there
  // after every change, as the native simulated mouse keeps its file.
  constructor(Module, { pace = 0, reportsWithId = true, keep = false } = {}) {
    super();
    this.Module = Module;
    this.reportsWithId = reportsWithId;
    this._devices = [];
    this._generation = -1;
    this._keep = keep;
    this._saveTimer = null;
    this.restored = false;
    if (keep) {
      const text = localStorage.getItem(KEPT);
      if (text) {
        const p = Module.lengthBytesUTF8(text) + 1;
        const ptr = Module._malloc(p);
        Module.stringToUTF8(text, ptr, p);
        this.restored = Module._orvin_sim_load_state(ptr) === 1;
        Module._free(ptr);
      }
    }
    Module.orvinSimChanged = (n) => {
      this._refresh();
      Module._orvin_sim_changes_forwarded(n);
    };
    Module._orvin_sim_enable(pace);
    this._refresh();
  }

  async getDevices() {
    return this._devices.slice();
  }

  // Everything the simulated mouse has is granted at once.
  async requestDevice() {
    return this._devices.slice();
  }

  plug(mode) {
    this.Module._orvin_sim_plug(mode);
    this._refresh();
    this._changed();
  }

  // A change is kept a moment later, once for a run of writes.
  _changed() {
    if (!this._keep || this._saveTimer) return;
    this._saveTimer = setTimeout(() => {
      this._saveTimer = null;
      if (this._keep) this.save();
    }, 100);
  }

  // What a write left unkept, kept now (the page is going away).
  flush() {
    if (!this._keep || !this._saveTimer) return;
    clearTimeout(this._saveTimer);
    this._saveTimer = null;
    this.save();
  }

  save() {
    const M = this.Module;
    const p = M._orvin_sim_state();
    if (!p) return;
    try {
      localStorage.setItem(KEPT, M.UTF8ToString(p));
    } catch {
      // Storage full or refused: the state lasts for this visit only.
    } finally {
      M._free(p);
    }
  }

  // Start fresh: nothing kept; the next load makes a new mouse.
  forget() {
    this._keep = false;
    clearTimeout(this._saveTimer);
    localStorage.removeItem(KEPT);
  }

  mode() {
    return this.Module._orvin_sim_mode();
  }

  // A button event for the capture (the macro recorder's source).
  inject(code, value) {
    const r = this.Module._orvin_sim_inject(code, value);
    this._drainInput();
    return r;
  }

  virtualTimeMs() {
    return this.Module._orvin_sim_time_ms();
  }

  wireLog() {
    const M = this.Module;
    const p = M._orvin_sim_wire_log();
    if (!p) return '';
    const text = M.UTF8ToString(p);
    M._free(p);
    return text;
  }

  clearWireLog() {
    this.Module._orvin_sim_clear_log();
  }

  _drainInput() {
    const M = this.Module;
    const ptr = M._malloc(64);
    try {
      for (;;) {
        const n = M._orvin_sim_take_input(ptr, 64);
        if (n <= 0) break;
        const report = M.HEAPU8.slice(ptr, ptr + n);
        for (const d of this._devices) {
          if (!d.opened || !d.collections.some((c) => c.usagePage === 0xff02)) continue;
          const e = new Event('inputreport');
          e.device = d;
          e.reportId = report[0];
          e.data = new DataView(report.buffer, 1);
          d.dispatchEvent(e);
        }
      }
    } finally {
      M._free(ptr);
    }
  }

  // The mouse's devices as they are now; connect and disconnect events
  // for what changed since the last look.
  _refresh() {
    const M = this.Module;
    const generation = M._orvin_sim_generation();
    if (generation === this._generation) return;
    this._generation = generation;
    const gone = this._devices;
    const cap = 16;
    const ptr = M._malloc(cap * 24);
    const interfaces = new Map();
    try {
      const n = M._orvin_sim_collections(ptr, cap);
      for (let i = 0; i < n; i++) {
        const e = M.HEAP32.subarray((ptr >> 2) + 6 * i, (ptr >> 2) + 6 * i + 6);
        const [iface, index, usagePage, usage, vendorId, productId] = e;
        if (!interfaces.has(iface)) interfaces.set(iface, { vendorId, productId, collections: [] });
        interfaces.get(iface).collections.push({ index, usagePage, usage });
      }
    } finally {
      M._free(ptr);
    }
    this._devices = [...interfaces].map(([iface, x]) =>
      new SimHidDevice(this, iface, x.collections, x.vendorId, x.productId));
    for (const d of gone) {
      d._gone = true;
      d.opened = false;
      const e = new Event('disconnect');
      e.device = d;
      this.dispatchEvent(e);
    }
    for (const d of this._devices) {
      const e = new Event('connect');
      e.device = d;
      this.dispatchEvent(e);
    }
  }
}
