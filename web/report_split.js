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

// ---- the report's head ------------------------------------------------------
//
// d88info writes its JSON report as it surveys the file, image by image, so
// that the first image's part is out long before the report ends: on the
// 64 x 2HD file of the benchmark, after a sixty-fourth of its run.  The
// page draws that image's map from it while the rest is being made.  The
// head is the report as written up to the end of the first image of its
// "files" that has one, closed there as a document of its own: its first
// file's "images" holds that image alone, and the members that follow it
// are left out.  The image starts at the text '"images":[{', which no
// string holds (its quotes would be escaped), and ends at the brace that
// closes it, counted outside strings.

const kImages = new TextEncoder().encode('"images":[{');
const kClosing = new TextEncoder().encode(']}]}');
const kQuote = 0x22;
const kBackslash = 0x5C;
const kBrace = 0x7B;  // {
const kBraceEnd = 0x7D;  // }
// Past this many bytes with no image ended, the head is given up on: a
// report with no image is small, and one image's part is well under it.
const kHeadLimit = 16 << 20;

// Where `pattern` is in `bytes` from `from` on, or -1.
function find(bytes, pattern, from) {
  for (let at = bytes.indexOf(pattern[0], from); at >= 0;
    at = bytes.indexOf(pattern[0], at + 1)) {
    if (pattern.every((b, k) => bytes[at + k] === b)) return at;
  }
  return -1;
}

// The head of the report, from its bytes as they are written.
export class ReportHead {
  constructor() {
    this.bytes = new Uint8Array(1 << 20);
    this.length = 0;
    this.at = 0;  // where the scan goes on
    this.depth = -1;  // inside the first image, or -1 before it
    this.inString = false;
    this.over = false;  // made or given up on
  }

  // Takes the next bytes written (copied); returns the head, as a
  // Uint8Array of its own, on the call that completes it, and null on every
  // other.
  take(written) {
    if (this.over) return null;
    if (this.length + written.length > kHeadLimit) {
      this.over = true;
      this.bytes = null;
      return null;
    }
    this.keep(written);
    if (this.depth < 0) this.seek();
    const end = this.depth < 0 ? -1 : this.scan();
    if (end < 0) return null;
    this.over = true;
    const head = new Uint8Array(end + kClosing.length);
    head.set(this.bytes.subarray(0, end));
    head.set(kClosing, end);
    this.bytes = null;
    return head;
  }

  keep(written) {
    if (this.length + written.length > this.bytes.length) {
      const grown = new Uint8Array(
          Math.max(2 * this.bytes.length, this.length + written.length));
      grown.set(this.bytes.subarray(0, this.length));
      this.bytes = grown;
    }
    this.bytes.set(written, this.length);
    this.length += written.length;
  }

  // Finds the first image's opening brace in what is kept.
  seek() {
    const bytes = this.bytes.subarray(0, this.length);
    const at = find(bytes, kImages, Math.max(0, this.at - kImages.length));
    if (at < 0) {
      this.at = this.length;
      return;
    }
    this.at = at + kImages.length - 1;
    this.depth = 0;
  }

  // Counts braces outside strings from where the last scan stopped; returns
  // the end of the first image (past its closing brace), or -1 before it.
  scan() {
    const bytes = this.bytes;
    for (; this.at < this.length; ++this.at) {
      const b = bytes[this.at];
      if (this.inString) {
        if (b === kBackslash) ++this.at;
        else if (b === kQuote) this.inString = false;
      } else if (b === kQuote) {
        this.inString = true;
      } else if (b === kBrace) {
        ++this.depth;
      } else if (b === kBraceEnd && --this.depth === 0) {
        return this.at + 1;
      }
    }
    return -1;
  }
}
