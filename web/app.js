// SPDX-License-Identifier: MIT
//
// The page's script: runs d88info and d88cut, compiled to WebAssembly, on the
// file the user chose or dropped, and shows what they say and write.
//
// Each tool is its own program: a fresh module instance per file, the file
// written into that instance's in-memory file system, the tool's own main
// run with callMain.  Nothing is sent anywhere: the only requests the page
// makes are for its own script and modules.

import createD88Cut from './d88cut.js';
import createD88Info from './d88info.js';
import {isArchive, readMembers} from './archive.js';
import {zipSync} from './fflate.js';
import {clearMaps, showMaps} from './map.js';

const fileInput = document.getElementById('d88-file');
const dropZone = document.getElementById('drop-zone');
const statusLine = document.getElementById('status');
const downloadsSection = document.getElementById('downloads-section');
const downloadList = document.getElementById('downloads');
const messagesBox = document.getElementById('messages');
const reportBox = document.getElementById('report');
const mapSection = document.getElementById('map-section');
const mapBox = document.getElementById('map');
const main = document.getElementById('main');

// Both tools write their Japanese messages in Shift_JIS; d88info writes
// ASCII, which reads the same.
const shiftJis = new TextDecoder('shift_jis');
// Its JSON report is ASCII too.
const utf8 = new TextDecoder();

// The two WebAssembly modules, compiled once; every run instantiates them
// afresh, so no state of one file is left for the next.
function compileModule(name) {
  return fetch(new URL(name, import.meta.url))
      .then((response) => {
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
}
const tools = {
  d88cut: {factory: createD88Cut, module: compileModule('d88cut.wasm')},
  d88info: {factory: createD88Info, module: compileModule('d88info.wasm')},
};

// Bytes written one at a time, kept in a buffer that doubles when full: a
// JSON report of many images runs to megabytes, which an array of numbers
// would hold at eight times the size.
class ByteSink {
  constructor() {
    this.buffer = new Uint8Array(4096);
    this.length = 0;
  }
  push(byte) {
    if (this.length === this.buffer.length) {
      const larger = new Uint8Array(this.buffer.length * 2);
      larger.set(this.buffer);
      this.buffer = larger;
    }
    this.buffer[this.length++] = byte;
  }
  bytes() {
    return this.buffer.subarray(0, this.length);
  }
}

// Runs one tool: a new instance, `prepare(FS)` to lay out its file system,
// then main with `args`, then `collect(FS)` to take what it left there.
// Returns the exit status, the bytes written to standard output and
// standard error, and what `collect` returned; the instance, and the memory
// that holds its copy of the file, is not kept.
async function runTool(tool, args, prepare, collect = () => null) {
  const compiled = await tool.module;
  const stdout = new ByteSink();
  const stderr = new ByteSink();
  let exitStatus = null;
  const instance = await tool.factory({
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports)
          .then((wasm) => receive(wasm, compiled));
      return {};
    },
    // Byte by byte, as the program writes them (the runtime hands them
    // over as signed bytes).
    stdout: (byte) => stdout.push(byte & 0xff),
    stderr: (byte) => stderr.push(byte & 0xff),
    onExit: (status) => {
      exitStatus = status;
    },
  });
  prepare(instance.FS);
  const returned = instance.callMain(args);
  return {
    status: exitStatus ?? returned,
    stdout: stdout.bytes(),
    stderr: stderr.bytes(),
    collected: collect(instance.FS),
  };
}

// A name the in-memory file system can hold: the browser gives a base name,
// but nothing stops it from being empty or a dot.
function safeName(name) {
  const cleaned = name.replace(/[/\0]/g, '_');
  if (cleaned === '' || cleaned === '.' || cleaned === '..') return 'disk';
  return cleaned;
}

let objectUrls = [];
function clearDownloads() {
  for (const url of objectUrls) URL.revokeObjectURL(url);
  objectUrls = [];
  downloadList.replaceChildren();
  downloadsSection.hidden = true;
}

function addDownload(name, bytes, note) {
  const url = URL.createObjectURL(
      new Blob([bytes], {type: 'application/octet-stream'}));
  objectUrls.push(url);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.textContent = name;
  const item = document.createElement('li');
  item.append(link, ` (${bytes.length.toLocaleString('en')} bytes${note})`);
  downloadList.append(item);
}

