// SPDX-License-Identifier: MIT
//
// How long the web page takes from choosing a file to its first sector map,
// in headless Chromium, beside the native `d88info --json` on the same file.
// Not a test: it prints the medians of a few runs and passes or fails on
// nothing.
//
//   node bench/web_map.mjs [FILE [RUNS]]
//
// FILE defaults to the benchmark's 64 x 2HD file (bash bench/run.sh makes
// it in build-bench/bench-inputs/), RUNS to 5.  The page's figure is its own
// performance measure "d88cut: file to first map", from the file input's
// change to the first map drawn; it includes the three tool runs (the text
// report, the cut, the JSON report) and the drawing.  Needs the web build
// (build-web/site), the native build (build-bench/d88info, or D88INFO) and
// `npm ci --prefix web`; CHROMIUM as for the browser test.

import {spawnSync} from 'node:child_process';
import {resolve} from 'node:path';

import {launchBrowser} from '../web/browser.mjs';
import {startServer} from '../web/serve.mjs';

const file =
    resolve(process.argv[2] ?? 'build-bench/bench-inputs/neither_2hd_64.d88');
const runs = Number(process.argv[3] ?? 5);
const d88info = resolve(process.env.D88INFO ?? 'build-bench/d88info');
const site = resolve(process.env.D88CUT_SITE ?? 'build-web/site');

const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];

const native = [];
for (let i = 0; i < runs; ++i) {
  const start = process.hrtime.bigint();
  const run = spawnSync(d88info, ['--json', file], {maxBuffer: 1 << 30});
  native.push(Number(process.hrtime.bigint() - start) / 1e6);
  if (run.status !== 0) throw new Error(`d88info: exit status ${run.status}`);
}

const {server, url} = await startServer(site);
const {browser, close} = await launchBrowser();
const pageMs = [];
try {
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(
        () => document.getElementById('main').dataset.state === 'ready');
    await (await page.$('#d88-file')).uploadFile(file);
    await page.waitForFunction(
        () => document.getElementById('main').dataset.state === 'done',
        {timeout: 300000});
    pageMs.push(await page.evaluate(
        () => performance.getEntriesByName('d88cut: file to first map')[0]
                  .duration));
    await page.close();
  }
} finally {
  await close();
  server.close();
}

const page = median(pageMs);
const info = median(native);
console.log(`${file}: medians of ${runs} runs`);
console.log(`  page, file chosen to first map: ${page.toFixed(0)} ms`);
console.log(`  native d88info --json:          ${info.toFixed(0)} ms`);
console.log(`  ratio:                          ${(page / info).toFixed(2)}`);
