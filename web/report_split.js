// SPDX-License-Identifier: MIT
//
// d88info's JSON report in two parts, so that the page's main thread
// decodes and parses no more of it than it shows: the document without the
// sector lists of its tracks, and those lists, each decoded and parsed only
// when its image's map is drawn.  On the 64 x 2HD file of the benchmark
// the lists are 15 of the report's 17.5 MB.  The split works on the bytes,
// in the tools' worker, and both parts are handed over to the page, not
// copied.
//
// The split goes by the report's layout (man/d88info.1): a track's "sectors"
// is its only member of that name whose value is an array, and the array
// holds objects of numbers, booleans and the names of values, none of which
// holds a bracket; a name or a key cannot hold the text '"sectors":['
// either, since a quote inside a string is escaped.

const kKey = new TextEncoder().encode('"sectors":');
const kOpen = 0x5B;  // [
const kClose = 0x5D;  // ]
const kNull = new TextEncoder().encode('null');

// Whether the '[' at `at` of `bytes` follows the key "sectors".
function afterKey(bytes, at) {
  if (at < kKey.length) return false;
  for (let k = 0; k < kKey.length; ++k) {
    if (bytes[at - kKey.length + k] !== kKey[k]) return false;
  }
  return true;
}

// The document `bytes` with the byte ranges `lists` (start, end, ...)
// each replaced by null.
function withoutLists(bytes, lists) {
  const skeleton = new Uint8Array(
      bytes.length - lists.reduce((n, at, k) => n + (k % 2 ? at : -at), 0) +
      kNull.length * lists.length / 2);
  let from = 0;
  let to = 0;
  for (let k = 0; k < lists.length; k += 2) {
    skeleton.set(bytes.subarray(from, lists[k]), to);
    to += lists[k] - from;
    skeleton.set(kNull, to);
    to += kNull.length;
    from = lists[k + 1];
  }
  skeleton.set(bytes.subarray(from), to);
  return skeleton;
}

// Splits the report's bytes: {skeleton, lists}, where `skeleton` is the
// document (UTF-8) with "sectors": null in each track, and `lists` the
// byte ranges of the sector lists in `bytes`, start and end of each, in
// the order of the tracks in the document.
export function splitReport(bytes) {
  const lists = [];
  for (let at = bytes.indexOf(kOpen); at >= 0;
    at = bytes.indexOf(kOpen, at + 1)) {
    if (!afterKey(bytes, at)) continue;
    const end = bytes.indexOf(kClose, at) + 1;
    if (end === 0) break;  // not the report's layout: left as it is
    lists.push(at, end);
    at = end - 1;
  }
  return {skeleton: withoutLists(bytes, lists), lists: new Uint32Array(lists)};
}

// Gives each track of `report` (the parsed skeleton) its list from the
// report's `bytes`, at the ranges `lists` in the same order, for
// loadSectors.
export function attachSectorLists(report, bytes, lists) {
  let k = 0;
  for (const file of report.files ?? []) {
    for (const image of file.images ?? []) {
      for (const track of image.tracks ?? []) {
        if (track.sectors !== null || k >= lists.length) continue;
        track.sectorBytes = bytes.subarray(lists[k], lists[k + 1]);
        k += 2;
      }
    }
  }
}

const utf8 = new TextDecoder();

// Parses the sector lists of the tracks of `image` that are not parsed
// yet: track.sectors as the report gives it.
export function loadSectors(image) {
  for (const track of image.tracks ?? []) {
    if (track.sectors === null && track.sectorBytes !== undefined) {
      track.sectors = JSON.parse(utf8.decode(track.sectorBytes));
      delete track.sectorBytes;
    }
  }
}
