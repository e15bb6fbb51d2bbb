// SPDX-License-Identifier: MIT
// The library in the page: loads the WebAssembly module, connects its
// WebHID backend to navigator.hid (or to the simulated mouse's stand-in)
// and runs exports on the library's own thread. call() returns a promise
// of the export's result; the page's thread never waits for the mouse.
import { installHidBridge } from './hid_bridge.js';
import { SimHid } from './sim_device.js';

// Job fields (4-byte words), as in web/src/bridge.cpp.
const JOB_SIZE = 48;
const JOB = { done: 0, index: 1, result: 2, args: 4 };

// The module's script and its threads' starter, fetched once each; the
// script runs from its copy, and the threads import that same copy.
async function loadScripts() {
  const fetchBlob = async (name) => {
    const answer = await fetch(name);
    if (!answer.ok) throw new Error(`The page could not load ${name} (${answer.status}): reload it.`);
    return new Blob([await answer.arrayBuffer()], { type: 'text/javascript' });
  };
  const [script, worker] = await Promise.all([fetchBlob('orvin_web.js'), fetchBlob('orvin_web.worker.js')]);
  if (!self.createOrvinModule) {
    await new Promise((ok, fail) => {
      const tag = document.createElement('script');
      tag.src = URL.createObjectURL(script);
      tag.onload = ok;
      tag.onerror = () => fail(new Error('The page could not start orvin_web.js: reload it.'));
      document.head.append(tag);
    });
  }
  return { script, worker: URL.createObjectURL(worker) };
}

export class Library extends EventTarget {
  static async load({ simulate = false, pace = 0, reportsWithId = true, keep = false } = {}) {
    if (!self.crossOriginIsolated) {
      throw new Error('This page could not start its library: the browser did not isolate it from other sites.');
    }
    const lib = new Library();
    const { script, worker } = await loadScripts();
    const M = await self.createOrvinModule({
      // Every library thread starts from the script fetched here once,
      // not from a fetch of its own.
      mainScriptUrlOrBlob: script,
      locateFile: (path) => (path.endsWith('.worker.js') ? worker : new URL(path, document.baseURI).href),
      orvinJobDone: (job) => lib._done(job),
      orvinEvent: (kind, a, b) => lib.dispatchEvent(Object.assign(new Event(kind), { code: a, value: b })),
    });
    lib.Module = M;
    lib.simulated = simulate;
    if (simulate) {
      lib.sim = new SimHid(M, { pace, reportsWithId, keep });
      lib.hid = lib.sim;
    } else {
      if (!navigator.hid) throw new Error('This browser has no WebHID (navigator.hid).');
      lib.hid = navigator.hid;
    }
    installHidBridge(M, lib.hid);
    if (M._orvin_web_start() !== 1) throw new Error('The library thread could not be started.');
    return lib;
  }

  constructor() {
    super();
    this._pending = new Map();
    this._index = new Map();
  }

  _done(job) {
    const resolve = this._pending.get(job);
    this._pending.delete(job);
    const result = this.Module.HEAP32[(job >> 2) + JOB.result];
    this.Module._free(job);
    if (resolve) resolve(result);
  }

  _lookup(name) {
    if (!this._index.has(name)) {
      const M = this.Module;
      const namePtr = this.string(name);
      const argc = M._malloc(4);
      const index = M._orvin_web_find(namePtr, argc);
      const count = M.HEAP32[argc >> 2];
      M._free(namePtr);
      M._free(argc);
      if (index < 0) throw new Error(`No export ${name}`);
      this._index.set(name, { index, count });
    }
    return this._index.get(name);
  }

  // Runs one export with integer arguments (addresses for records).
  call(name, ...args) {
    const M = this.Module;
    const { index, count } = this._lookup(name);
    if (args.length !== count) throw new Error(`${name} takes ${count} arguments`);
    const job = M._malloc(JOB_SIZE);
    M.HEAPU8.fill(0, job, job + JOB_SIZE);
    M.HEAP32[(job >> 2) + JOB.index] = index;
    args.forEach((a, i) => { M.HEAP32[(job >> 2) + JOB.args + i] = a; });
    const p = new Promise((resolve) => this._pending.set(job, resolve));
    M._orvin_web_post(job);
    return p;
  }

  // Heap helpers: the caller frees what these allocate.
  alloc(size) {
    const p = this.Module._malloc(size);
    this.Module.HEAPU8.fill(0, p, p + size);
    return p;
  }
  free(p) {
    this.Module._free(p);
  }
  bytes(p, size) {
    return this.Module.HEAPU8.slice(p, p + size);
  }
  put(p, bytes) {
    this.Module.HEAPU8.set(bytes, p);
  }
  view(p, size) {
    return new DataView(this.Module.HEAPU8.buffer, p, size);
  }
  string(text) {
    const M = this.Module;
    const n = M.lengthBytesUTF8(text) + 1;
    const p = M._malloc(n);
    M.stringToUTF8(text, p, n);
    return p;
  }
  readString(p) {
    return p ? this.Module.UTF8ToString(p) : '';
  }

  // An export with one output value of size bytes: { result, value }.
  async out(name, size, ...args) {
    const p = this.alloc(4);
    try {
      const result = await this.call(name, ...args, p);
      const v = this.view(p, 4);
      const value = size === 1 ? v.getUint8(0) : size === 2 ? v.getUint16(0, true) : v.getInt32(0, true);
      return { result, value };
    } finally {
      this.free(p);
    }
  }

  // An export with a record argument: the bytes are copied in, the call
  // made, the record's bytes afterwards returned with the result.
  async withRecord(name, record, argsBefore = [], argsAfter = []) {
    const p = this.alloc(record.length);
    try {
      this.put(p, record);
      const result = await this.call(name, ...argsBefore, p, ...argsAfter);
      return { result, bytes: this.bytes(p, record.length) };
    } finally {
      this.free(p);
    }
  }
}
