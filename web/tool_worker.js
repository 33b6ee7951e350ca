// SPDX-License-Identifier: MIT
//
// The Web Worker that runs d88info and d88cut, compiled to WebAssembly, off
// the page's main thread (tool_runner.js is the page's side of it).
//
// Both commands are in one module (web/tools_main.cc), whose first argument
// names the command.  d88tools reads disk images; d88tools-archives, the
// same with libarchive, is fetched when the first archive is met, which the
// module itself tells by the command line's rule.  Each run is a fresh
// instance of a module, its main run with callMain, the instance let go of
// once its output and files are taken.  The file is read once, here, and every instance's file
// system holds that one array as the file's contents, not a copy of it.
// Standard output and standard error are devices that keep each write
// whole.  Nothing is sent anywhere: the only requests are for the modules.
//
// Messages.  In: {id, name, file} (a Blob or File) or {id, name, bytes} (a
// Uint8Array, handed over).  Out, for that id, in this order: {step}
// before each run ('json', 'report', 'cut'); {json}, {info} and {cut},
// each {status, stdout, stderr} as the run ends, the cut with {files:
// [{name, bytes}]}, standard output and standard error each a list of
// Uint8Arrays, the JSON report's with {archive}, whether the file is an
// archive; {done}; or {error} with a message.  At start, {ready} once the
// module for disk images is compiled, or {error}.

import createTools from './d88tools.js';

function compileModule(name) {
  return fetch(new URL(name, import.meta.url))
      .then((response) => {
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
}
// Each module: its factory and its compiled code, both promises.
const diskImageTools = {
  factory: Promise.resolve(createTools),
  module: compileModule('d88tools.wasm'),
};
let archiveToolsMade = null;
function archiveTools() {
  archiveToolsMade ??= {
    factory: import('./d88tools-archives.js').then((loaded) => loaded.default),
    module: compileModule('d88tools-archives.wasm'),
  };
  return archiveToolsMade;
}

// Bytes kept as they are written, in blocks of at least 1 MiB, joined once
// at the end.
class ByteSink {
  constructor() {
    this.blocks = [];
    this.block = new Uint8Array(0);
    this.used = 0;  // of the last block
    this.length = 0;
  }
  append(bytes) {
    let from = 0;
    while (from < bytes.length) {
      if (this.used === this.block.length) {
        if (this.used > 0) this.blocks.push(this.block);
        this.block = new Uint8Array(Math.max(1 << 20, bytes.length - from));
        this.used = 0;
      }
      const count =
          Math.min(bytes.length - from, this.block.length - this.used);
      this.block.set(bytes.subarray(from, from + count), this.used);
      this.used += count;
      from += count;
    }
    this.length += bytes.length;
  }
  // The blocks, each as long as what it holds.
  parts() {
    return [...this.blocks, this.block.subarray(0, this.used)];
  }
}

// Replaces the instance's standard output and standard error (file
// descriptors 1 and 2) with devices that append each write to a sink;
// returns the two sinks.  Neither is a terminal, as a pipe is not.
function captureOutput(FS) {
  const sinks = [new ByteSink(), new ByteSink()];
  sinks.forEach((sink, k) => {
    const device = FS.makedev(64, k);
    FS.registerDevice(device, {
      write(stream, buffer, offset, length) {
        sink.append(buffer.subarray(offset, offset + length));
        return length;
      },
    });
    const path = `/dev/captured-${k + 1}`;
    FS.mkdev(path, 0o666, device);
    FS.close(FS.getStream(k + 1));
    const stream = FS.open(path, 'w');
    if (stream.fd !== k + 1) throw new Error(`${path} took fd ${stream.fd}`);
  });
  return sinks;
}

// Lays out `/in/NAME` with `bytes` as its contents: the file system takes
// the array itself (FS.write's canOwn), which the tools only read.
function placeFile(FS, name, bytes) {
  FS.mkdir('/in');
  const stream = FS.open(`/in/${name}`, 'w');
  FS.write(stream, bytes, 0, bytes.length, 0, true);
  FS.close(stream);
}

// A fresh instance of `tools`, not run yet, whose environment holds
// `environment` too: {instance, exitStatus()}.
async function newInstance(tools, environment = {}) {
  const [factory, compiled] = await Promise.all([tools.factory, tools.module]);
  let exitStatus = null;
  const instance = await factory({
    noInitialRun: true,
    // Before the runtime reads its environment.
    preRun: [(module) => Object.assign(module.ENV, environment)],
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports)
          .then((wasm) => receive(wasm, compiled));
      return {};
    },
    onExit: (status) => {
      exitStatus = status;
    },
  });
  return {instance, exitStatus: () => exitStatus};
}

// An instance, `made` (a promise of newInstance), readied for a run on
// `bytes`, named `name`: its output captured, the file in place.
async function ready(made, name, bytes) {
  const run = await made;
  run.sinks = captureOutput(run.instance.FS);
  placeFile(run.instance.FS, name, bytes);
  return run;
}

// Runs a readied instance (a promise of ready): `prepare(FS)`, main with
// `args`, then `collect(FS)`.  Returns the exit status, standard output and
// standard error (each a list of Uint8Arrays, in order), and what `collect`
// returned.
async function runTool(readied, args, prepare, collect = () => null) {
  const {instance, exitStatus, sinks: [stdout, stderr]} = await readied;
  prepare(instance.FS);
  const returned = instance.callMain(args);
  return {
    status: exitStatus() ?? returned,
    stdout: stdout.parts(),
    stderr: stderr.parts(),
    collected: collect(instance.FS),
  };
}

