#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Serves the built page with the cross-origin-isolation headers the
// library's threads need (SharedArrayBuffer), an ETag on every file and
// the text and WebAssembly compressed (brotli or gzip, as the browser
// takes them):
//   node web/serve.mjs [folder] [port]     (default build-web/site, 8080)
// then open http://127.0.0.1:8080/ or http://127.0.0.1:8080/?simulate.
// Listens on 127.0.0.1 only. serve(root, port, { isolate: false }) is a
// plain static server with none of those headers (as most hosts are),
// where the page's service worker supplies them.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

const here = fileURLToPath(new URL('.', import.meta.url));
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.json': 'application/json', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.json', '.svg', '.webmanifest']);

// A file's bytes, ETag and compressed forms, made once per version of it.
const files = new Map();
async function load(file) {
  const { mtimeMs, size } = await stat(file);
  const kept = files.get(file);
  if (kept && kept.mtimeMs === mtimeMs && kept.size === size) return kept;
  const body = await readFile(file);
  const tag = createHash('sha256').update(body).digest('base64url').slice(0, 27);
  const entry = { mtimeMs, size, body, tag, forms: new Map() };
  files.set(file, entry);
  return entry;
}
function encoded(entry, encoding) {
  if (!entry.forms.has(encoding)) {
    entry.forms.set(encoding, encoding === 'br'
      ? brotliCompressSync(entry.body, { params: { [constants.BROTLI_PARAM_QUALITY]: 9 } })
      : gzipSync(entry.body, { level: 9 }));
  }
  return entry.forms.get(encoding);
}
function accepted(header = '') {
  const offered = header.split(',').map((x) => x.trim().split(';')[0]);
  return offered.includes('br') ? 'br' : offered.includes('gzip') ? 'gzip' : '';
}

export function serve(root, port = 0, { isolate = true } = {}) {
  const base = resolve(root);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    const headers = isolate ? {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
    } : {};
    if (!file.startsWith(base)) {
      res.writeHead(403, headers).end();
      return;
    }
    let entry;
    try {
      entry = await load(file);
    } catch {
      res.writeHead(404, headers).end('not found');
      return;
    }
    if (!isolate) {
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' }).end(entry.body);
      return;
    }
    const encoding = COMPRESSED.has(extname(file)) ? accepted(req.headers['accept-encoding']) : '';
    const tag = `"${entry.tag}${encoding ? `-${encoding}` : ''}"`;
    Object.assign(headers, { ETag: tag, Vary: 'Accept-Encoding' });
    const seen = (req.headers['if-none-match'] || '').split(',').map((x) => x.trim().replace(/^W\//, ''));
    if (seen.includes(tag)) {
      res.writeHead(304, headers).end();
      return;
    }
    const body = encoding ? encoded(entry, encoding) : entry.body;
    if (encoding) headers['Content-Encoding'] = encoding;
    res.writeHead(200, { ...headers, 'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((ok) => server.listen(port, '127.0.0.1', () => ok(server)));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || join(here, '..', 'build-web', 'site');
  const port = Number(process.argv[3] || 8080);
  serve(root, port).then((s) => console.log(`serving ${root} on http://127.0.0.1:${s.address().port}/`));
}
