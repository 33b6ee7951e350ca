// SPDX-License-Identifier: MIT
//
// The sector map against d88info's JSON report, on a table of inputs where
// a rule of the page's own could drift from the program's: for each image,
// its line in the list and, for each track, the row's label and for each
// sector its cell's classes and what pointing at it says, all as the JSON
// report of the native d88info gives them; and what the status line and
// the report box say where the report has words of its own; each input at
// 1280 and at 390 pixels wide.
//
// Run as page.test.mjs is (the same settings: D88CUT_SITE, D88CUT_NATIVE,
// CHROMIUM).  The D88 and ImageDisk files are written here from the
// formats' layout:
//
//   D88 image header (688 bytes): name 0..16, disk size 28..31, track table
//     32..687 (164 little-endian offsets); sector record: C H R N 0..3,
//     sector count 4..5, density 6, deleted-data mark 7, status 8, data
//     length 14..15, then the data.
//   ImageDisk: a header text ending in 0x1A, then each track record: mode,
//     cylinder, head, sector count, size code, the sector numbers, then for
//     each sector a type (0: no data, 1: its data, 2: one byte for all).

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {after, before, test} from 'node:test';

import {launchBrowser} from '../browser.mjs';
import {startServer} from '../serve.mjs';

const site = resolve(process.env.D88CUT_SITE ?? 'build-web/site');
const native = resolve(process.env.D88CUT_NATIVE ?? 'build');
const sample = join(native, 'sample', 'sample.d88');
const scratch = mkdtempSync(join(tmpdir(), 'd88cut-map-table-'));

// ---- the inputs ---------------------------------------------------------

// `bytes` bytes of `fill`.
const data = (bytes, fill = 0xE5) => Buffer.alloc(bytes, fill);

// A D88 image named `name`: `tracks` lists [index, sectors], each sector
// {c, h, r, n, data, status, deleted}.
function d88Image(tracks, name = '') {
  const header = Buffer.alloc(688);
  header.write(name, 0, 'latin1');
  const parts = [];
  let offset = 688;
  for (const [index, sectors] of tracks) {
    header.writeUInt32LE(offset, 32 + 4 * index);
    for (const s of sectors) {
      const record = Buffer.alloc(16);
      record.set([s.c, s.h, s.r, s.n]);
      record.writeUInt16LE(sectors.length, 4);
      record[7] = s.deleted ?? 0;
      record[8] = s.status ?? 0;
      record.writeUInt16LE(s.data.length, 14);
      parts.push(record, s.data);
      offset += 16 + s.data.length;
    }
  }
  header.writeUInt32LE(offset, 28);
  return Buffer.concat([header, ...parts]);
}

// `count` sectors R 1 to count, each with the ID (c, h, r, n) and `bytes`
// bytes of data.
function regular(c, h, count, n, bytes) {
  return Array.from({length: count}, (_, k) => ({c, h, r: k + 1, n, data: data(bytes)}));
}

// Tracks 0, 2, ..., 78, 16 sectors of 256 bytes each: one side only.
function singleSided() {
  const tracks = [];
  for (let c = 0; c < 40; ++c) tracks.push([2 * c, regular(c, 0, 16, 1, 256)]);
  return d88Image(tracks);
}

// Track 0: a sector of each N from 0 to 8 as long as it says, and short
// and long ones, N 9 and N 255; track 1: 70 sectors, past 64 some
// unreadable, deleted, short and long; track 3 absent between 1 and 5.
function sizes() {
  const fits = [[0, 128], [1, 256], [2, 512], [3, 1024], [4, 2048], [5, 4096],
    [6, 8192], [7, 16384], [8, 32768], [1, 100], [2, 600], [9, 100], [255, 0]];
  const track0 =
      fits.map(([n, bytes], k) => ({c: 0, h: 0, r: k + 1, n, data: data(bytes)}));
  const track1 = regular(0, 1, 70, 0, 128);
  track1[2].status = 0xB0;
  track1[65].status = 0xE0;
  track1[66].deleted = 0x10;
  track1[67].data = data(50);
  track1[68].data = data(200);
  return d88Image([[0, track0], [1, track1], [5, regular(2, 1, 16, 1, 256)]]);
}

