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
// once its output and files are taken.  The file is read once, here, and
// every instance's file system holds that one array as the file's
// contents, not a copy of it.  Standard output and standard error are
// devices that keep each write whole.  Nothing is sent anywhere: the only
// requests are for the modules.
//
// Messages.  In: {id, name, file} (a Blob or File) or {id, name, bytes} (a
// Uint8Array, handed over).  Out, for that id, in this order: {step}
// before each run ('json', 'report', 'cut', 'files'); {head}, the head of
// the JSON report (report_split.js), while that run goes on, where the
// report has an image; {json}, {info}, {cut} and {hubasic} (d88cut
// --files), each {status, stdout, stderr} as the run ends, the cut and
// hubasic with {files: [{name, bytes}]}, standard output and standard error
// each a list of Uint8Arrays, the JSON report's with its standard output
// empty and in its place {bytes, skeleton, lists}, its bytes split by
// report_split.js, and with {archive}, whether the file is an archive;
// {done}; or {error} with a message.  At start, {ready} once the module for
// disk images is compiled, or {error}.

import createTools from './d88tools.js';
import {ReportHead, splitReport} from './report_split.js';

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
// descriptors 1 and 2) with devices that append each write to a sink, and
// show it to the sink's watch(bytes) where it has one; returns the two
// sinks.  Neither is a terminal, as a pipe is not.
function captureOutput(FS) {
  const sinks = [new ByteSink(), new ByteSink()];
  sinks.forEach((sink, k) => {
    const device = FS.makedev(64, k);
    FS.registerDevice(device, {
      // `buffer` is the module's memory as signed bytes: seen as unsigned
      // ones, it is copied as it is rather than converted byte by byte.
      write(stream, buffer, offset, length) {
        const written =
            new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length);
        sink.append(written);
        sink.watch?.(written);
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
// the array itself (FS.write's canOwn), which the tools only read.  It
// takes it as signed bytes, the type of the module's memory that each read
// copies into, so that a read is a plain copy, not one converted byte by
// byte.
function placeFile(FS, name, bytes) {
  FS.mkdir('/in');
  const stream = FS.open(`/in/${name}`, 'w');
  const signed = new Int8Array(bytes.buffer, bytes.byteOffset, bytes.length);
  FS.write(stream, signed, 0, signed.length, 0, true);
  FS.close(stream);
}

// Every run is in a UTF-8 locale: d88info's text report gives Japanese
// names their text after their escaped form and paths as text, its JSON a
// path's "utf8", and the messages on standard error, which is not a
// terminal, give a path in Shift_JIS, as d88cut's Japanese messages are.
const utf8Locale = {LC_ALL: 'C.UTF-8'};

// A fresh instance of `tools`, not run yet, whose environment holds
// `environment` too: {instance, exitStatus()}.
async function newInstance(tools, environment = utf8Locale) {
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

// The ArrayBuffers behind a result, to hand over rather than copy.
function buffersOf(result) {
  return [...result.stdout, ...result.stderr].map((part) => part.buffer);
}

// The JSON report's run as the page takes it: in place of its standard
// output, {bytes, skeleton, lists}, the bytes in one array and their split
// (report_split.js), made off the page's main thread.
function reportOf(run) {
  const bytes = new Uint8Array(run.stdout.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of run.stdout) {
    bytes.set(part, at);
    at += part.length;
  }
  return {...run, stdout: [], bytes, ...splitReport(bytes)};
}

// Runs d88info --json on `operand` in /in with a readied instance (a
// promise of ready); returns reportOf its run.  The head of the report
// (report_split.js) is posted, {head}, as soon as it is written, while the
// rest is being made.
async function runReport(readied, operand, post) {
  const run = await readied;
  const head = new ReportHead();
  run.sinks[0].watch = (written) => {
    const made = head.take(written);
    if (made !== null) post({head: made}, [made.buffer]);
  };
  const json = await runTool(
      run, ['d88info', '--json', operand], (FS) => FS.chdir('/in'));
  return reportOf(json);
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

// Whether the JSON report's bytes name a Hu-BASIC file system.
const hubasicMark =
    new TextEncoder().encode('"file_system":{"name":"Hu-BASIC"');
function namesHuBasic(bytes) {
  for (let at = bytes.indexOf(hubasicMark[0]); at >= 0;
       at = bytes.indexOf(hubasicMark[0], at + 1)) {
    if (hubasicMark.every((b, i) => bytes[at + i] === b)) return true;
  }
  return false;
}

// Runs the three tools on one file, in the order the page needs them:
// d88info's JSON report (the map and the status sentence), its text
// report, then d88cut, then d88cut --files where the report names a
// Hu-BASIC file system, each posted as it ends.  `first` is an instance of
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
  const report = await runReport(archive ? fresh() : asked, operand, post);
  // Read before its buffers are handed over.
  const hasHuBasic = namesHuBasic(report.bytes);
  post({json: {...report, archive}}, [
    ...buffersOf(report), report.bytes.buffer, report.skeleton.buffer,
    report.lists.buffer,
  ]);

  post({step: 'report'});
  const info = await runTool(fresh(), ['d88info', operand], inFolder);
  post({info}, buffersOf(info));

  post({step: 'cut'});
  const cut = await runCut(fresh(), name, operand);
  post({cut}, [...buffersOf(cut), ...cut.files.map((f) => f.bytes.buffer)]);

  if (hasHuBasic) post({step: 'files'});
  const hubasic = hasHuBasic ? await runFiles(fresh(), operand) :
                               {status: 0, stdout: [], stderr: [], files: []};
  post({hubasic},
       [...buffersOf(hubasic), ...hubasic.files.map((f) => f.bytes.buffer)]);
  post({done: true});
}

// Runs d88cut on the file in `readied` (a promise of ready) from /out,
// where the file is a link to /in's.  Returns what runTool does, with
// files, [{name, bytes}], for the files it left that are not links, in
// place of collected.
async function runCut(readied, name, operand) {
  const cut = await runTool(
      readied, ['d88cut', operand],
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
  return {...cut, files};
}

// Runs d88cut --files on the file in `readied` (a promise of ready) from
// /in, writing into /files.  Returns what runTool does, with files,
// [{name, bytes}] by their paths under /files, in place of collected.
async function runFiles(readied, operand) {
  const taken = await runTool(
      readied, ['d88cut', '--files', '-C', '/files', operand],
      (FS) => {
        FS.mkdir('/files');
        FS.chdir('/in');
      },
      (FS) => filesUnder(FS, '/files'));
  const files = taken.collected;
  delete taken.collected;
  return {...taken, files};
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
