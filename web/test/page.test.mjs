// SPDX-License-Identifier: MIT
//
// The web page in a real browser: headless Chromium, driven by
// puppeteer-core, opens the built site served on 127.0.0.1 and is given
// files through its file input.  What the page shows and offers is compared
// with what the native programs print and write for the same file.
//
// Run from the top of the source tree, after `npm ci --prefix web`, the
// native build (build/) and the web build (build-web/site/):
//
//   node --test web/test/
//
// Settings, all optional: D88CUT_SITE (the built site, build-web/site),
// D88CUT_NATIVE (the native build directory, build), CHROMIUM (the browser;
// else chromium is looked for on PATH), D88CUT_SCREENSHOT (where to save a
// screenshot of the page after the sample file, for the README).

import {unzipSync} from 'fflate';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {accessSync, constants, copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, delimiter, join, resolve} from 'node:path';
import {after, before, describe, test} from 'node:test';
import puppeteer from 'puppeteer-core';

import {startServer} from '../serve.mjs';

const site = resolve(process.env.D88CUT_SITE ?? 'build-web/site');
const native = resolve(process.env.D88CUT_NATIVE ?? 'build');
const kCutNames = ['PROG1', 'PROG2', 'OPMDRV', 'NORMAL', 'SASURAI', 'POCO'];

// What d88cut prints for a Disk A, after its recognition line.
const kCutLines = kCutNames.map((name) => `cutting ... ${name}\n`).join('');
const kDiskA = 'Disk A を認識しました.\n';
const kDiskB = 'Disk B を認識しました.\n';

function findChromium() {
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

const scratch = mkdtempSync(join(tmpdir(), 'd88cut-web-test-'));
let nextDir = 0;

// Runs a native program on a copy of `file` named `name` in a fresh
// directory; returns its status, both streams and the files it left there.
function runNative(program, file, name) {
  const dir = join(scratch, `run${nextDir++}`);
  mkdirSync(dir);
  copyFileSync(file, join(dir, name));
  const run = spawnSync(join(native, program), [name], {cwd: dir});
  const files = {};
  for (const entry of readdirSync(dir)) {
    if (entry !== name) files[entry] = readFileSync(join(dir, entry));
  }
  return {status: run.status, stdout: run.stdout, stderr: run.stderr, files};
}

let server;
let baseUrl;
let browser;
let userDataDir;
const consoleErrors = [];
const foreignRequests = [];

before(async () => {
  ({server, url: baseUrl} = await startServer(site));
  userDataDir = mkdtempSync(join(tmpdir(), 'd88cut-chromium-'));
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
  browser = await puppeteer.launch(
      {executablePath: findChromium(), args, ignoreDefaultArgs: true});
});

after(async () => {
  await browser?.close();
  await new Promise((done) => server ? server.close(done) : done());
  rmSync(userDataDir, {recursive: true, force: true});
  rmSync(scratch, {recursive: true, force: true});
});

// Opens the page, waits until the tools are loaded, gives it `file` through
// the file input (or, with how = 'drop', drops it on the page) and waits
// until it has shown the outcome.  Returns the page and what it shows:
// the status sentence, the report, the messages, and each download link's
// name with the bytes behind it.
async function openWith(file, how = 'input') {
  const page = await browser.newPage();
  await page.setViewport({width: 960, height: 900});
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  page.on(
      'requestfailed',
      (request) => consoleErrors.push(
          `${request.url()}: ${request.failure()?.errorText}`));
  // The page asks for its own files and the blobs it made, nothing else.
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(baseUrl) && !url.startsWith('blob:')) {
      foreignRequests.push(url);
    }
  });
  await page.goto(baseUrl);
  await page.waitForFunction(() => {
    const state = document.getElementById('main').dataset.state;
    return state === 'ready' || state === 'failed';
  });
  assert.equal(
      await page.$eval('#main', (main) => main.dataset.state), 'ready',
      await page.$eval('#status', (status) => status.textContent));
  if (how === 'drop') {
    // What the browser does when a file is dropped on the page.
    await page.evaluate((name, base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const dataTransfer = new DataTransfer();
      dataTransfer.items.add(new File([bytes], name));
      document.body.dispatchEvent(new DragEvent(
          'drop', {dataTransfer, bubbles: true, cancelable: true}));
    }, basename(file), readFileSync(file).toString('base64'));
  } else {
    const input = await page.$('#d88-file');
    await input.uploadFile(file);
  }
  await page.waitForFunction((name) => {
    const main = document.getElementById('main');
    return main.dataset.state === 'failed' ||
        (main.dataset.state === 'done' && main.dataset.file === name);
  }, {}, basename(file));
  const shown = await page.evaluate(async () => {
    const downloads = [];
    for (const link of document.querySelectorAll('a[download]')) {
      const bytes =
          new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let binary = '';
      for (const b of bytes) binary += String.fromCharCode(b);
      downloads.push(
          {name: link.getAttribute('download'), base64: btoa(binary)});
    }
    return {
      state: document.getElementById('main').dataset.state,
      status: document.getElementById('status').textContent,
      report: document.getElementById('report').textContent,
      messages: document.getElementById('messages').textContent,
      downloads,
    };
  });
  shown.downloads = shown.downloads.map(
      ({name, base64}) => ({name, bytes: Buffer.from(base64, 'base64')}));
  return {page, shown};
}

