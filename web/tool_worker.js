// SPDX-License-Identifier: MIT
//
// The Web Worker that runs d88info and d88cut, compiled to WebAssembly, off
// the page's main thread (tool_runner.js is the page's side of it).
//
// Each tool is its own program: a fresh module instance for each run, its
// own main run with callMain, the instance let go of once its output and
// files are taken.  The file is read once, here, and every instance's file
// system holds that one array as the file's contents, not a copy of it.
// Standard output and standard error are devices that keep each write
// whole.  Nothing is sent anywhere: the only requests are for the modules.
//
// Messages.  In: {id, name, file} (a Blob or File) or {id, name, bytes} (a
// Uint8Array, handed over).  Out, for that id, in this order: {step}
// before each run ('json', 'report', 'cut'); {json}, {info} and {cut},
// each {status, stdout, stderr} as the run ends, the cut with {files:
// [{name, bytes}]}, standard output and standard error each a list of
// Uint8Arrays; {done}; or {error} with a message.  At start, {ready}
// once both modules are compiled, or {error}.

import createD88Cut from './d88cut.js';
import createD88Info from './d88info.js';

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

// A fresh instance of `tool`, not run yet, whose environment holds
// `environment` too: {instance, exitStatus()}.
async function newInstance(tool, environment = {}) {
  const compiled = await tool.module;
  let exitStatus = null;
  const instance = await tool.factory({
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

// Runs a tool, `made` (a promise of newInstance), on `bytes`, named
// `name`: the file in place, `prepare(FS)`, main with `args`, then
// `collect(FS)`.  Returns the exit status, standard output and standard
// error (each a list of Uint8Arrays, in order), and what `collect`
// returned.
async function runTool(made, name, bytes, args, prepare, collect = () => null) {
  const {instance, exitStatus} = await made;
  const [stdout, stderr] = captureOutput(instance.FS);
  placeFile(instance.FS, name, bytes);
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

// Runs the three tools on one file, in the order the page needs them:
// d88info's JSON report (the map and the status sentence), its text
// report, then d88cut, each posted as it ends.  `first` is the instance
// of the first run, made while the file was read.
async function examine(id, name, bytes, first) {
  const post = (message, transfer = []) =>
      self.postMessage({id, ...message}, transfer);
  // d88info runs in the file's folder, so that its report names the file
  // as the user knows it; d88cut cuts into a folder of its own.
  const infoArgs = [name.startsWith('-') ? `./${name}` : name];
  const inFolder = (FS) => FS.chdir('/in');

  post({step: 'json'});
  const json =
      await runTool(first, name, bytes, ['--json', ...infoArgs], inFolder);
  post({json}, buffersOf(json));

  // The text report as in a UTF-8 locale: Japanese names get their text
  // after their escaped form.
  post({step: 'report'});
  const info = await runTool(
      newInstance(tools.d88info, {LC_ALL: 'C.UTF-8'}), name, bytes, infoArgs,
      inFolder);
  post({info}, buffersOf(info));

  post({step: 'cut'});
  const cut = await runTool(
      newInstance(tools.d88cut), name, bytes, [`/in/${name}`],
      (FS) => {
        FS.mkdir('/out');
        FS.chdir('/out');
      },
      (FS) => FS.readdir('/out')
                  .filter((entry) => entry !== '.' && entry !== '..')
                  .map((entry) => ({
                         name: entry,
                         bytes: FS.readFile(`/out/${entry}`),
                       })));
  const files = cut.collected;
  delete cut.collected;
  post(
      {cut: {...cut, files}},
      [...buffersOf(cut), ...files.map((f) => f.bytes.buffer)]);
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
                const first = newInstance(tools.d88info);
                const contents =
                    bytes ?? new Uint8Array(await file.arrayBuffer());
                await examine(id, name, contents, first);
              })
              .catch((error) => {
                self.postMessage({id, error: String(error?.message ?? error)});
              });
});

Promise.all([tools.d88cut.module, tools.d88info.module])
    .then(() => self.postMessage({ready: true}))
    .catch(
        (error) => self.postMessage({error: String(error?.message ?? error)}));