// The tool's standard output, then its standard error, decoded.
function showMessages(result) {
  const out = document.createTextNode(shiftJis.decode(result.stdout));
  const err = document.createElement('span');
  err.className = 'stderr';
  err.textContent = shiftJis.decode(result.stderr);
  messagesBox.replaceChildren(out, ...(err.textContent ? [err] : []));
}

let runCount = 0;

// Runs d88info and d88cut on one disk-image file named `name`: d88info's
// report and d88cut's messages and the files it cut, in the order it wrote
// them.
async function examine(name, bytes) {
  // d88info runs in the file's folder, so that its report names the file
  // as the user knows it; d88cut cuts into a folder of its own.
  const infoArgs = [name.startsWith('-') ? `./${name}` : name];
  const infoFiles = (FS) => {
    FS.mkdir('/in');
    FS.writeFile(`/in/${name}`, bytes);
    FS.chdir('/in');
  };
  const [info, cut] = await Promise.all([
    runTool(tools.d88info, infoArgs, infoFiles),
    runTool(
        tools.d88cut, [`/in/${name}`],
        (FS) => {
          FS.mkdir('/in');
          FS.writeFile(`/in/${name}`, bytes);
          FS.mkdir('/out');
          FS.chdir('/out');
        },
        (FS) => FS.readdir('/out')
                    .filter((entry) => entry !== '.' && entry !== '..')
                    .map((entry) => ({
                           name: entry,
                           bytes: FS.readFile(`/out/${entry}`),
                         }))),
  ]);
  const files = cut.collected;
  // d88info's JSON report, for the sector maps, when they are drawn.
  const json = () => runTool(tools.d88info, ['--json', ...infoArgs], infoFiles);
  return {info, cut, files, json};
}

const ascii = new TextEncoder();

