// SPDX-License-Identifier: MIT
//
// The page's script: takes the file the user chose or dropped, has the tools
// run on it off the main thread (tool_runner.js), and shows what they say
// and write: the sector maps first, from d88info's JSON report, then the
// report, d88cut's messages, the downloads and the status sentence.  An
// archive is a file like any other: the tools read it themselves.  Nothing
// is sent anywhere: the only requests the page makes are for its own files.

import {clearDownloads, showDownloads} from './downloads.js';
import {clearMaps, showMaps} from './map.js';
import {attachSectorLists} from './report_split.js';
import {describeArchive, describeFile, progressSize, progressText} from './status.js';
import {examine, toolsReady} from './tool_runner.js';

const fileInput = document.getElementById('d88-file');
const dropZone = document.getElementById('drop-zone');
const statusLine = document.getElementById('status');
const messagesBox = document.getElementById('messages');
const reportBox = document.getElementById('report');
const mapSection = document.getElementById('map-section');
const mapBox = document.getElementById('map');
const main = document.getElementById('main');

// d88cut writes its Japanese messages in Shift_JIS; d88info's reports are
// UTF-8 (its text report runs in a UTF-8 locale: ASCII, the text of names
// in Shift_JIS, and the file's name as text).  The messages of both on
// standard error, which is not a terminal, give an archive member's name
// as its own bytes where they are Shift_JIS, and a path in Shift_JIS too.
const shiftJis = new TextDecoder('shift_jis');
const utf8 = new TextDecoder();

// d88cut's standard output, then its standard error, decoded.
function showMessages({stdout, stderr}) {
  const out = document.createTextNode(shiftJis.decode(stdout));
  const err = document.createElement('span');
  err.className = 'stderr';
  err.textContent = shiftJis.decode(stderr);
  messagesBox.replaceChildren(out, ...(err.textContent ? [err] : []));
}

// A name the tools' file system can hold: the browser gives a base name,
// but nothing stops it from being empty or a dot.
function safeName(name) {
  const cleaned = name.replace(/[/\0]/g, '_');
  if (cleaned === '' || cleaned === '.' || cleaned === '..') return 'disk';
  return cleaned;
}

// The parsed JSON report of a run, its sector lists left to be parsed
// when their maps are drawn, or null when d88info wrote none (it ends with
// 1 on an archive with a member it could not read, and still reports).
function parseReport(json) {
  try {
    const report = JSON.parse(utf8.decode(json.skeleton));
    attachSectorLists(report, json.bytes, json.lists);
    return report;
  } catch {
    return null;
  }
}

let runCount = 0;

// Empties what the last file showed, and says which file is read now.
function startShowing(name) {
  main.dataset.state = 'busy';
  main.setAttribute('aria-busy', 'true');
  delete main.dataset.file;
  clearDownloads();
  messagesBox.replaceChildren();
  reportBox.replaceChildren();
  clearMaps(mapBox);
  mapSection.hidden = true;
  statusLine.textContent = `Reading ${name}…`;
}

function finishShowing(name) {
  performance.measure('d88cut: file to done', 'd88cut: file chosen');
  main.dataset.file = name;
  main.dataset.state = 'done';
  main.removeAttribute('aria-busy');
}

// The maps of `files` (the report's, or its head's), and the first map
// measured where it is the first of this file: `shown` = {mapped}.
function drawMaps(files, shown) {
  mapSection.hidden = !showMaps(mapBox, files);
  if (!shown.mapped) {
    performance.measure('d88cut: file to first map', 'd88cut: file chosen');
    shown.mapped = true;
  }
}

// A big file's first image, from the head of the JSON report (`head`,
// report_split.js, or null), while the rest of the report is made; its
// whole list replaces it once the report is in (`shown.full`).
function showHead(head, shown, current) {
  if (head === null || shown.full || !current()) return;
  let files;
  try {
    files = JSON.parse(utf8.decode(head)).files;
  } catch {
    return;
  }
  drawMaps(files ?? [], shown);
}

// The next task of the page: what follows it waits for the page to answer
// between two long steps.
const nextTask = () => new Promise((resolve) => setTimeout(resolve));

// A file, or an archive: the map as soon as the JSON report is in, a big
// file's first image before that, then the rest.  `current()` tells
// whether this file is still the one shown.
async function showFile(name, file, current) {
  const big = file.size >= progressSize;
  const runs = examine(name, file, (step) => {
    if (big && current()) {
      statusLine.textContent = progressText(name, file.size, step);
    }
  });
  const shown = {full: false, mapped: false};
  if (big) runs.head.then((head) => showHead(head, shown, current), () => {});
  const json = await runs.json;
  const report = parseReport(json);
  shown.full = true;
  await nextTask();
  if (!current()) return;
  drawMaps(report?.files ?? [], shown);
  const info = await runs.info;
  const cut = await runs.cut;
  if (!current()) return;
  const text = utf8.decode(info.stdout);
  reportBox.textContent = text + shiftJis.decode(info.stderr);
  showMessages(cut);
  showDownloads(name, cut.files);
  const hubasic = await runs.hubasic;
  if (!current()) return;
  showDownloads(name, hubasic.files, 'files');
  statusLine.textContent = json.archive ?
      describeArchive(name, report, text, cut.status, cut.files.length) :
      describeFile(name, report, text, cut.status, cut.files.length);
}

async function handleFile(file) {
  const run = ++runCount;
  const current = () => run === runCount;
  performance.mark('d88cut: file chosen');
  const name = safeName(file.name);
  startShowing(name);
  await showFile(name, file, current);
  if (current()) finishShowing(name);
}

function start(file) {
  handleFile(file).catch((error) => {
    console.error(error);
    main.dataset.state = 'failed';
    main.removeAttribute('aria-busy');
    statusLine.textContent = `Something went wrong: ${error.message}`;
  });
}

fileInput.addEventListener('change', () => {
  if (fileInput.files.length > 0) start(fileInput.files[0]);
});

// The whole page takes a dropped file.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  dropZone.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) dropZone.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  dropZone.classList.remove('dragging');
  if (event.dataTransfer.files.length > 0) start(event.dataTransfer.files[0]);
});

toolsReady
    .then(() => {
      if (main.dataset.state === undefined) {
        statusLine.textContent = 'Ready: choose a disk image file.';
        main.dataset.state = 'ready';
      }
    })
    .catch((error) => {
      console.error(error);
      main.dataset.state = 'failed';
      statusLine.textContent =
          `The tools could not be loaded: ${error.message}`;
    });
