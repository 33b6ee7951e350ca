// SPDX-License-Identifier: MIT
//
// The words of the sector map: what a cell, a row and an image's line in
// the list say, each written from the facts of d88info's JSON report as the
// model (map_model.js) holds them, in the words of the text report where it
// has them.

export function hex2(value) {
  return value.toString(16).toUpperCase().padStart(2, '0');
}

// A name of the report's BYTES as the text report shows it: its escaped
// text, `quote` around it, and its text after it where the report gives one
// (a name in Shift_JIS, or an X1 name in JIS X 0201).
export function nameText(bytes, quote = '') {
  const shown = `${quote}${bytes.text}${quote}`;
  const text = bytes.jis_x0201 ?? bytes.shift_jis;
  return text === undefined ? shown : `${shown} (${text})`;
}

// A row's track as the text report names it, e.g. "track 3 (C1 H1)".
export function trackName(row) {
  return `track ${row.track} (C${row.cylinder} H${row.head})`;
}

// The label in front of a row: "3 C1 H1".
export function rowLabelText(row) {
  return `${row.track} C${row.cylinder} H${row.head}`;
}

// A sector's data length against its nominal length, as the report gives
// both and says whether it is short or long.
function bytesText(s) {
  if (s.short) {
    return s.nominal_length === null ?
        `${s.data_length} bytes, fewer than N ${s.n} says` :
        `${s.data_length} of ${s.nominal_length} bytes`;
  }
  if (s.long) {
    return `${s.data_length} bytes (N ${s.n} means ${s.nominal_length})`;
  }
  return `${s.data_length} bytes`;
}

// What a cell adds of the cut that reads it, or would.
function cutText(cell) {
  if (cell.cut !== undefined) {
    return `; read by ${cell.cut.name}` +
        (cell.cut.partOf !== undefined ? ', which breaks off here' : '');
  }
  if (cell.past !== undefined) {
    return cell.past.skipped ?
        `; ${cell.past.name} would read it, but d88cut skips that file` :
        `; ${cell.past.name} would read it, but broke off before it`;
  }
  return '';
}

// What a cell adds of the Hu-BASIC files that claim it.
function filesText(cell) {
  if (cell.files === undefined) return '';
  const quoted = cell.files.map((name) => nameText(name, '"'));
  return quoted.length === 1 ?
      `; holds part of the file ${quoted[0]}` :
      `; claimed by the files ${quoted.slice(0, -1).join(', ')} and ` +
          quoted.at(-1);
}

// What pointing at a cell shows.
export function describeCell(cell) {
  const s = cell.sector;
  const parts = [
    `${trackName(cell.row)}: C${s.c} H${s.h} R${s.r} N${s.n}`,
    bytesText(s),
    `${s.status_name} (0x${hex2(s.status)})`,
    s.deleted ? 'deleted data' : 'not deleted',
  ];
  if (s.density === 'FM') parts.push('single density (FM)');
  return parts.join(', ') + cutText(cell) + filesText(cell);
}

// The note of a cut on a row (see map_model.js's CutNotes).
export function cutNoteText({kind, cut}) {
  const {name, stop} = cut;
  switch (kind) {
    case 'break':
      return `${name} breaks off at R${stop.r}` +
          (stop.got > 0 ? ` (${stop.got} of ${stop.want} bytes)` :
                          ' (missing)');
    case 'skipped':
      return `${name}, skipped`;
    case 'past':
      return `${name}, past the break`;
    default:
      return name;
  }
}

// What a row says of the records the report does not list.
export function notListedText(count) {
  return `+${count} records not listed`;
}

function counted(n, what) {
  return `${n} ${what}${n === 1 ? '' : 's'}`;
}

// The counts of an image's line, from the report's counts.
function countsText(counts) {
  const list = [
    [counts.unreadable, 'unreadable sector'],
    [counts.deleted, 'deleted sector'],
    [counts.short, 'short sector'],
    [counts.long, 'long sector'],
    [counts.absent, 'absent track'],
    [counts.not_listed, 'sector not listed'],
  ].filter(([n]) => n > 0).map(([n, what]) => counted(n, what));
  return list.length > 0 ? `: ${list.join(', ')}` : '';
}

// The line that names an image in the list, with what is wrong with it.
export function summaryText(image, fileIndex, fileCount) {
  const prefix = fileCount > 1 ? `File ${fileIndex + 1}, image` : 'Image';
  if (!image.header_readable) {
    return `${prefix} ${image.index}: header unreadable`;
  }
  const parts =
      [`${prefix} ${image.index}: ${nameText(image.name, '"')}, ${image.disk}`];
  if (image.tracks.length === 0) {
    parts.push('no track can be located');
    return parts.join(', ');
  }
  parts.push(`tracks ${image.tracks[0].index}-${image.tracks.at(-1).index}`);
  if (image.files !== null && image.files !== undefined) {
    parts.push(`Hu-BASIC, ${counted(image.files.length, 'file')}`);
  }
  return parts.join(', ') + countsText(image.counts);
}

// The words of the legend, in its order.
export const legendWords = {
  normal: 'read normally (status 0x00)',
  unreadable: (s) => `${s.status_name} (0x${hex2(s.status)}): unreadable`,
  other: 'another status that reads: its first hex digit (1 for 0x10)',
  deleted: 'marked as deleted data (hatched)',
  short: 'data shorter than its size code N says (filled in part)',
  long: 'data longer than its size code N says (a bar on the right)',
  absent: 'absent track, between present tracks of its side',
  cut: (name) => `read by ${name}`,
  past: 'past where a cut broke off (an outlined bar; a tick marks the break)',
};

// A path or a member's name of the report's BYTES as the page shows it:
// its text where the report gives one (valid UTF-8), else as the text
// report shows a name.
export function pathText(bytes) {
  return bytes.utf8 ?? nameText(bytes);
}

// The name of a file's part of the list, where there are several: an
// archive's member is named after the archive.
export function fileTitle(file) {
  return file.member ? `${pathText(file.path)}: ${pathText(file.member)}` :
                       pathText(file.path);
}

// What the map of image `index` is called.
export function mapLabel(index) {
  return `Sector map of image ${index}; the report of d88info below gives ` +
      'the same facts as text';
}