// Tracks 0 and 1, whose sectors carry C5 H1 and C7 H0, in an image whose
// name looks like the key of a sector list.
function otherIds() {
  return d88Image(
      [[0, regular(5, 1, 16, 1, 256)], [1, regular(7, 0, 16, 1, 256)]],
      '"sectors":[{}]');
}

// An image header of 688 bytes without tracks, `count` times.
function headersOnly(count) {
  return Buffer.concat(Array(count).fill(d88Image([])));
}

// An ImageDisk file of two tracks of four 256-byte sectors, MFM at
// 250 kbps (mode 5): C0 H0 holds R1 and R3 (R3 as one byte for all), its R2
// and R4 have no data; C0 H1 holds all four.
function imageDisk() {
  const track = (head, types) => Buffer.concat([
    Buffer.from([5, 0, head, 4, 1, 1, 2, 3, 4]),
    ...types.map((type) => type === 1 ? Buffer.concat([Buffer.from([1]), data(256)]) :
                                        Buffer.from(type === 2 ? [2, 0x41] : [0])),
  ]);
  return Buffer.concat([
    Buffer.from('IMD 1.18: 01/01/2000 00:00:00\r\nmissing sectors\x1A', 'latin1'),
    track(0, [1, 0, 2, 0]), track(1, [1, 1, 1, 1]),
  ]);
}

// The sample's Disk A, cut off inside track 43: PROG1 and NORMAL read,
// SASURAI breaks off, the rest are missing.
function truncatedDiskA() {
  return readFileSync(sample).subarray(348848, 348848 + 688 + 43 * 4352 + 2000);
}

// A stored zip of the sample named サンプル.d88 in Shift_JIS, cut off
// inside the member's data, made in `dir`.
function damagedShiftJisZip(dir) {
  const folder = join(dir, 'zip-src');
  mkdirSync(folder);
  const name = Buffer.concat([
    Buffer.from(folder + '/'),
    Buffer.from([0x83, 0x54, 0x83, 0x93, 0x83, 0x76, 0x83, 0x8B]),
    Buffer.from('.d88'),
  ]);
  copyFileSync(sample, name);
  // The shell's * gives zip the name's bytes as they are.
  const made = spawnSync(
      'sh', ['-c', 'zip -q -0 ../whole.zip ./*.d88'], {cwd: folder});
  assert.equal(made.status, 0, String(made.stderr));
  return readFileSync(join(dir, 'whole.zip')).subarray(0, 300000);
}

function rawSample(path) {
  const made = spawnSync(join(native, 'make_sample'), ['--raw2d', path]);
  assert.equal(made.status, 0, String(made.stderr));
  return readFileSync(path);
}

const kTable = [
  {name: 'single-sided.d88', bytes: singleSided},
  {name: 'sizes.d88', bytes: sizes},
  {name: 'other-ids.d88', bytes: otherIds},
  {name: 'empty-image.d88', bytes: () => headersOnly(1)},
  {name: 'raw.2d', bytes: (dir) => rawSample(join(dir, 'made.2d'))},
  {name: 'missing.imd', bytes: imageDisk},
  {name: 'truncated-a.d88', bytes: truncatedDiskA},
  {name: 'many.d88', bytes: () => headersOnly(70)},
  {name: 'damaged-sjis.zip', bytes: damagedShiftJisZip},
];

// ---- what d88info says ----------------------------------------------------

// Runs native d88info with `options` on `name` in `dir`: its exit status
// and both streams as bytes.
function d88info(dir, name, options = []) {
  return spawnSync(join(native, 'd88info'), [...options, name], {
    cwd: dir, env: {...process.env, LC_ALL: 'C.UTF-8'}, maxBuffer: 1 << 26,
  });
}

const nameText = (bytes) => bytes.shift_jis === undefined ?
  `"${bytes.text}"` : `"${bytes.text}" (${bytes.shift_jis})`;
const counted = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

