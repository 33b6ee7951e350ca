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
// then main with `args`.  Returns the exit status, the bytes written to
// standard output and standard error, and the instance's file system.
async function runTool(tool, args, prepare) {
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
    fs: instance.FS,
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

  const bytes = new Uint8Array(await file.arrayBuffer());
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
        }),
  ]);
  if (run !== runCount) return;  // a newer file took over meanwhile

  const report = shiftJis.decode(info.stdout) + shiftJis.decode(info.stderr);
  reportBox.textContent = report;
  showMessages(cut);

  // The cut files, in the order d88cut wrote them.
  const files = cut.fs.readdir('/out')
                    .filter((entry) => entry !== '.' && entry !== '..')
                    .map((entry) => ({
                           name: entry,
                           bytes: cut.fs.readFile(`/out/${entry}`),
                         }));
  for (const f of files) addDownload(f.name, f.bytes, '');
  if (files.length > 0) {
    const zip =
        zipSync(Object.fromEntries(files.map((f) => [f.name, f.bytes])));
    const stem = name.replace(/\.[^.]*$/, '') || 'disk';
    addDownload(`${stem}-disk-a.zip`, zip, ', all of them in one zip file');
    downloadsSection.hidden = false;
  }

  statusLine.textContent = describe(name, info, cut, report, files.length);

  // The sector maps, from d88info's JSON report on the same file.
  const json = await runTool(tools.d88info, ['--json', ...infoArgs], infoFiles);
  if (run !== runCount) return;
  mapSection.hidden = json.status !== 0 ||
      !showMaps(mapBox, JSON.parse(utf8.decode(json.stdout)).files);
  performance.measure('d88cut: file to first map', 'd88cut: file chosen');

  main.dataset.file = name;
  main.dataset.state = 'done';
  main.removeAttribute('aria-busy');
}

// The sentence that says what came of the file.
function describe(name, info, cut, report, fileCount) {
  if (info.status !== 0) return `${name} could not be read.`;
  const images = /^images: (\d+)/m.exec(report);
  const imageCount = images ? Number(images[1]) : 0;
  const exit = cut.status === 0 ?
      '' :
      ` d88cut ended with exit status ${cut.status}; see its messages.`;
  if (imageCount === 0) {
    return `${name} is not a D88 file or a raw 2D image, so nothing was ` +
        'cut. (A raw 2D image is a file named *.2d of exactly 327,680 ' +
        'bytes.)' + exit;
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
  return `${holds}; ${fileCount} ` +
      (fileCount === 1 ? 'file was' : 'files were') +
      ' cut from Disk A. Download them below.' + exit;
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