// The six cut files are offered under their own names, byte for byte the
// native files, and the zip after them holds the same six.
function assertCutFiles(shown, expected, zipName) {
  assert.deepEqual(shown.downloads.map((d) => d.name), [...kCutNames, zipName]);
  for (const name of kCutNames) {
    const offered = shown.downloads.find((d) => d.name === name).bytes;
    assert.ok(offered.equals(expected[name]), `${name} differs from d88cut's`);
  }
  const zipped = unzipSync(shown.downloads.at(-1).bytes);
  assert.deepEqual(Object.keys(zipped), kCutNames);
  for (const name of kCutNames) {
    assert.ok(
        Buffer.from(zipped[name]).equals(expected[name]),
        `${name} in the zip differs from d88cut's`);
  }
}

const sample = join(native, 'sample', 'sample.d88');

describe('the web page', () => {
  test('the sample file: report, messages and the six files', async () => {
    const {page, shown} = await openWith(sample);
    const info = runNative('d88info', sample, 'sample.d88');
    const cut = runNative('d88cut', sample, 'sample.d88');
    assert.equal(shown.state, 'done');
    assert.equal(shown.report, info.stdout.toString('latin1'));
    assert.equal(shown.messages, kDiskB + kDiskA + kCutLines);
    assert.deepEqual(Object.keys(cut.files).sort(), [...kCutNames].sort());
    assertCutFiles(shown, cut.files, 'sample-disk-a.zip');
    assert.equal(
        shown.status,
        'sample.d88 holds 2 disk images; 6 files were cut from ' +
            'Disk A. Download them below.');
    if (process.env.D88CUT_SCREENSHOT) {
      await page.screenshot(
          {path: process.env.D88CUT_SCREENSHOT, fullPage: true});
    }
    await page.close();
  });

  // Disk A as a raw 2D image gives the files of its D88 twin.
  test('a raw 2D Disk A', async () => {
    const raw = join(scratch, 'sample.2d');
    const made = spawnSync(join(native, 'make_sample'), ['--raw2d', raw]);
    assert.equal(made.status, 0, made.stderr.toString());
    assert.equal(readFileSync(raw).length, 327680);
    const {page, shown} = await openWith(raw);
    const info = runNative('d88info', raw, 'sample.2d');
    const twin = runNative('d88cut', sample, 'sample.d88');
    assert.equal(shown.report, info.stdout.toString('latin1'));
    assert.equal(shown.messages, kDiskA + kCutLines);
    assertCutFiles(shown, twin.files, 'sample-disk-a.zip');
    assert.equal(
        shown.status,
        'sample.2d holds 1 disk image; 6 files were cut from ' +
            'Disk A. Download them below.');
    await page.close();
  });

  test('a D88 file without Disk A, dropped on the page', async () => {
    // The sample's first image, Disk B, alone: 348,848 bytes.
    const diskB = join(scratch, 'disk-b.d88');
    writeFileSync(diskB, readFileSync(sample).subarray(0, 348848));
    const {page, shown} = await openWith(diskB, 'drop');
    assert.equal(shown.messages, kDiskB);
    assert.deepEqual(shown.downloads, []);
    assert.equal(
        shown.status,
        'disk-b.d88 holds 1 disk image, but no Disk A, so nothing ' +
            'was cut.');
    await page.close();
  });

  test('a file that is not a disk image', async () => {
    const notes = join(scratch, 'notes.txt');
    writeFileSync(notes, 'A shopping list, not a floppy disk.\n');
    const {page, shown} = await openWith(notes);
    assert.match(shown.report, /^images: 0$/m);
    assert.equal(shown.messages, '');
    assert.deepEqual(shown.downloads, []);
    assert.equal(
        shown.status,
        'notes.txt is not a D88 file or a raw 2D image, so nothing ' +
            'was cut. (A raw 2D image is a file named *.2d of ' +
            'exactly 327,680 bytes.)');
    await page.close();
  });

  test('no console errors, no request beyond the site', () => {
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(foreignRequests, []);
  });
});
