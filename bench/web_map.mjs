// SPDX-License-Identifier: MIT
//
// How long the web page takes from choosing a file to its first sector map,
// against what the same tab takes just to read the file's bytes (`await
// file.arrayBuffer()`, the floor of any page that looks at the whole file),
// and how much memory the tab takes on top of its idle state while it
// works, in headless Chromium; the native d88cut and d88info --json on the
// same file beside them.  Not a test: it prints the medians of a few runs
// and passes or fails on nothing.
//
//   node bench/web_map.mjs [FILE...]
//
// FILE defaults to the benchmark's 64 x 2HD file (bash bench/run.sh makes
// it in build-bench/bench-inputs/) and the sample (build/sample/); RUNS
// (default 5) sets the runs of each.  The page's figures are its own
// performance measures, "d88cut: file to first map" and "d88cut: file to
// done", from the file input's change on.  The floor is measured in the
// same tab once the page is done.  The tab's memory is that of its renderer
// process, which holds the page and its workers: the peak resident size
// (VmHWM, reset once the page is loaded) less the resident size then, from
// /proc (Linux).  Needs the web build (build-web/site), the native build
// (build-bench/, or D88CUT_NATIVE) and `npm ci --prefix web`; CHROMIUM as
// for the browser test.

import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {launchBrowser} from '../web/browser.mjs';
import {startServer} from '../web/serve.mjs';

const files =
    process.argv.length > 2 ? process.argv.slice(2).map((f) => resolve(f)) : [
      resolve('build-bench/bench-inputs/neither_2hd_64.d88'),
      resolve('build/sample/sample.d88'),
    ];
const runs = Number(process.env.RUNS ?? 5);
const native = resolve(process.env.D88CUT_NATIVE ?? 'build-bench');
const site = resolve(process.env.D88CUT_SITE ?? 'build-web/site');

const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
const mb = (bytes) => (bytes / 1e6).toFixed(1);

// ---- the native programs ----------------------------------------------------

// Runs `args` `runs` times in `dir`, standard output to /dev/null; returns
// the median wall time in ms.
function timeNative(args, dir) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(
        args[0], args.slice(1),
        {cwd: dir, stdio: ['ignore', 'ignore', 'pipe']});
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (run.status !== 0)
      throw new Error(`${args[0]}: exit status ${run.status}`);
  }
  return median(times);
}

// The peak resident size of one run of `args` in `dir`, by GNU time; null
// where /usr/bin/time is not there.
function nativePeak(args, dir) {
  if (!existsSync('/usr/bin/time')) return null;
  const run = spawnSync(
      '/usr/bin/time', ['-f', '%M', ...args],
      {cwd: dir, stdio: ['ignore', 'ignore', 'pipe'], encoding: 'latin1'});
  return Number(run.stderr.trim().split('\n').at(-1)) * 1024;
}

// ---- the tab's memory
// --------------------------------------------------------

function procStatus(pid) {
  try {
    return readFileSync(`/proc/${pid}/status`, 'latin1');
  } catch {
    return '';  // gone
  }
}

function kilobytes(status, field) {
  const match = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status);
  return match ? Number(match[1]) * 1024 : 0;
}

// The renderer processes of the browser `root` (its descendants started
// with --type=renderer).
function renderers(root) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const ppid = /^PPid:\s+(\d+)/m.exec(procStatus(entry));
    if (ppid) parent.set(Number(entry), Number(ppid[1]));
  }
  const descends = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) return true;
    }
    return false;
  };
  return [...parent.keys()].filter((pid) => {
    if (!descends(pid)) return false;
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'latin1')
          .includes('--type=renderer');
    } catch {
      return false;
    }
  });
}

// The resident size of each renderer now, with its peak reset to it.
function idleSizes(root) {
  const sizes = new Map();
  for (const pid of renderers(root)) {
    writeFileSync(`/proc/${pid}/clear_refs`, '5');
    sizes.set(pid, kilobytes(procStatus(pid), 'VmRSS'));
  }
  return sizes;
}

// The most that one renderer's peak rose above its idle size.
function peakAbove(idle) {
  let most = 0;
  for (const [pid, size] of idle) {
    most = Math.max(most, kilobytes(procStatus(pid), 'VmHWM') - size);
  }
  return most;
}

// ---- the page
// ----------------------------------------------------------------

async function pageRun(browser, url, root, file) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(
        () => document.getElementById('main').dataset.state === 'ready');
    // The longest task the page's main thread ran while the tools worked.
    await page.evaluate(() => {
      window.longestTask = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          window.longestTask = Math.max(window.longestTask, entry.duration);
        }
      }).observe({type: 'longtask'});
    });
    const idle = idleSizes(root);
    await (await page.$('#d88-file')).uploadFile(file);
    await page.waitForFunction(
        () => document.getElementById('main').dataset.state === 'done',
        {timeout: 600000});
    const peak = peakAbove(idle);
    const measures = await page.evaluate(
        () => ({
          map: performance.getEntriesByName('d88cut: file to first map')[0]
                   .duration,
          done:
              performance.getEntriesByName('d88cut: file to done')[0].duration,
          longest: window.longestTask,
        }));
    const floor = await page.evaluate(async () => {
      const chosen = document.getElementById('d88-file').files[0];
      const start = performance.now();
      const bytes = await chosen.arrayBuffer();
      return {ms: performance.now() - start, size: bytes.byteLength};
    });
    if (floor.size !== statSync(file).size) throw new Error('short read');
    return {...measures, floor: floor.ms, peak};
  } finally {
    await context.close();
  }
}

const {server, url} = await startServer(site);
const {browser, close} = await launchBrowser();
const root = browser.process().pid;
try {
  for (const file of files) {
    const size = statSync(file).size;
    const scratch = mkdtempSync(join(tmpdir(), 'd88cut-web-map-'));
    const cutMs = timeNative([join(native, 'd88cut'), file], scratch);
    const jsonMs =
        timeNative([join(native, 'd88info'), '--json', file], scratch);
    const jsonPeak =
        nativePeak([join(native, 'd88info'), '--json', file], scratch);
    rmSync(scratch, {recursive: true, force: true});
    const results = [];
    for (let i = 0; i < runs; ++i)
      results.push(await pageRun(browser, url, root, file));
    const of = (key) => median(results.map((r) => r[key]));
    const ratios = results.map((r) => r.map / r.floor);
    const map = of('map');
    const floor = of('floor');
    const peak = of('peak');
    const line = (label, value) => console.log(`  ${label.padEnd(42)}${value}`);
    console.log(`${file} (${size} bytes): medians of ${runs} runs`);
    line('page, file chosen to first map:', `${map.toFixed(0)} ms`);
    line('page, file chosen to done:', `${of('done').toFixed(0)} ms`);
    line('the same tab, await file.arrayBuffer():', `${floor.toFixed(0)} ms`);
    line(
        'ratio, first map / arrayBuffer:',
        `${(map / floor).toFixed(2)} (${Math.min(...ratios).toFixed(2)} to ` +
            `${Math.max(...ratios).toFixed(2)})   goal <= 2`);
    line(
        'tab\'s peak memory above idle:',
        `${mb(peak)} MB, ${(peak / size).toFixed(2)} x the file   goal <= 3`);
    line(
        'longest task of the page\'s main thread:',
        `${of('longest').toFixed(0)} ms   goal < 100`);
    line(
        'native d88cut + d88info --json:',
        `${cutMs.toFixed(0)} + ${jsonMs.toFixed(0)} ms` +
            (jsonPeak === null ? '' : `, d88info's peak ${mb(jsonPeak)} MB`));
  }
} finally {
  await close();
  server.close();
}
