// SPDX-License-Identifier: MIT
//
// The SVG drawing of the sector map: an image's rows and cells from the
// model (map_model.js) with the words of map_words.js, the legend and the
// patterns the cells refer to.  Every cell is an element of the page, so it
// carries its data-* hooks and classes, takes the focus and answers the
// pointer (map_events.js) without a hit test of our own, and the page's
// stylesheet colours it.
//
// Hooks: each row (.row) has data-track and, for an absent track,
// data-absent, and its label (.row-label, in .map-labels) data-track too;
// each cell (.cell) has data-track, data-r, data-record (its
// position in the track's records, in file order from 0), data-status (two
// upper-case hex digits), data-deleted="1" when marked as deleted data,
// data-short or data-long where the report says its data is short or long,
// data-cut (the file's name) where a cut reads it, data-cut-past where the
// cut's span lies past its break, and data-file (the name of the Hu-BASIC
// file, its text where it is Shift_JIS, or the names of all, joined by ",
// ", where two files claim it).  A cell's classes say the same: unreadable,
// deleted, short, long.

import {cellsByRecord, markCuts, markFiles, rowsOf} from './map_model.js';
import {cutNoteText, hex2, legendWords, mapLabel, nameText, notListedText, rowLabelText} from './map_words.js';

const kSvg = 'http://www.w3.org/2000/svg';

// Geometry, in pixels: a cell, the bar of a cut under it, and the pitch of
// both; the row labels stand in a column of their own on the left, what a
// row holds of note on the right.
const kCellWidth = 14;
const kCellHeight = 12;
const kPitchX = 16;
const kBarY = 13;
const kBarHeight = 3;
const kPitchY = 18;
const kLabelWidth = 84;
const kNoteGap = 10;

export function svg(name, attributes = {}) {
  const element = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) {
    element.setAttribute(key, String(value));
  }
  return element;
}

export function html(name, attributes = {}, ...children) {
  const element = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) {
    element.setAttribute(key, String(value));
  }
  element.append(...children);
  return element;
}

// A rectangle of the size of a cell, of class `cls`.
function cellRect(cls, attributes = {}) {
  return svg(
      'rect',
      {width: kCellWidth, height: kCellHeight, class: cls, ...attributes});
}

// The fill class of a sector's status, as the report gives it (status,
// unreadable), and the letter drawn on the cell ('' for none): a status
// that the report calls unreadable has a colour of its own, 0x00 the plain
// fill, any other status the pale one; the letter is the status's first
// hexadecimal digit.
function statusLook({status, unreadable}) {
  if (status === 0) return {fill: 's-normal', letter: ''};
  if (unreadable) {
    return {fill: `s-${hex2(status).toLowerCase()}`, letter: hex2(status)[0]};
  }
  return {fill: 's-other', letter: hex2(status)[0]};
}

// The map of one image as an SVG element, and, for each cell element, its
// cell of the model.  The rows' labels are drawn last, in a group of their
// own (.map-labels) over a background, which map_events.js's
// keepLabelsInView moves.
export function drawImage(image) {
  const rows = rowsOf(image);
  const byRecord = cellsByRecord(rows);
  const cutNotes = markCuts(image, byRecord);
  const fileNotes = markFiles(image, byRecord);
  const widest =
      rows.reduce((m, row) => Math.max(m, row.cells?.length ?? 0), 1);
  const noteX = kLabelWidth + widest * kPitchX + kNoteGap;
  const height = rows.length * kPitchY + 4;
  const map = mapElement(image, noteX, height);
  const labels = svg('g', {class: 'map-labels', 'aria-hidden': 'true'});
  labels.append(svg('rect', {width: kLabelWidth - 2, height, class: 'labels-back'}));
  const info = new Map();  // cell element -> cell
  rows.forEach((row, k) => {
    const notes = [
      ...(cutNotes.get(row.track) ?? []).map(cutNoteText),
      ...(fileNotes.get(row.track) ?? []).map((name) => nameText(name, '"')),
    ];
    const y = 2 + k * kPitchY;
    labels.append(rowLabel(row, y));
    map.append(drawRow(row, y, {widest, noteX, notes}, info));
  });
  map.append(labels);
  const first = map.querySelector('.cell');
  if (first !== null) first.setAttribute('tabindex', '0');
  return {map, info};
}

// The empty map of an image, its cells `width` pixels wide (the notes go
// on past them), `height` pixels high.
function mapElement(image, width, height) {
  return svg('svg', {
    class: 'sector-map',
    width: width + 300,
    height,
    viewBox: `0 0 ${width + 300} ${height}`,
    role: 'group',
    'aria-label': mapLabel(image.index),
  });
}