async function handleFile(file) {
  const run = ++runCount;
  performance.mark('d88cut: file chosen');
  const name = safeName(file.name);
  main.dataset.state = 'busy';
  main.setAttribute('aria-busy', 'true');
  delete main.dataset.file;
  clearDownloads();
  messagesBox.replaceChildren();
  reportBox.replaceChildren();
  clearMaps(mapBox);
  mapSection.hidden = true;
  statusLine.textContent = `Reading ${name}…`;

  // An archive, known by its name and first bytes: each disk-image member
  // as a file of its own name, in archive order (archive.js), read from the
  // file by the library; any other file is read whole here.
  const head = new Uint8Array(await file.slice(0, 512).arrayBuffer());
  const members = isArchive(name, head) ? await readMembers(file) : null;
  const bytes =
      members === null ? new Uint8Array(await file.arrayBuffer()) : null;
  if (run !== runCount) return;
  const inputs = members === null ?
      [{member: null, name, bytes}] :
      members.filter((m) => m.state === 'image').map((m) => ({
        member: m.name,
        name: safeName(m.name.replace(/^.*\//, '')),
        bytes: m.bytes,
      }));
  const results = [];
  for (const input of inputs) {
    results.push({...input, ...(await examine(input.name, input.bytes))});
    if (run !== runCount) return;  // a newer file took over meanwhile
  }

  let report;
  let fileCount;
  if (members === null) {
    const [{info, cut, files}] = results;
    report = shiftJis.decode(info.stdout) + shiftJis.decode(info.stderr);
    showMessages(cut);
    fileCount = files.length;
    showDownloads(name, files);
    statusLine.textContent = describe(name, info, cut, report, fileCount);
  } else {
    report = showArchive(name, members, results);
  }
  reportBox.textContent = report;

  // The sector maps, from d88info's JSON report on each file.
  const reports = [];
  for (const result of results) {
    const json = await result.json();
    if (run !== runCount) return;
    if (json.status !== 0) continue;
    for (const entry of JSON.parse(utf8.decode(json.stdout)).files) {
      if (result.member !== null) {
        entry.path = {text: name};
        entry.member = {text: result.member};
      }
      reports.push(entry);
    }
  }
  mapSection.hidden = !showMaps(mapBox, reports);
  performance.measure('d88cut: file to first map', 'd88cut: file chosen');

  main.dataset.file = name;
  main.dataset.state = 'done';
  main.removeAttribute('aria-busy');
}

// The download links of the cut files, and one zip of them all.
function showDownloads(name, files) {
  for (const f of files) addDownload(f.name, f.bytes, '');
  if (files.length > 0) {
    const zip =
        zipSync(Object.fromEntries(files.map((f) => [f.name, f.bytes])));
    const stem = name.replace(/\.[^.]*$/, '') || 'disk';
    addDownload(`${stem}-disk-a.zip`, zip, ', all of them in one zip file');
    downloadsSection.hidden = false;
  }
}

// Shows what came of the archive `name` member by member, as the command
// line says it: d88cut's messages on all of them, the files of the last
// Disk A under each name (a later member's pieces replace an earlier one's,
// as they do on disk), and the status line.  Returns d88info's report.
function showArchive(name, members, results) {
  const blocks = [];
  const infoErrors = [];
  const cutOut = [];
  const cutErr = [];
  const files = new Map();
  let status = 0;
  let next = 0;
  for (const member of members) {
    const head = `file: ${name}\nmember: ${member.name}\n`;
    if (member.state === 'passed over') {
      blocks.push(head + 'passed over: not a disk image\n');
    } else if (member.state === 'problem') {
      infoErrors.push(`d88info: ${name}: ${member.name}: ${member.problem}\n`);
      cutErr.push(ascii.encode(
          `d88cut: ${name}: ${member.name}: ${member.problem}\n`));
      status = 1;
    } else {
      const {info, cut, files: cutFiles} = results[next++];
      // The report of the file, under the archive's name and the member's.
      const text = shiftJis.decode(info.stdout);
      blocks.push(head + text.slice(text.indexOf('\n') + 1));
      infoErrors.push(shiftJis.decode(info.stderr));
      cutOut.push(cut.stdout);
      cutErr.push(cut.stderr);
      if (cut.status !== 0) status = 1;
      for (const f of cutFiles) {
        files.delete(f.name);
        files.set(f.name, f.bytes);
      }
    }
  }
  const images = members.length - members.filter(
      (m) => m.state === 'passed over').length;
  if (images === 0) {
    const text = `${name}: no disk image in this archive\n`;
    infoErrors.push(`d88info: ${text}`);
    cutErr.push(ascii.encode(`d88cut: ${text}`));
    status = 1;
  }
  const join = (parts) => {
    const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      all.set(p, at);
      at += p.length;
    }
    return all;
  };
  showMessages({stdout: join(cutOut), stderr: join(cutErr)});
  const cutFiles = [...files].map(([fileName, bytes]) => ({
                                     name: fileName,
                                     bytes,
                                   }));
  showDownloads(name, cutFiles);
  const passed = members.length - images;
  statusLine.textContent = `${name} is an archive of ${members.length} ` +
      (members.length === 1 ? 'member' : 'members') + `: ${images} disk ` +
      (images === 1 ? 'image' : 'images') +
      (passed > 0 ? `, ${passed} passed over` : '') + '; ' +
      (cutFiles.length === 0 ? 'nothing was cut.' :
                               cutSentence(cutFiles.length)) +
      exitNote(status);
  return blocks.join('\n') + infoErrors.join('');
}

// What the status line adds when d88cut did not end with 0.
function exitNote(status) {
  return status === 0 ? '' :
                        ` d88cut ended with exit status ${status}; see its messages.`;
}

// The status line's words for `count` (at least 1) files cut.
function cutSentence(count) {
  return `${count} ` + (count === 1 ? 'file was' : 'files were') +
      ' cut from Disk A. Download them below.';
}

// The sentence that says what came of the file.
function describe(name, info, cut, report, fileCount) {
  if (info.status !== 0) return `${name} could not be read.`;
  const images = /^images: (\d+)/m.exec(report);
  const imageCount = images ? Number(images[1]) : 0;
  const exit = exitNote(cut.status);
  if (imageCount === 0) {
    return `${name} is not a D88 file, a raw 2D image or an ImageDisk ` +
        'file, so nothing was cut. (A raw 2D image is a file named *.2d of ' +
        'exactly 327,680 bytes; an ImageDisk file is named *.imd.)' + exit;
  }
  const holds = `${name} holds ${imageCount} disk ` +
      (imageCount === 1 ? 'image' : 'images');
  if (fileCount === 0) {
    if (!/^ {2}disk: Disk A$/m.test(report)) {
      return `${holds}, but no Disk A, so nothing was cut.` + exit;
    }
    return `${holds} with a Disk A, but none of its files could be read, ` +
        'so nothing was cut.' + exit;
  }
  return `${holds}; ${cutSentence(fileCount)}` + exit;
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

Promise.all([tools.d88cut.module, tools.d88info.module])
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