// The parts of a stream as one text (UTF-8).
const utf8 = new TextDecoder();
function textOf(parts) {
  return parts.map((part) => utf8.decode(part, {stream: true})).join('') +
      utf8.decode();
}

// The ArrayBuffers behind a result, to hand over rather than copy.
function buffersOf(result) {
  return [...result.stdout, ...result.stderr].map((part) => part.buffer);
}

// The regular files under `folder` of `FS`, by their path from it ("a/b"),
// folders before their files as d88cut --files makes them.
function filesUnder(FS, folder, prefix = '') {
  const found = [];
  for (const entry of FS.readdir(folder)) {
    if (entry === '.' || entry === '..') continue;
    const path = `${folder}/${entry}`;
    const mode = FS.lstat(path).mode;
    if (FS.isDir(mode)) {
      found.push(...filesUnder(FS, path, `${prefix}${entry}/`));
    } else if (FS.isFile(mode)) {
      found.push({name: `${prefix}${entry}`, bytes: FS.readFile(path)});
    }
  }
  return found;
}

// Runs the three tools on one file, in the order the page needs them:
// d88info's JSON report (the map and the status sentence), its text
// report, then d88cut, then d88cut --files where there are Hu-BASIC files,
// each posted as it ends.  `first` is an instance of
// the module for disk images, made while the file was read: it tells
// whether the file is an archive, and runs the JSON report where it is
// not.
async function examine(id, name, bytes, first) {
  const post = (message, transfer = []) =>
      self.postMessage({id, ...message}, transfer);
  // Each command runs in a folder that holds the file, so that it names the
  // file as the user knows it: d88info in /in, d88cut in /out, where the
  // file is a link to /in's (and what it writes is the files it leaves that
  // are not links).
  const operand = name.startsWith('-') ? `./${name}` : name;
  const inFolder = (FS) => FS.chdir('/in');

  const asked = await ready(first, name, bytes);
  const archive = asked.instance.ccall(
                      'd88tools_is_archive', 'number', ['string'],
                      [`/in/${name}`]) === 1;
  const tools = archive ? archiveTools() : diskImageTools;
  const fresh = (environment) =>
      ready(newInstance(tools, environment), name, bytes);

  post({step: 'json'});
  const json = await runTool(
      archive ? fresh() : asked, ['d88info', '--json', operand], inFolder);
  // Read before its buffers are handed over.
  const hasHuBasic =
      textOf(json.stdout).includes('"file_system":{"name":"Hu-BASIC"');
  post({json: {...json, archive}}, buffersOf(json));

  // The text report as in a UTF-8 locale: Japanese names get their text
  // after their escaped form.
  post({step: 'report'});
  const info = await runTool(
      fresh({LC_ALL: 'C.UTF-8'}), ['d88info', operand], inFolder);
  post({info}, buffersOf(info));

  post({step: 'cut'});
  const cut = await runTool(
      fresh(), ['d88cut', operand],
      (FS) => {
        FS.mkdir('/out');
        FS.symlink(`/in/${name}`, `/out/${name}`);
        FS.chdir('/out');
      },
      (FS) => FS.readdir('/out')
                  .filter((entry) => entry !== '.' && entry !== '..' &&
                              !FS.isLink(FS.lstat(`/out/${entry}`).mode))
                  .map((entry) => ({
                         name: entry,
                         bytes: FS.readFile(`/out/${entry}`),
                       })));
  const files = cut.collected;
  delete cut.collected;
  post(
      {cut: {...cut, files}},
      [...buffersOf(cut), ...files.map((f) => f.bytes.buffer)]);

  // The files of its Hu-BASIC disks, written by d88cut --files into
  // /files, where the JSON report names a Hu-BASIC file system.
  let hubasic = {status: 0, stdout: [], stderr: [], collected: []};
  if (hasHuBasic) {
    post({step: 'files'});
    hubasic = await runTool(
        fresh(), ['d88cut', '--files', '-C', '/files', operand],
        (FS) => {
          FS.mkdir('/files');
          inFolder(FS);
        },
        (FS) => filesUnder(FS, '/files'));
  }
  const taken = hubasic.collected;
  delete hubasic.collected;
  post(
      {hubasic: {...hubasic, files: taken}},
      [...buffersOf(hubasic), ...taken.map((f) => f.bytes.buffer)]);
  post({done: true});
}

// One file at a time, in the order they came: a file is read only when the
// one before it is done with, so that one file's bytes are held at most.
let queue = Promise.resolve();
self.addEventListener('message', (event) => {
  const {id, name, file, bytes} = event.data;
  queue = queue
              .then(async () => {
                // The first instance is made while the file is read.
                const first = newInstance(diskImageTools);
                const contents =
                    bytes ?? new Uint8Array(await file.arrayBuffer());
                await examine(id, name, contents, first);
              })
              .catch((error) => {
                self.postMessage({id, error: String(error?.message ?? error)});
              });
});

diskImageTools.module.then(() => self.postMessage({ready: true}))
    .catch(
        (error) => self.postMessage({error: String(error?.message ?? error)}));