// An image's line in the list, from the JSON.
function summaryOf(image, fileIndex, fileCount) {
  const prefix = fileCount > 1 ? `File ${fileIndex + 1}, image` : 'Image';
  if (!image.header_readable) return `${prefix} ${image.index}: header unreadable`;
  const head = `${prefix} ${image.index}: ${nameText(image.name)}, ${image.disk}`;
  if (image.tracks.length === 0) return `${head}, no track can be located`;
  const c = image.counts;
  const list = [[c.unreadable, 'unreadable sector'], [c.deleted, 'deleted sector'],
    [c.short, 'short sector'], [c.long, 'long sector'], [c.absent, 'absent track'],
    [c.not_listed, 'sector not listed']].filter(([n]) => n > 0)
      .map(([n, what]) => counted(n, what));
  return `${head}, tracks ${image.tracks[0].index}-${image.tracks.at(-1).index}` +
      (image.files ? `, Hu-BASIC, ${counted(image.files.length, 'file')}` : '') +
      (list.length > 0 ? `: ${list.join(', ')}` : '');
}

// The rows of an image's map, from the JSON: for each track present or
// absent, its label and, for each sector in R order, the cell's classes
// and the start of what pointing at it says.
function rowsOf(image) {
  const rows = image.tracks.map((t) => {
    const sectors = t.sectors.map((s, order) => ({s, order}))
                        .sort((a, b) => a.s.r - b.s.r || a.order - b.order);
    return {
      track: t.index,
      label: `${t.index} C${t.cylinder} H${t.head}`,
      cells: sectors.map(({s}) => ({
        classes: ['cell', ...['unreadable', 'deleted', 'short', 'long'].filter((k) => s[k])]
                     .join(' '),
        title: `track ${t.index} (C${t.cylinder} H${t.head}): C${s.c} H${s.h} R${s.r} N${s.n}, ` +
            bytesOf(s),
      })),
    };
  });
  for (const t of image.absent_tracks) {
    rows.push({track: t.index, label: `${t.index} C${t.cylinder} H${t.head}`, cells: []});
  }
  return rows.sort((a, b) => a.track - b.track);
}

function bytesOf(s) {
  if (s.short) {
    return s.nominal_length === null ? `${s.data_length} bytes, fewer than N ${s.n} says` :
                                       `${s.data_length} of ${s.nominal_length} bytes`;
  }
  if (s.long) return `${s.data_length} bytes (N ${s.n} means ${s.nominal_length})`;
  return `${s.data_length} bytes`;
}

// ---- the page ----------------------------------------------------------------

let server;
let browser;
let closeBrowser;
let baseUrl;
before(async () => {
  ({server, url: baseUrl} = await startServer(site));
  ({browser, close: closeBrowser} = await launchBrowser());
});
after(async () => {
  await closeBrowser?.();
  await new Promise((done) => server ? server.close(done) : done());
  rmSync(scratch, {recursive: true, force: true});
});

// The page, once it has shown `file`.
async function open(file, width) {
  const page = await browser.newPage();
  await page.setViewport({width, height: 900});
  await page.goto(baseUrl);
  await page.waitForFunction(() => document.getElementById('main').dataset.state === 'ready');
  await (await page.$('#d88-file')).uploadFile(file);
  await page.waitForFunction(() => {
    const state = document.getElementById('main').dataset.state;
    return state === 'done' || state === 'failed';
  });
  return page;
}

// The map of item `k` of the list, opened: each row's track, label and
// cells, each cell's classes and what focusing it shows.
function mapOf(page, k) {
  return page.evaluate((k) => {
    const item = document.querySelectorAll('#map .map-image')[k];
    if (!item.open) {
      item.open = true;
      item.dispatchEvent(new Event('toggle'));
    }
    const tip = document.getElementById('map-tip');
    return [...item.querySelectorAll('.row')].map((row) => ({
      track: Number(row.dataset.track),
      label: item.querySelector(
          `.map-labels [data-track="${row.dataset.track}"]`).textContent,
      cells: [...row.querySelectorAll('.cell')].map((cell) => {
        cell.focus();
        return {classes: cell.getAttribute('class'), title: tip.textContent};
      }),
    }));
  }, k);
}