// One row of a map at `y`: its cells (each put in `info`, its element ->
// the cell) or the bar of an absent track, then `notes`, with what the row
// adds of its own.  `widest` is the most cells of a row, `noteX` where the
// notes start.
function drawRow(row, y, {widest, noteX, notes}, info) {
  const g = svg('g', {class: 'row', 'data-track': row.track});
  if (row.absent) {
    g.setAttribute('data-absent', '');
    g.append(absentBar(widest, y));
    notes.unshift('absent');
  } else {
    row.cells.forEach((cell, k) => {
      const next = row.cells[k + 1];
      const element = drawCell(cell, next, kLabelWidth + k * kPitchX, y);
      info.set(element, cell);
      g.append(element);
    });
    if (row.notListed > 0) notes.push(notListedText(row.notListed));
  }
  if (notes.length > 0) {
    const text =
        svg('text', {x: noteX, y: y + kCellHeight - 2, class: 'row-note'});
    text.textContent = notes.join('; ');
    g.append(text);
  }
  return g;
}

// The label of a row at `y`: its track index, C and H.
function rowLabel(row, y) {
  const label = svg('text', {
    x: kLabelWidth - 8,
    y: y + kCellHeight - 2,
    class: row.track % 10 === 0 ? 'row-label tens' : 'row-label',
    'data-track': row.track,
  });
  label.textContent = rowLabelText(row);
  return label;
}

// What an absent track's row at `y` shows: a bar as wide as `widest` cells,
// and at least four.
function absentBar(widest, y) {
  return svg('rect', {
    x: kLabelWidth,
    y,
    width: Math.max(widest, 4) * kPitchX - (kPitchX - kCellWidth),
    height: kCellHeight,
    class: 'absent',
  });
}

// The letter of a status look ({fill, letter}) in the middle of a cell.
function letterText(look) {
  const text = svg(
      'text',
      {x: kCellWidth / 2, y: kCellHeight - 2.5, class: `letter ${look.fill}`});
  text.textContent = look.letter;
  return text;
}

// The cell of a sector record at (x, y): what the sector holds, and the bar
// of the cut that reads it, if any.  `next` is the row's next cell.
function drawCell(cell, next, x, y) {
  const g = cellGroup(cell, x, y);
  g.append(...sectorPicture(cell.sector));
  const mark = cell.cut ?? cell.past;
  if (mark !== undefined) {
    const kind = cell.cut !== undefined ? 'read' : 'past';
    g.setAttribute(kind === 'read' ? 'data-cut' : 'data-cut-past', mark.name);
    g.append(...cutBar(mark, kind, next));
  }
  return g;
}

// The classes of a cell of sector `s`, as the report's fields say.
function cellClass(s) {
  return ['cell', s.unreadable ? 'unreadable' : '', s.deleted ? 'deleted' : '',
          s.short ? 'short' : '', s.long ? 'long' : '']
      .filter((c) => c !== '')
      .join(' ');
}

// The empty element of a cell at (x, y), with its data-* hooks.
function cellGroup(cell, x, y) {
  const s = cell.sector;
  const g = svg('g', {
    class: cellClass(s),
    transform: `translate(${x} ${y})`,
    tabindex: -1,
    'data-track': cell.track,
    'data-r': s.r,
    'data-record': cell.order,
    'data-status': hex2(s.status),
  });
  if (s.deleted) g.setAttribute('data-deleted', '1');
  if (cell.files !== undefined) {
    g.setAttribute(
        'data-file',
        cell.files.map((name) => name.jis_x0201 ?? name.shift_jis ?? name.text)
            .join(', '));
  }
  if (s.short) g.setAttribute('data-short', '');
  if (s.long) g.setAttribute('data-long', '');
  return g;
}

// What a cell shows of its sector `s`: the fill of its status, in part
// within a frame where the data is short (a quarter where the report gives
// no nominal length), a bar on the right where it is long, the hatching of
// deleted data, and the status's letter.
function sectorPicture(s) {
  const look = statusLook(s);
  const parts = s.short ? [cellRect('frame')] : [];
  const part = s.nominal_length === null ? 0.25 :
                                           s.data_length / s.nominal_length;
  const filled = s.short ? Math.round(kCellWidth * part) : kCellWidth;
  if (filled > 0) {
    parts.push(
        svg('rect',
            {width: filled, height: kCellHeight, class: `fill ${look.fill}`}));
  }
  if (s.long) parts.push(longMark());
  if (s.deleted) parts.push(cellRect('hatch'));
  if (look.letter !== '') parts.push(letterText(look));
  return parts;
}

// The mark of data longer than its N says: a bar down the cell's right.
function longMark() {
  return svg('rect', {
    x: kCellWidth - 3,
    width: 3,
    height: kCellHeight,
    class: 'long-mark',
  });
}

