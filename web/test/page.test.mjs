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
// screenshot of the page after the sample file, for the README),
// D88CUT_MAP_SCREENSHOT (where to save one of the sector map of the damaged
// Disk A, for the README).

import {unzipSync} from 'fflate';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, join, resolve} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchBrowser} from '../browser.mjs';
import {startServer} from '../serve.mjs';

const site = resolve(process.env.D88CUT_SITE ?? 'build-web/site');
const native = resolve(process.env.D88CUT_NATIVE ?? 'build');
const kCutNames = ['PROG1', 'PROG2', 'OPMDRV', 'NORMAL', 'SASURAI', 'POCO'];

// What d88cut prints for a Disk A, after its recognition line.
const kCutLines = kCutNames.map((name) => `cutting ... ${name}\n`).join('');
const kDiskA = 'Disk A を認識しました.\n';
const kDiskB = 'Disk B を認識しました.\n';

const scratch = mkdtempSync(join(tmpdir(), 'd88cut-web-test-'));
let nextDir = 0;

// Runs a native program, with `options` before the file, on a copy of `file`
// named `name` in a fresh directory, in a UTF-8 locale as the page runs
// d88info's text report; returns its status, both streams and the files it
// left there.
function runNative(program, file, name, options = []) {
  const dir = join(scratch, `run${nextDir++}`);
  mkdirSync(dir);
  copyFileSync(file, join(dir, name));
  const run = spawnSync(
      join(native, program), [...options, name],
      {
        cwd: dir,
        env: {...process.env, LC_ALL: 'C.UTF-8'},
        maxBuffer: 64 * 1024 * 1024,
      });
  const files = {};
  for (const entry of readdirSync(dir)) {
    if (entry !== name) files[entry] = readFileSync(join(dir, entry));
  }
  return {status: run.status, stdout: run.stdout, stderr: run.stderr, files};
}

let server;
let baseUrl;
let browser;
let closeBrowser;
const consoleErrors = [];
const foreignRequests = [];

before(async () => {
  ({server, url: baseUrl} = await startServer(site));
  ({browser, close: closeBrowser} = await launchBrowser());
});

after(async () => {
  await closeBrowser?.();
  await new Promise((done) => server ? server.close(done) : done());
  rmSync(scratch, {recursive: true, force: true});
});

