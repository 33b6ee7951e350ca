// SPDX-License-Identifier: MIT
//
// The page's side of the tools: one Web Worker for the page's life
// (tool_worker.js), which compiles d88info and d88cut once and runs them on
// each file, so that the page keeps answering while they work.

const worker =
    new Worker(new URL('./tool_worker.js', import.meta.url), {type: 'module'});

let nextId = 0;
const listeners = new Map();  // id -> the handler of that file's messages

let readyState;
// Resolves once both tools are compiled; rejects with what went wrong.
export const toolsReady = new Promise((resolve, reject) => {
  readyState = {resolve, reject};
});

worker.addEventListener('message', (event) => {
  const message = event.data;
  if (message.id === undefined) {
    if (message.ready) readyState.resolve();
    if (message.error) readyState.reject(new Error(message.error));
    return;
  }
  listeners.get(message.id)?.(message);
});
worker.addEventListener('error', (event) => {
  const error = new Error(event.message || 'the tools\' worker failed');
  readyState.reject(error);
  for (const listener of listeners.values()) listener({error: error.message});
});

// The parts of an output stream joined into one array.
function joined(parts) {
  if (parts.length === 1) return parts[0];
  const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

// A run as the page takes it: {status, stdout, stderr} as Uint8Arrays, and
// for the JSON report its bytes' split (bytes, skeleton, lists) in place of
// stdout.
function runResult(key, run) {
  return {
    ...run,
    stdout: key === 'json' ? null : joined(run.stdout),
    stderr: joined(run.stderr),
  };
}

// A promise with its resolve and reject beside it.
function deferred() {
  const parts = {};
  parts.promise = new Promise((resolve, reject) => {
    Object.assign(parts, {resolve, reject});
  });
  return parts;
}

// Runs d88info (its JSON report, then its text report) and d88cut on one
// file named `name`: `source` is a File or Blob, which the worker reads, or
// a Uint8Array, handed over to the worker (it is unusable here after).
// `onStep(step)` hears each run as it starts: 'json', 'report', 'cut',
// 'files'.  Returns {head, json, info, cut, hubasic}: a promise of the head
// of the JSON report (report_split.js) as a Uint8Array, settled while the
// report is being made, or with null once the report is in without one;
// and a promise of each run's {status, stdout, stderr} as Uint8Arrays (the
// JSON report's with its bytes' split, {bytes, skeleton, lists} of
// report_split.js, in place of stdout; the cut's with files, [{name,
// bytes}] in the order d88cut wrote them; hubasic, d88cut --files, with the
// files it wrote by their paths, none where the file holds no Hu-BASIC
// disk), each settled as soon as the run ends.
export function examine(name, source, onStep = () => {}) {
  const id = nextId++;
  const runs = {
    head: deferred(),
    json: deferred(),
    info: deferred(),
    cut: deferred(),
    hubasic: deferred(),
  };
  listeners.set(id, (message) => {
    if (message.step) onStep(message.step);
    if (message.head) runs.head.resolve(message.head);
    if (message.json) runs.head.resolve(null);
    for (const key of ['json', 'info', 'cut', 'hubasic']) {
      if (message[key]) runs[key].resolve(runResult(key, message[key]));
    }
    if (message.error || message.done) listeners.delete(id);
    if (message.error) {
      const error = new Error(message.error);
      for (const run of Object.values(runs)) run.reject(error);
    }
  });
  if (source instanceof Uint8Array) {
    worker.postMessage({id, name, bytes: source}, [source.buffer]);
  } else {
    worker.postMessage({id, name, file: source});
  }
  // A run left unsettled when an earlier one failed is not an unhandled
  // rejection of its own: the caller sees the first.
  for (const run of Object.values(runs)) run.promise.catch(() => {});
  return {
    head: runs.head.promise,
    json: runs.json.promise,
    info: runs.info.promise,
    cut: runs.cut.promise,
    hubasic: runs.hubasic.promise,
  };
}