for (const [row, width] of kTable.flatMap((r) => [[r, 1280], [r, 390]])) {
  test(`the map of ${row.name} says what d88info says, ${width} px wide`, async () => {
    const dir = join(scratch, `${width}`, row.name);
    mkdirSync(dir, {recursive: true});
    const file = join(dir, row.name);
    writeFileSync(file, row.bytes(dir));
    const json = JSON.parse(d88info(dir, row.name, ['--json']).stdout.toString('utf8'));
    const files = json.files.filter((f) => f.opened && f.images.length > 0);
    const images = files.flatMap((f, i) => f.images.map((image) => ({image, i})));
    const page = await open(file, width);
    const summaries = await page.$$eval(
        '#map .map-image summary', (list) => list.map((s) => s.textContent));
    assert.deepEqual(summaries, images.map(({image, i}) => summaryOf(image, i, files.length)));
    for (const [k, {image}] of images.entries()) {
      if (!image.header_readable || image.tracks.length === 0) continue;
      const shown = await mapOf(page, k);
      const want = rowsOf(image);
      assert.deepEqual(shown.map((r) => [r.track, r.label]), want.map((r) => [r.track, r.label]));
      shown.forEach((r, j) => r.cells.forEach((cell, m) => {
        const where = `${row.name} image ${image.index} track ${r.track} cell ${m}`;
        assert.equal(cell.classes, want[j].cells[m].classes, where);
        assert.ok(cell.title.startsWith(want[j].cells[m].title), `${where}: ${cell.title}`);
      }));
      assert.deepEqual(shown.map((r) => r.cells.length), want.map((r) => r.cells.length));
    }
    await checkWords(page, dir, row.name, json);
    await page.close();
  });
}

// The status line names each cut that does not read in full in the text
// report's words, and the limit of images as it says it; the report box
// holds the text report and d88info's messages as they were written
// (Shift_JIS names in them).
async function checkWords(page, dir, name, json) {
  const info = d88info(dir, name);
  const text = info.stdout.toString('utf8');
  const status = await page.$eval('#status', (s) => s.textContent);
  const report = await page.$eval('#report', (s) => s.textContent);
  assert.equal(report, text + new TextDecoder('shift_jis').decode(info.stderr));
  const cuts = text.split('\n').filter((l) => l.startsWith('  cut ')).map((l) => l.slice(6));
  const notReading = cuts.filter((l) => !/^\S+: reads, [^;]*$/.test(l));
  for (const line of notReading) assert.ok(status.includes(` ${line}.`), `${status} / ${line}`);
  if (json.files[0].image_limit_reached) {
    assert.match(status, /^many\.d88 holds 64 disk images \(no more are listed\)/);
  }
  if (name === 'truncated-a.d88') assert.equal(notReading.length, 4);
  if (name === 'damaged-sjis.zip') assert.match(report, /サンプル\.d88/);
}

// At 390 pixels wide the page does not scroll sideways: the map scrolls
// inside its box, and its rows' labels stay in view however far it is
// scrolled.
test('390 pixels wide: no sideways scrolling, the labels in view', async () => {
  const dir = join(scratch, 'narrow');
  mkdirSync(dir);
  const file = join(dir, 'sizes.d88');
  writeFileSync(file, sizes());
  const page = await open(file, 390);
  const seen = await page.evaluate(() => {
    const body = document.querySelector('.map-image[open] .map-body');
    body.scrollLeft = body.scrollWidth;
    body.dispatchEvent(new Event('scroll'));
    const box = body.getBoundingClientRect();
    const labels = [...body.querySelectorAll('.row-label')].map((label) => {
      const at = label.getBoundingClientRect();
      return at.left >= box.left && at.right <= box.right;
    });
    return {
      page: document.documentElement.scrollWidth,
      view: document.documentElement.clientWidth,
      scrolled: body.scrollLeft > 0,
      labels,
    };
  });
  assert.ok(seen.page <= seen.view, `${seen.page} > ${seen.view}`);
  assert.ok(seen.scrolled);
  assert.ok(seen.labels.length > 0 && seen.labels.every((inView) => inView));
  await page.close();
});