// Opens the page, waits until the tools are loaded, runs `before(page)`,
// gives it `file` through the file input (or, with how = 'drop', drops it
// on the page) and waits until it has shown the outcome.  Returns the page
// and what it shows: the status sentence, the report, the messages, and
// each download link's name with the bytes behind it, and the URLs it
// asked for.
async function openWith(file, how = 'input', before = async () => {}) {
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
  const requests = [];
  page.on('request', (request) => {
    const url = request.url();
    requests.push(url);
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
  await before(page);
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
  return {page, shown, requests};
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
    assert.equal(shown.report, info.stdout.toString('utf8'));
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
    assert.equal(shown.report, info.stdout.toString('utf8'));
    assert.equal(shown.messages, kDiskA + kCutLines);
    assertCutFiles(shown, twin.files, 'sample-disk-a.zip');
    assert.equal(
        shown.status,
        'sample.2d holds 1 disk image; 6 files were cut from ' +
            'Disk A. Download them below.');
    await page.close();
  });

  // Disk A as an ImageDisk or an HFE file gives the files of its D88 twin
  // too.
  for (const [option, name, format] of [
    ['--imd', 'sample.imd', 'ImageDisk'],
    ['--hfe', 'sample.hfe', 'HFE'],
  ]) {
    test(`an ${format} Disk A`, async () => {
      const file = join(scratch, name);
      const made = spawnSync(join(native, 'make_sample'), [option, file]);
      assert.equal(made.status, 0, made.stderr.toString());
      const {page, shown} = await openWith(file);
      const info = runNative('d88info', file, name);
      const twin = runNative('d88cut', sample, 'sample.d88');
      assert.match(shown.report, new RegExp(`^format: ${format}$`, 'm'));
      assert.equal(shown.report, info.stdout.toString('utf8'));
      assert.equal(shown.messages, kDiskA + kCutLines);
      assertCutFiles(shown, twin.files, 'sample-disk-a.zip');
      assert.equal(
          shown.status,
          `${name} holds 1 disk image; 6 files were cut from ` +
              'Disk A. Download them below.');
      await page.close();
    });
  }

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

  // The table of archives (testutil/archive_table.sh), every kind and every
  // problem: the page shows the native programs' report and messages, and
  // offers their files, a map for each image of each member, and says
  // whether d88cut ended with a failure.
  test('the table of archives', async () => {
    const table = join(scratch, 'table');
    const outputs = join(scratch, 'table-native');
    for (const args of [
      ['make', sample, table],
      ['run', table, outputs, join(native, 'd88cut'), join(native, 'd88info')],
    ]) {
      // The native programs in the UTF-8 locale the page gives d88info's
      // text report.
      const made = spawnSync(
          'bash', [resolve('testutil/archive_table.sh'), ...args],
          {env: {...process.env, LC_ALL: 'C.UTF-8'}});
      assert.equal(made.status, 0, String(made.stderr));
    }
    const shiftJis = new TextDecoder('shift_jis');
    const text = (row, file) => shiftJis.decode(readFileSync(join(row, file)));
    const utf8 = (row, file) => readFileSync(join(row, file)).toString('utf8');
    const names = readFileSync(join(table, 'table.txt'), 'latin1').split('\n');
    for (const archive of names.filter((n) => n !== '')) {
      const row = join(outputs, archive);
      const {page, shown} =
          await openWith(join(table, archive), archive === 'sample.zip' ? 'drop' : 'input');
      assert.equal(shown.state, 'done', archive);
      // d88info's messages give a member's name as its bytes: Shift_JIS.
      assert.equal(shown.report, utf8(row, 'info.out') + text(row, 'info.err'), archive);
      assert.equal(shown.messages, text(row, 'cut.out') + text(row, 'cut.err'), archive);
      const files = {};
      for (const name of readdirSync(join(row, 'cut'))) {
        files[name] = readFileSync(join(row, 'cut', name));
      }
      if (Object.keys(files).length === 0) {
        assert.deepEqual(shown.downloads, [], archive);
      } else {
        assertCutFiles(shown, files, `${archive.replace(/\.[^.]*$/, '')}-disk-a.zip`);
      }
      const status = Number(readFileSync(join(row, 'cut.status'), 'latin1'));
      assert.equal(shown.status.includes(`exit status ${status};`), status !== 0, archive);
      const report = JSON.parse(readFileSync(join(row, 'json.out'), 'latin1'));
      const images = report.files.filter((f) => f.opened)
                         .reduce((n, f) => n + f.images.length, 0);
      assert.equal(
          await page.$$eval('#map [data-map-image]', (list) => list.length), images,
          archive);
      if (archive === 'sample.zip') {
        assert.equal(
            shown.status,
            'sample.zip is an archive of 2 members: 1 disk image, 1 passed ' +
                'over; 6 files were cut from Disk A. Download them below.');
      }
      await page.close();
    }
  });

  // A file of a few MB: while the tools work, the status line names each
  // step in turn, and the first image's map is drawn from the head of the
  // JSON report before the list of all of them.
  test('a progress line for a large file', async () => {
    // Thirteen copies of the sample's Disk B: 4,535,024 bytes.
    const large = join(scratch, 'large.d88');
    writeFileSync(
        large,
        Buffer.concat(Array(13).fill(readFileSync(sample).subarray(0, 348848))));
    const {page, shown} = await openWith(large, 'input', (opened) =>
      opened.evaluate(() => {
        window.statusTexts = [];
        new MutationObserver((records) => {
          for (const record of records) {
            for (const node of record.addedNodes) {
              window.statusTexts.push(node.textContent);
            }
          }
        }).observe(document.getElementById('status'), {childList: true});
        // Each list of images the map shows: their lines, and the cells.
        window.mapLists = [];
        const map = document.getElementById('map');
        new MutationObserver(() => {
          const lines = [...map.querySelectorAll('[data-map-image] summary')]
                            .map((summary) => summary.textContent);
          const shown = [lines, map.querySelectorAll('.cell').length];
          const last = JSON.stringify(window.mapLists.at(-1));
          if (lines.length > 0 && JSON.stringify(shown) !== last) {
            window.mapLists.push(shown);
          }
        }).observe(map, {childList: true});
      }));
    const texts = await page.evaluate(() => window.statusTexts);
    const lists = await page.evaluate(() => window.mapLists);
    const disk = 'Image 0: "SAMPLE DISK B", Disk B, tracks 0-79';
    assert.equal(lists.length, 2);
    assert.deepEqual(lists[0], [[disk], 1280]);
    assert.equal(lists[1][0].length, 13);
    assert.deepEqual([lists[1][0][0], lists[1][1]], [disk, 1280]);
    assert.deepEqual(texts.filter((t) => t.startsWith('Working on ')), [
      'Working on large.d88 (4.5 MB): d88info\'s JSON report…',
      'Working on large.d88 (4.5 MB): d88info\'s text report…',
      'Working on large.d88 (4.5 MB): cutting with d88cut…',
    ]);
    assert.equal(
        shown.status,
        'large.d88 holds 13 disk images, but no Disk A, so nothing was cut.');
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
        'notes.txt is not a D88 file, a raw 2D image, an ImageDisk ' +
            'file or an HFE file, so nothing was cut. (A raw 2D image is a ' +
            'file named *.2d of exactly 327,680 bytes; an ImageDisk file is ' +
            'named *.imd; an HFE file is named *.hfe.)');
    await page.close();
  });

  // The names every build must read alike (make_sample --names), in the
  // report, the map's headings and Chromium's own decoder.
  test('a Japanese file name: the report, the headings, the messages', async () => {
    const dir = join(scratch, 'japanese-file-name');
    mkdirSync(dir);
    for (const name of ['a.d88', 'b.d88']) copyFileSync(sample, join(dir, name));
    // "ゲーム.tar", holding the sample twice, so that each has a heading.
    const name = '\u30B2\u30FC\u30E0.tar';
    const made = spawnSync('tar', ['-cf', name, 'a.d88', 'b.d88'], {cwd: dir});
    assert.equal(made.status, 0, String(made.stderr));
    const file = join(dir, name);
    const {page, shown} = await openWith(file);
    assert.equal(shown.state, 'done');
    const info = runNative('d88info', file, name);
    assert.equal(shown.report, info.stdout.toString('utf8'));
    assert.ok(shown.report.startsWith(`file: ${name}\nmember: a.d88\n`),
              shown.report.slice(0, 80));
    const headings =
        await page.$$eval('#map h3', (list) => list.map((h) => h.textContent));
    assert.deepEqual(headings, [`${name}: a.d88`, `${name}: b.d88`]);
    const cut = runNative('d88cut', file, name);
    const shiftJis = new TextDecoder('shift_jis');
    assert.equal(shown.messages,
                 shiftJis.decode(cut.stdout) + shiftJis.decode(cut.stderr));
    await page.close();
  });

  test('Japanese names: the report, the headings and the browser', async () => {
    const names = join(scratch, 'names.d88');
    const made = spawnSync(join(native, 'make_sample'), ['--names', names]);
    assert.equal(made.status, 0, made.stderr.toString());
    const {page, shown} = await openWith(names);
    const info = runNative('d88info', names, 'names.d88');
    assert.equal(shown.report, info.stdout.toString('utf8'));
    const images = JSON.parse(
        runNative('d88info', names, 'names.d88', ['--json']).stdout)
                       .files[0].images;
    // The rows of the table with a text: katakana, kanji, NEC row 13, an
    // IBM extension, 0x5C and 0x7E, trailing NULs.
    assert.deepEqual(
        images.flatMap((image) =>
            image.boot_record.label.shift_jis === undefined ? [] : [image.index]),
        [0, 1, 2, 3, 4, 9]);
    assert.equal(images[0].boot_record.label.shift_jis, 'ｻﾝﾌﾟﾙ');
    // Each heading gives the name as the report does.
    const headings = await page.$$eval(
        '#map .map-image summary', (list) => list.map((s) => s.textContent));
    assert.equal(headings.length, images.length);
    images.forEach((image, i) => {
      const name = image.name.shift_jis === undefined ?
          `"${image.name.text}"` :
          `"${image.name.text}" (${image.name.shift_jis})`;
      assert.ok(
          headings[i].startsWith(`Image ${i}: ${name}, neither`), headings[i]);
    });
    assert.ok(headings[0].startsWith(
        'Image 0: "\\xBB\\xDD\\xCC\\xDF\\xD9" (ｻﾝﾌﾟﾙ), '));
    // Chromium's TextDecoder reads each label the programs give a text as
    // they do.
    const decoded = await page.evaluate((hexes) => hexes.map((hex) => {
      const bytes = hex.replace(/(00)+$/, '').match(/../g)
                        .map((b) => parseInt(b, 16));
      return new TextDecoder('shift_jis', {fatal: true})
          .decode(new Uint8Array(bytes));
    }), images.filter((image) => image.boot_record.label.shift_jis)
                                            .map((image) => image.boot_record.label.hex));
    assert.deepEqual(
        decoded,
        images.filter((image) => image.boot_record.label.shift_jis)
            .map((image) => image.boot_record.label.shift_jis));
    await page.close();
  });

  // The damaged Disk A of make_sample: the map holds every record d88info
  // lists, with its status and deleted mark, and the cut that reads it.
  test('the sector map of a damaged Disk A', async () => {
    const damaged = join(scratch, 'damaged.d88');
    const made = spawnSync(join(native, 'make_sample'), ['--damaged', damaged]);
    assert.equal(made.status, 0, made.stderr.toString());
    const {page, shown} = await openWith(damaged);
    const info = runNative('d88info', damaged, 'damaged.d88');
    assert.equal(shown.report, info.stdout.toString('utf8'));
    const json = JSON.parse(
        runNative('d88info', damaged, 'damaged.d88', ['--json']).stdout);
    const image = json.files[0].images[0];

    const rows = await page.$$eval(
        '#map [data-map-image="0"] .row',
        (list) => list.map((row) => ({
                             track: Number(row.dataset.track),
                             absent: row.hasAttribute('data-absent'),
                             cells: [...row.querySelectorAll('.cell')].map(
                                 (cell) => ({
                                   track: Number(cell.dataset.track),
                                   r: Number(cell.dataset.r),
                                   record: Number(cell.dataset.record),
                                   status: cell.dataset.status,
                                   deleted: cell.dataset.deleted ?? '',
                                   cut: cell.dataset.cut ?? '',
                                   past: cell.dataset.cutPast ?? '',
                                 })),
                           })));
    assert.deepEqual(rows.map((row) => row.track), [...Array(80).keys()]);
    assert.deepEqual(
        rows.filter((row) => row.absent).map((row) => row.track), [30]);

    // What each cut reads, as d88cut(1) gives its pieces, and where PROG2
    // breaks off (the short R10 of track 68 is read; the rest of its span
    // is not).
    const runs = (name, kind, list) => list.flatMap(
        ([track, first, last]) => Array.from(
            {length: last - first + 1},
            (_, i) => [`${track}:${first + i}`, {name, kind}]));
    const full = (first, last) =>
        Array.from({length: last - first + 1}, (_, i) => [first + i, 1, 16]);
    const expectedCuts = new Map([
      ...runs('PROG1', 'cut', [[0, 2, 16], ...full(1, 2), [3, 1, 8]]),
      ...runs('NORMAL', 'cut', [[3, 9, 16], ...full(4, 11), [12, 1, 8]]),
      ...runs('SASURAI', 'cut', full(42, 44)),
      ...runs('OPMDRV', 'cut', [[45, 1, 8]]),
      ...runs('PROG2', 'cut', [[67, 5, 16], [68, 1, 10]]),
      ...runs('PROG2', 'past', [[68, 11, 16], [69, 1, 16], [70, 1, 4]]),
      ...runs('POCO', 'cut', [[70, 5, 16], ...full(71, 77), [78, 1, 12]]),
    ]);

    // Row by row against the JSON: its records in R order, a repeated R
    // in file order.
    for (const row of rows.filter((r) => !r.absent)) {
      const track = image.tracks.find((t) => t.index === row.track);
      const records = track.sectors.map((s, order) => ({s, order}))
                          .sort((a, b) => a.s.r - b.s.r || a.order - b.order);
      assert.equal(row.cells.length, records.length, `track ${row.track}`);
      const seen = new Set();
      row.cells.forEach((cell, k) => {
        const {s} = records[k];
        const where = `track ${row.track} cell ${k}`;
        assert.equal(cell.track, row.track, where);
        assert.equal(cell.r, s.r, where);
        assert.equal(
            cell.status, s.status.toString(16).toUpperCase().padStart(2, '0'),
            where);
        assert.equal(cell.deleted, s.deleted ? '1' : '', where);
        const key = `${row.track}:${s.r}`;
        const want = seen.has(key) ? undefined : expectedCuts.get(key);
        seen.add(key);
        assert.equal(cell.cut, want?.kind === 'cut' ? want.name : '', where);
        assert.equal(cell.past, want?.kind === 'past' ? want.name : '', where);
      });
    }
    // Each cut cell against the JSON's lists of the cuts: read where a
    // cut's pieces name the record, past the break where its not_read does.
    const listed = new Map();
    for (const cut of image.cuts) {
      const kind = cut.outcome === 'skipped' ? 'past' : 'cut';
      for (const piece of cut.pieces) {
        listed.set(`${piece.track}:${piece.record}`, {name: cut.name, kind});
      }
      for (const piece of cut.not_read.filter((p) => p.record !== null)) {
        listed.set(
            `${piece.track}:${piece.record}`, {name: cut.name, kind: 'past'});
      }
    }
    let cutCells = 0;
    for (const row of rows.filter((r) => !r.absent)) {
      for (const cell of row.cells) {
        const where = `track ${cell.track} record ${cell.record}`;
        const want = listed.get(`${cell.track}:${cell.record}`);
        assert.equal(cell.cut, want?.kind === 'cut' ? want.name : '', where);
        assert.equal(cell.past, want?.kind === 'past' ? want.name : '', where);
        if (want !== undefined) ++cutCells;
      }
    }
    assert.equal(cutCells, listed.size);

    // The marks the fixture put in, literally.
    const at = (track, k) => rows[track].cells[k];
    assert.deepEqual(
        [at(1, 4), at(5, 2), at(20, 3), at(43, 5), at(72, 6)].map(
            (c) => [c.r, c.status, c.deleted, c.cut]),
        [
          [5, '10', '1', 'PROG1'],
          [3, 'A0', '', 'NORMAL'],
          [4, 'B0', '', ''],
          [6, 'E0', '', 'SASURAI'],
          [7, 'F0', '', 'POCO'],
        ]);
    assert.deepEqual(
        rows[76].cells.map((c) => c.r),
        [1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 16]);
    assert.deepEqual(
        [at(76, 8), at(76, 9)].map((c) => [c.status, c.deleted, c.cut]),
        [['00', '', 'POCO'], ['B0', '1', '']]);

    // Pointing at a cell, then the keyboard's arrow to the next one.
    const short = '#map .cell[data-track="68"][data-r="10"]';
    await page.hover(short);
    const tip = () =>
        page.$eval('#map-tip', (t) => t.hidden ? '' : t.textContent);
    assert.equal(
        await tip(),
        'track 68 (C34 H0): C34 H0 R10 N1, 100 of 256 bytes, normal (0x00), ' +
            'not deleted; read by PROG2, which breaks off here');
    await page.$eval(short, (cell) => cell.focus());
    await page.keyboard.press('ArrowRight');
    assert.equal(
        await tip(),
        'track 68 (C34 H0): C34 H0 R11 N1, 256 bytes, normal (0x00), ' +
            'not deleted; PROG2 would read it, but broke off before it');
    await page.keyboard.press('ArrowDown');
    assert.match(await tip(), /^track 69 \(C34 H1\): C34 H1 R11 N1, /);
    await page.hover('#map .cell[data-track="1"][data-r="5"]');
    assert.equal(
        await tip(),
        'track 1 (C0 H1): C0 H1 R5 N1, 256 bytes, deleted data (0x10), ' +
            'deleted data; read by PROG1');

    if (process.env.D88CUT_MAP_SCREENSHOT) {
      const height = await page.$eval(
          '#map-section', (s) => Math.ceil(s.getBoundingClientRect().bottom));
      await page.setViewport({width: 960, height: height + 40});
      await page.evaluate(() => document.activeElement.blur());
      await page.hover('#map .cell[data-track="72"][data-r="7"]');
      const section = await page.$('#map-section');
      await section.screenshot({path: process.env.D88CUT_MAP_SCREENSHOT});
    }
    await page.close();
  });

  // The files of a Hu-BASIC disk: in the report, and on the map each
  // sector a file takes names it, as the JSON's clusters list its records.
  const fileCells = (page) => page.$$eval(
      '#map [data-map-image="0"] .cell',
      (list) => list.map((cell) => ({
                           where: `${cell.dataset.track}:${cell.dataset.record}`,
                           file: cell.dataset.file ?? '',
                         })));
  const listedFiles = (image) => {
    const listed = new Map();
    for (const file of image.files) {
      for (const cluster of file.clusters) {
        for (const record of cluster.records.filter((r) => r !== null)) {
          const where = `${cluster.track}:${record}`;
          const names = listed.has(where) ? `${listed.get(where)}, ` : '';
          listed.set(where, names + (file.name.shift_jis ?? file.name.text));
        }
      }
    }
    return listed;
  };

  test('an X1 boot disk with Hu-BASIC files', async () => {
    const x1 = join(scratch, 'x1.d88');
    const made = spawnSync(join(native, 'make_sample'), ['--x1', x1]);
    assert.equal(made.status, 0, made.stderr.toString());
    const {page, shown} = await openWith(x1);
    const info = runNative('d88info', x1, 'x1.d88');
    assert.equal(shown.report, info.stdout.toString('latin1'));
    assert.match(
        shown.report,
        /^ {2}boot program: "HuBASIC", 32768 bytes, load 0x1234, exec 0xABCD, from logical sector 33$/m);
    assert.match(shown.report, /^ {4}-----X "LOADER.Bin", 8860 bytes, /m);
    const json =
        JSON.parse(runNative('d88info', x1, 'x1.d88', ['--json']).stdout);
    const listed = listedFiles(json.files[0].images[0]);
    const cells = await fileCells(page);
    for (const {where, file} of cells) {
      assert.equal(file, listed.get(where) ?? '', where);
    }
    // LOADER.Bin: 16 + 16 + 3 sectors; the others one track each.
    const counted = (name) => cells.filter((c) => c.file === name).length;
    assert.deepEqual(
        ['LOADER.Bin', 'Secret.Bas', 'NOTES.Asc', 'SUB'].map(counted),
        [35, 1, 16, 1]);
    const tip = () =>
        page.$eval('#map-tip', (t) => t.hidden ? '' : t.textContent);
    await page.hover('#map .cell[data-track="40"][data-r="3"]');
    assert.equal(
        await tip(),
        'track 40 (C20 H0): C20 H0 R3 N1, 256 bytes, normal (0x00), ' +
            'not deleted; holds part of the file "LOADER.Bin"');
    await page.hover('#map .cell[data-track="40"][data-r="4"]');
    assert.doesNotMatch(await tip(), /file/);
    assert.match(
        await page.$eval('#map [data-map-image="0"] summary', (s) => s.textContent),
        /, Hu-BASIC, 4 files$/);
    await page.close();
  });

  // Names in Shift_JIS on an X1 disk: the report as the native one, the
  // decoded file name in each cell's data-file, and the hover and the row's
  // note giving the name as the report does.
  test('an X1 disk with Japanese names', async () => {
    const x1 = join(scratch, 'x1-names.d88');
    const made = spawnSync(join(native, 'make_sample'), ['--x1-names', x1]);
    assert.equal(made.status, 0, made.stderr.toString());
    const {page, shown} = await openWith(x1);
    const info = runNative('d88info', x1, 'x1-names.d88');
    assert.equal(shown.report, info.stdout.toString('utf8'));
    // The boot program's name is read as the X1 reads it, JIS X 0201: its
    // Shift_JIS bytes have no text there.
    assert.match(
        shown.report,
        /^ {2}boot program: "\\x83T\\x83\\x93\\x83v\\x83\\x8B", 4096 bytes, /m);
    assert.match(
        shown.report, /^ {4}----B- "\\xBB\\xDD\\xCC\\xDF\\xD9\.Bas" \(ｻﾝﾌﾟﾙ\.Bas\), /m);
    const cells = await fileCells(page);
    assert.deepEqual(
        cells.filter((c) => c.file !== '').map((c) => `${c.where} ${c.file}`),
        ['2:0 ｻﾝﾌﾟﾙ.Bas', '2:1 ｻﾝﾌﾟﾙ.Bas', '3:0 A.Bin']);
    await page.hover('#map .cell[data-track="2"][data-r="1"]');
    assert.match(
        await page.$eval('#map-tip', (t) => t.textContent),
        /; holds part of the file "\\xBB\\xDD\\xCC\\xDF\\xD9\.Bas" \(ｻﾝﾌﾟﾙ\.Bas\)$/);
    assert.equal(
        await page.$eval(
            '#map [data-map-image="0"] .row[data-track="2"] .row-note',
            (n) => n.textContent),
        '"\\xBB\\xDD\\xCC\\xDF\\xD9.Bas" (ｻﾝﾌﾟﾙ.Bas)');
    await page.close();
  });

  // The real Hu-BASIC disk of the fixtures, given to the page where it lies,
  // and d88info run there on its bare name.
  const real = resolve(
      process.env.D88CUT_FIXTURES_DIR ?? join('..', 'shared', 'fixtures'),
      'real');
  test('a real Hu-BASIC disk', {skip: !existsSync(real)}, async () => {
    const file = join(real, 'basic-2d.d88');
    const {page, shown} = await openWith(file);
    const info = spawnSync(join(native, 'd88info'), ['basic-2d.d88'], {cwd: real});
    assert.equal(shown.report, info.stdout.toString('latin1'));
    const cells = await fileCells(page);
    const named = (name) =>
        cells.filter((c) => c.file === name).map((c) => c.where);
    assert.deepEqual(
        named('StopTheClock.Bas'), ['2:0', '2:1', '2:2', '2:3', '2:4', '2:5']);
    assert.deepEqual(
        named('StopTheClock.Asc'), ['3:0', '3:1', '3:2', '3:3', '3:4', '3:5']);
    assert.equal(cells.filter((c) => c.file !== '').length, 12);
    // Its files, written by d88cut --files in the worker, as the native
    // program writes them.
    assert.deepEqual(
        shown.downloads.map((d) => [d.name, d.bytes.length]),
        [['StopTheClock.Bas', 1346], ['StopTheClock.Asc', 1426],
         ['basic-2d-files.zip', shown.downloads.at(-1).bytes.length]]);
    const zipped = unzipSync(shown.downloads.at(-1).bytes);
    assert.deepEqual(Object.keys(zipped), ['StopTheClock.Bas', 'StopTheClock.Asc']);
    const out = join(scratch, 'hubasic-files');
    mkdirSync(out);
    const taken = spawnSync(join(native, 'd88cut'), ['--files', '-C', out, file]);
    assert.equal(taken.status, 0, taken.stderr.toString());
    for (const name of ['StopTheClock.Bas', 'StopTheClock.Asc']) {
      const offered = shown.downloads.find((d) => d.name === name).bytes;
      assert.deepEqual(Buffer.from(offered), readFileSync(join(out, name)), name);
      assert.deepEqual(Buffer.from(zipped[name]), readFileSync(join(out, name)), name);
    }
    await page.close();
  });

  // The table of Hu-BASIC disks (make_sample --hubasic-table, one image a
  // row: the name rules, each kind of damage, 2DD, 2HD, a directory loop):
  // the page offers every file the native d88cut --files writes, by its
  // path, byte for byte, and the zip holds the same.
  test('the table of Hu-BASIC disks', async () => {
    const table = join(scratch, 'hubasic-table.d88');
    const made = spawnSync(join(native, 'make_sample'), ['--hubasic-table', table]);
    assert.equal(made.status, 0, made.stderr.toString());
    const out = join(scratch, 'hubasic-table-files');
    mkdirSync(out);
    const taken = spawnSync(join(native, 'd88cut'), ['--files', '-C', out, table]);
    assert.equal(taken.status, 0, taken.stderr.toString());
    const written = readdirSync(out, {recursive: true, withFileTypes: true})
                        .filter((entry) => entry.isFile())
                        .map((entry) => join(entry.path, entry.name)
                                            .slice(out.length + 1))
                        .sort();
    const {page, shown} = await openWith(table);
    const offered = shown.downloads.slice(0, -1);
    assert.deepEqual(offered.map((d) => d.name).sort(), written);
    assert.equal(shown.downloads.at(-1).name, 'hubasic-table-files.zip');
    const zipped = unzipSync(shown.downloads.at(-1).bytes);
    assert.deepEqual(Object.keys(zipped).sort(), written);
    for (const name of written) {
      const bytes = readFileSync(join(out, name));
      assert.ok(offered.find((d) => d.name === name).bytes.equals(bytes), name);
      assert.ok(Buffer.from(zipped[name]).equals(bytes), name);
    }
    await page.close();
  });

  // The sample's two images: Disk A is open, Disk B's map is drawn only
  // when it is opened, which closes Disk A's.
  test('the sector maps of the sample, one open at a time', async () => {
    const {page} = await openWith(sample);
    const state = () => page.$$eval(
        '#map [data-map-image]',
        (list) =>
            list.map((d) => [d.open, d.querySelectorAll('.cell').length]));
    assert.deepEqual(await state(), [[false, 0], [true, 1280]]);
    await page.click('#map [data-map-image="0"] summary');
    await page.waitForFunction(
        () => !document.querySelector('#map [data-map-image="1"]').open);
    assert.deepEqual(await state(), [[true, 1280], [false, 0]]);
    await page.close();
  });

  // A visit that opens no archive fetches the module for disk images
  // alone: the one that reads archives is fetched when one is met.
  test('the archive module only for an archive', async () => {
    const {page, requests} = await openWith(sample);
    const requested = requests.map((url) => basename(new URL(url).pathname));
    assert.ok(requested.includes('d88tools.wasm'), requested.join(' '));
    assert.ok(!requested.some((name) => name.startsWith('d88tools-archives')),
              requested.join(' '));
    await page.close();
  });

  test('no console errors, no request beyond the site', () => {
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(foreignRequests, []);
  });
});
