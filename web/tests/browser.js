// SPDX-License-Identifier: MIT
// The suite's browser: Debian's chromium, headless, driven by
// puppeteer-core (nothing downloaded), on the built site served with the
// cross-origin-isolation headers from 127.0.0.1.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
export const site = process.env.ORVIN_WEB_SITE || join(here, '..', '..', 'build-web', 'site');

export async function start() {
  const server = await serve(site, 0);
  const profile = mkdtempSync(join(tmpdir(), 'orvin-web-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-dev-shm-usage', '--hide-scrollbars', '--font-render-hinting=none',
    '--num-raster-threads=1', '--disable-partial-raster', '--force-device-scale-factor=1',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
  });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    base,
    server,
    // Each page in a browser context of its own: its storage (the
    // simulated mouse's kept state among it) starts empty.
    async page(query = '?simulate', { width = 1280, height = 900, ready = true } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const close = page.close.bind(page);
      page.close = async () => { await close(); await context.close(); };
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
      page.errors = errors;
      // Every question the page asks is noted, and answered yes unless
      // the test has set page.answer to false.
      page.asked = [];
      page.answer = true;
      page.on('dialog', (d) => { page.asked.push(d.message()); return page.answer ? d.accept() : d.dismiss(); });
      await page.setViewport({ width, height });
      await page.goto(base + query);
      if (ready) await page.waitForSelector('body[data-ready=true]', { timeout: 20000 });
      return page;
    },
    async stop() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until fn (run in the page) returns something truthy.
// On a timeout the error tells the page's status lines.
export async function until(page, fn, arg, timeout = 15000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 20 }, arg);
  } catch (e) {
    const seen = await page.evaluate(() => [...document.querySelectorAll('[role=status]')]
      .map((s) => `${s.id}: ${s.textContent}`).join('; ')).catch(() => '');
    throw new Error(`${e.message} waiting for ${fn}; page: ${seen}`);
  }
}
