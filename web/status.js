// SPDX-License-Identifier: MIT
//
// The status line's sentences: what came of a file or an archive, written
// from d88info's JSON report (its entries and its input_formats), the words
// of its text report (what came of each cut, the limit of images) and
// d88cut's exit status and files, and the progress line while the tools
// work.

import {cutsOfNote} from './map_model.js';

// What the status line adds when d88cut did not end with 0.
export function exitNote(status) {
  return status === 0 ?
      '' :
      ` d88cut ended with exit status ${status}; see its messages.`;
}

// The status line's words for `count` (at least 1) files cut.
export function cutSentence(count) {
  return `${count} ` + (count === 1 ? 'file was' : 'files were') +
      ' cut from Disk A. Download them below.';
}

function plural(count, one, many) {
  return `${count} ${count === 1 ? one : many}`;
}

// "a, b or c".
function either(words) {
  return words.length < 2 ?
      words.join('') :
      `${words.slice(0, -1).join(', ')} or ${words.at(-1)}`;
}

// The formats the tools read, as the report's input_formats names them,
// and what picks each one other than D88: "(A raw 2D image is a file named
// *.2d of exactly 327,680 bytes; an ImageDisk file is named *.imd.)".
function formatsSentence(formats) {
  const rules = formats.filter((f) => f.name_ends_in !== null).map((f) => {
    const named = `*${f.name_ends_in}`;
    return f.size !== null ?
        `${f.called} is a file named ${named} of exactly ` +
            `${f.size.toLocaleString('en')} bytes` :
        `${f.called} is named ${named}`;
  });
  const text = rules.join('; ');
  return rules.length === 0 ? '' :
                              ` (${text[0].toUpperCase()}${text.slice(1)}.)`;
}

// The lines of the text report `text` that start with `start`, without it.
function linesAfter(text, start) {
  return text.split('\n')
      .filter((line) => line.startsWith(start))
      .map((line) => line.slice(start.length));
}

// What the text report `text` says of each cut of `report` that does not
// read in full or holds unreadable sectors: a sentence each, "PROG2: track
// 68 (C34 H0) R10 short, 100 of 256 bytes; d88cut pads this file with zeros
// from here.", after a space; '' for none.
export function cutNotes(report, text) {
  const lines = linesAfter(text, '  cut ');
  const notes = cutsOfNote(report?.files ?? [])
                    .map(({at}) => lines[at])
                    .filter((line) => line !== undefined);
  return notes.map((line) => ` ${line}.`).join('');
}

// "NAME holds N disk images", and what the text report `text` adds to its
// count where the limit is reached: " (no more are listed)".
function holdsText(name, entry, text) {
  const count = entry.image_count;
  const added = entry.image_limit_reached ?
      linesAfter(text, `images: ${count} `)[0] ?? '' :
      '';
  return `${name} holds ${plural(count, 'disk image', 'disk images')}` +
      (added === '' ? '' : ` ${added}`);
}

// The sentence that says what came of the file `name`: `report` is
// d88info's JSON report on it, `text` its text report, `cutStatus`
// d88cut's exit status and `fileCount` the files it cut.
export function describeFile(name, report, text, cutStatus, fileCount) {
  const entry = report?.files?.[0];
  if (!entry?.opened) return `${name} could not be read.`;
  const exit = exitNote(cutStatus);
  if (entry.image_count === 0) {
    const formats = report.input_formats;
    return `${name} is not ${either(formats.map((f) => f.called))}, so ` +
        'nothing was cut.' + formatsSentence(formats) + exit;
  }
  const holds = holdsText(name, entry, text);
  const notes = cutNotes(report, text);
  if (fileCount === 0) {
    if (!entry.images.some((image) => image.disk === 'Disk A')) {
      return `${holds}, but no Disk A, so nothing was cut.` + exit;
    }
    return `${holds} with a Disk A, but none of its files could be read, ` +
        'so nothing was cut.' + notes + exit;
  }
  return `${holds}; ${cutSentence(fileCount)}` + notes + exit;
}

// The sentence for the archive `name`: `report` is d88info's JSON report on
// it (an entry for each member, and one for a problem of the archive as a
// whole), `text` its text report, `cutStatus` d88cut's exit status and
// `fileCount` the files it cut.
export function describeArchive(name, report, text, cutStatus, fileCount) {
  const members = (report?.files ?? []).filter((entry) => entry.member);
  const passed = members.filter((entry) => entry.passed_over).length;
  const images = members.length - passed;
  return `${name} is an archive of ` +
      `${plural(members.length, 'member', 'members')}: ` +
      `${plural(images, 'disk image', 'disk images')}` +
      (passed > 0 ? `, ${passed} passed over` : '') + '; ' +
      (fileCount === 0 ? 'nothing was cut.' : cutSentence(fileCount)) +
      cutNotes(report, text) + exitNote(cutStatus);
}

// Files at least this large get a progress line naming each step.
export const progressSize = 4 * 1024 * 1024;

const stepWords = {
  json: 'd88info\'s JSON report',
  report: 'd88info\'s text report',
  cut: 'cutting with d88cut',
  files: 'taking the Hu-BASIC files with d88cut --files',
};

// The progress line for `step` ('json', 'report', 'cut', 'files') on the
// file `name` of `size` bytes.
export function progressText(name, size, step) {
  const megabytes = (size / 1e6).toFixed(size < 1e7 ? 1 : 0);
  return `Working on ${name} (${megabytes} MB): ${stepWords[step]}…`;
}
