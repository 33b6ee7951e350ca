// SPDX-License-Identifier: MIT
//
// Headless Chromium for the browser test and the benchmark, driven by
// puppeteer-core: Debian's chromium (or CHROMIUM), never a download.

import {accessSync, constants, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {delimiter, join} from 'node:path';
import puppeteer from 'puppeteer-core';

// CHROMIUM, or chromium (chromium-browser) found on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium not found on PATH (or set CHROMIUM)');
}

// Starts headless Chromium with a profile of its own and no network of its
// own (no background requests, updates or sync).  Resolves to {browser,
// close}; close() ends the browser and removes the profile.
export async function launchBrowser() {
  const userDataDir = mkdtempSync(join(tmpdir(), 'd88cut-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${userDataDir}`,
  ];
  // Chromium will not start as root without it; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch(
      {executablePath: findChromium(), args, ignoreDefaultArgs: true});
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(userDataDir, {recursive: true, force: true});
    },
  };
}