// The bar under a cell that a cut reads, `mark` (the cell's cut or past) of
// `kind` 'read' or 'past', and the tick of the break where the cut breaks
// off in it.  A bar runs on into the gap when `next`, the row's next cell,
// is read the same way.
function cutBar(mark, kind, next) {
  const nextMark = next?.cut ?? next?.past;
  const joined = nextMark?.name === mark.name &&
      (next.cut !== undefined) === (kind === 'read') &&
      mark.partOf === undefined;
  let width = joined ? kPitchX : kCellWidth;
  if (mark.partOf !== undefined) {
    width = Math.max(1, Math.round(kCellWidth * mark.partOf));
  }
  const bar = svg('rect', {
    y: kBarY,
    width,
    height: kBarHeight,
    class: `bar ${kind} cut-${mark.index % 6}`,
  });
  if (mark.partOf === undefined) return [bar];
  return [
    bar,
    svg('rect', {
      x: width,
      y: kBarY - 2,
      width: 2,
      height: kBarHeight + 4,
      class: 'break'
    }),
  ];
}

// ---- the legend and the patterns ------------------------------------------

function swatch(...parts) {
  const cells = parts.filter((p) => p.getAttribute('x') === String(kPitchX));
  const box = svg('svg', {
    width: (cells.length > 0 ? kPitchX : 0) + kCellWidth + 2,
    height: kBarY + kBarHeight + 1,
    class: 'swatch',
    'aria-hidden': 'true',
  });
  const g = svg('g', {transform: 'translate(1 0)'});
  g.append(...parts);
  box.append(g);
  return box;
}

function cellSwatch(fill, letter = '', extra = []) {
  const parts = [cellRect(`fill ${fill}`)];
  if (letter !== '') parts.push(letterText({fill, letter}));
  return swatch(...parts, ...extra);
}

function legendItem(picture, text) {
  return html('li', {}, picture, ' ', text);
}

// A cut's bar of `kind` ('read' or 'past') in the colour of the cut
// `index`, under two cells.
function cutSwatch(kind, index) {
  return swatch(
      cellRect('fill s-normal'), cellRect('fill s-normal', {x: kPitchX}),
      svg('rect', {
        y: kBarY,
        width: kPitchX + kCellWidth,
        height: kBarHeight,
        class: `bar ${kind} cut-${index % 6}`
      }));
}

// The legend: `unreadable` holds a sector of each unreadable status on the
// maps, `cuts` the names of the cuts of the first Disk A.
export function legend(unreadable, cuts) {
  const w = legendWords;
  const list = html('ul', {class: 'legend'});
  list.append(
      legendItem(cellSwatch('s-normal'), w.normal),
      ...unreadable.map((s) => {
        const look = statusLook(s);
        return legendItem(cellSwatch(look.fill, look.letter), w.unreadable(s));
      }),
      legendItem(cellSwatch('s-other', '1'), w.other),
      legendItem(swatch(cellRect('fill s-normal'), cellRect('hatch')),
                 w.deleted),
      legendItem(swatch(cellRect('frame'), svg('rect', {
                          width: 6, height: kCellHeight, class: 'fill s-normal',
                        })),
                 w.short),
      legendItem(cellSwatch('s-normal', '', [longMark()]), w.long),
      legendItem(swatch(cellRect('absent')), w.absent),
      ...cuts.map((name, index) =>
        legendItem(cutSwatch('read', index), w.cut(name))),
      ...(cuts.length > 0 ? [legendItem(cutSwatch('past', 0), w.past)] : []));
  return list;
}

// The patterns the cells refer to: the hatching of deleted data (a dark
// and a light line, seen on every fill) and that of an absent track.
export function patterns() {
  const hatch = svg('pattern', {
    id: 'map-hatch', width: 4, height: 4, patternUnits: 'userSpaceOnUse',
    patternTransform: 'rotate(45)',
  });
  hatch.append(
      svg('rect', {x: 0, width: 1.2, height: 4, fill: '#000'}),
      svg('rect', {x: 1.2, width: 1, height: 4, fill: '#fff'}));
  const absent = svg('pattern', {
    id: 'map-absent', width: 6, height: 6, patternUnits: 'userSpaceOnUse',
    patternTransform: 'rotate(-45)',
  });
  absent.append(
      svg('rect', {width: 6, height: 6, fill: '#eee'}),
      svg('rect', {width: 1, height: 6, fill: '#999'}));
  const defs = svg('defs');
  defs.append(hatch, absent);
  const box = svg(
      'svg', {width: 0, height: 0, 'aria-hidden': 'true', class: 'map-patterns'});
  box.append(defs);
  return box;
}
