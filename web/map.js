// SPDX-License-Identifier: MIT
//
// The sector map: for each image of d88info's JSON report, one row for each
// track index from 0 to the last present one, and in it one cell for each
// sector record the report lists, in R order (records with the same R in
// file order).  A cell's fill says what the dump recorded of the sector, as
// the report's status fields give it; the pieces d88cut cuts from a Disk A
// are drawn as bars under the cells they read, as each cut's lists in the
// report name them (pieces, then not_read past a break).  Pointing at a cell,
// or moving the keyboard focus onto it, shows what it is.
//
// The map is SVG: every cell is an element of the page, so it carries its
// data-* hooks, takes the focus and answers the pointer without a hit test
// of our own, and the page's stylesheet colours it.  Only the open image's
// map is drawn (the images are an accordion, one open at a time), so even a
// file of 64 2HD images, some 79,000 records, keeps about 1,200 cells on the
// page; a closed image's map is dropped.
//
// Hooks for scripts and tests, inside #map: each file of the report in
// [data-map-file="F"] (F from 0), each image in [data-map-image="N"] (its
// index in the file, a <details> that is open while its map is drawn); each
// row has data-track and, for an absent track, data-absent; each cell
// (.cell) has data-track, data-r, data-record (its position in the track's
// records, in file order from 0), data-status (two upper-case hex digits),
// data-deleted="1" when marked as deleted data, data-short when its data is
// shorter than N says, data-cut (the file's name) where a cut reads it,
// data-cut-past where the cut's span lies past its break, and data-file
// (the name of the Hu-BASIC file, its text where it is Shift_JIS, or the
// names of all, joined by ", ", where two files claim it) where the
// report's files list the record.
// What pointing at a cell shows is the text of #map-tip.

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

function hex2(value) {
  return value.toString(16).toUpperCase().padStart(2, '0');
}

function svg(name, attributes = {}) {
  const element = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) {
    element.setAttribute(key, String(value));
  }
  return element;
}

// A rectangle of the size of a cell, of class `cls`.
function cellRect(cls, attributes = {}) {
  return svg(
      'rect',
      {width: kCellWidth, height: kCellHeight, class: cls, ...attributes});
}

function html(name, attributes = {}, ...children) {
  const element = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) {
    element.setAttribute(key, String(value));
  }
  element.append(...children);
  return element;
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

function trackName(track) {
  return `track ${track} (C${track >> 1} H${track & 1})`;
}

// ---- the cells of an image ---------------------------------------------

// The rows of an image: for each track index from 0 to the last present
// one, {track, cells, notListed} with the cells in R order, or
// {track, absent: true}.  Each cell is {track, sector, order}, order being
// its position in file order; the cuts add to it below.
function rowsOf(image) {
  const byIndex = new Map(image.tracks.map((t) => [t.index, t]));
  const last = image.tracks.reduce((m, t) => Math.max(m, t.index), -1);
  const rows = [];
  for (let index = 0; index <= last; ++index) {
    const track = byIndex.get(index);
    if (track === undefined) {
      rows.push({track: index, absent: true});
      continue;
    }
    const cells =
        track.sectors.map((sector, order) => ({track: index, sector, order}));
    cells.sort((a, b) => a.sector.r - b.sector.r || a.order - b.order);
    rows.push({track: index, cells, notListed: track.sectors_not_listed});
  }
  return rows;
}

// Each row's cells by their position in file order, by track index.
function cellsByRecord(rows) {
  return new Map(rows.filter((row) => !row.absent)
                     .map((row) => [
                       row.track,
                       new Map(row.cells.map((cell) => [cell.order, cell])),
                     ]));
}

// Marks on the cells the Hu-BASIC files whose sectors they hold, from the
// report's files list (each cluster names the records that hold the file
// and the track of each): cell.files = [name, ...], each the BYTES of the
// report.
// Returns, for each row, the names of the files on it.
function markFiles(image, byRecord) {
  const notes = new Map();
  for (const file of image.files ?? []) {
    const name = file.name;
    for (const cluster of file.clusters) {
      // Each sector's own track: on 2HD a cluster runs over two.
      cluster.records.forEach((record, k) => {
        const track = cluster.tracks?.[k] ?? cluster.track;
        const cell = byRecord.get(track)?.get(record);
        if (cell !== undefined) cell.files = [...(cell.files ?? []), name];
        const names = notes.get(track) ?? [];
        if (!names.includes(name)) notes.set(track, [...names, name]);
      });
    }
  }
  return notes;
}

// Marks on the cells what each cut of a Disk A reads, from the cut's lists
// in the report: cell.cut = {name, index} for a record of its pieces (with
// partOf = got / want for the short one it breaks off at), cell.past = the
// same for a record its span names past where it broke off, or for every
// record of a cut d88cut skips.  Returns, for each row, the notes on the
// cuts that touch it.
function markCuts(image, byRecord) {
  // For each track, the note of each cut on it, by the cut's name.
  const notes = new Map();
  const note = (track, name, text) => {
    if (!notes.has(track)) notes.set(track, new Map());
    const byName = notes.get(track);
    if (!byName.has(name)) byName.set(name, text);
  };
  image.cuts.forEach((cut, index) => {
    const {stop, name} = cut;
    const skipped = cut.outcome === 'skipped';
    const breaks = stop !== null && !skipped;
    // The break first: it is the note of its track.
    if (breaks) {
      note(
          stop.track, name,
          `${name} breaks off at R${stop.r}` +
              (stop.got > 0 ? ` (${stop.got} of ${stop.want} bytes)` :
                              ' (missing)'));
    }
    const label = skipped ? `${name}, skipped` : name;
    cut.pieces.forEach((piece, k) => {
      const cell = byRecord.get(piece.track)?.get(piece.record);
      const short = breaks && k === cut.pieces.length - 1 && stop.got > 0;
      if (cell !== undefined && skipped) {
        cell.past = {name, index, skipped: true};
      } else if (cell !== undefined) {
        cell.cut = {
          name,
          index,
          ...(short ? {partOf: stop.got / stop.want} : {})
        };
      }
      note(piece.track, name, label);
    });
    for (const piece of cut.not_read) {
      const cell = byRecord.get(piece.track)?.get(piece.record);
      if (cell !== undefined) cell.past = {name, index, skipped};
      note(piece.track, name, skipped ? label : `${name}, past the break`);
    }
  });
  return new Map(
      [...notes].map(([track, byName]) => [track, [...byName.values()]]));
}

// What pointing at a cell shows.
function describeCell(cell) {
  const s = cell.sector;
  const nominal = 128 << s.n;
  const bytes = s.data_length < nominal ?
      `${s.data_length} of ${nominal} bytes` :
      s.data_length > nominal ?
      `${s.data_length} bytes (N ${s.n} means ${nominal})` :
      `${s.data_length} bytes`;
  const parts = [
    `${trackName(cell.track)}: C${s.c} H${s.h} R${s.r} N${s.n}`,
    bytes,
    `${s.status_name} (0x${hex2(s.status)})`,
    s.deleted ? 'deleted data' : 'not deleted',
  ];
  if (s.density === 'FM') parts.push('single density (FM)');
  let text = parts.join(', ');
  if (cell.cut !== undefined) {
    text += `; read by ${cell.cut.name}` +
        (cell.cut.partOf !== undefined ? ', which breaks off here' : '');
  } else if (cell.past !== undefined) {
    text += cell.past.skipped ?
        `; ${cell.past.name} would read it, but d88cut skips that file` :
        `; ${cell.past.name} would read it, but broke off before it`;
  }
  if (cell.files !== undefined) {
    const quoted = cell.files.map((name) => nameText(name, '"'));
    text += quoted.length === 1 ?
        `; holds part of the file ${quoted[0]}` :
        `; claimed by the files ${quoted.slice(0, -1).join(', ')} and ` +
            quoted.at(-1);
  }
  return text;
}

// ---- drawing -----------------------------------------------------------

// The map of one image as an SVG element.  `tip` is the element that shows
// what a cell is.
function drawImage(image, tip) {
  const rows = rowsOf(image);
  const byRecord = cellsByRecord(rows);
  const notes = markCuts(image, byRecord);
  const fileNotes = markFiles(image, byRecord);
  const widest =
      rows.reduce((m, row) => Math.max(m, row.cells?.length ?? 0), 1);
  const noteX = kLabelWidth + widest * kPitchX + kNoteGap;
  const height = rows.length * kPitchY + 4;
  const map = svg('svg', {
    class: 'sector-map',
    width: noteX + 300,
    height,
    viewBox: `0 0 ${noteX + 300} ${height}`,
    role: 'group',
    'aria-label': `Sector map of image ${image.index}; the report of ` +
        'd88info below gives the same facts as text',
  });

  const info = new Map();  // cell element -> cell
  for (const row of rows) {
    const y = 2 + row.track * kPitchY;
    const g = svg('g', {class: 'row', 'data-track': row.track});
    const label = svg('text', {
      x: kLabelWidth - 8,
      y: y + kCellHeight - 2,
      class: row.track % 10 === 0 ? 'row-label tens' : 'row-label',
    });
    label.textContent = `${row.track} C${row.track >> 1} H${row.track & 1}`;
    g.append(label);
    const rowNotes = [
      ...(notes.get(row.track) ?? []),
      ...(fileNotes.get(row.track) ?? []).map((name) => nameText(name, '"')),
    ];
    if (row.absent) {
      g.setAttribute('data-absent', '');
      g.append(svg('rect', {
        x: kLabelWidth,
        y,
        width: Math.max(widest, 4) * kPitchX - (kPitchX - kCellWidth),
        height: kCellHeight,
        class: 'absent',
      }));
      rowNotes.unshift('absent');
    } else {
      row.cells.forEach((cell, k) => {
        const next = row.cells[k + 1];
        const element = drawCell(cell, next, kLabelWidth + k * kPitchX, y);
        info.set(element, cell);
        g.append(element);
      });
      if (row.notListed > 0) {
        rowNotes.push(`+${row.notListed} records not listed`);
      }
    }
    if (rowNotes.length > 0) {
      const text =
          svg('text', {x: noteX, y: y + kCellHeight - 2, class: 'row-note'});
      text.textContent = rowNotes.join('; ');
      g.append(text);
    }
    map.append(g);
  }
  const first = map.querySelector('.cell');
  if (first !== null) first.setAttribute('tabindex', '0');
  wireCells(map, info, tip);
  return map;
}

// The letter of a status look ({fill, letter}) in the middle of a cell.
function letterText(look) {
  const text = svg(
      'text',
      {x: kCellWidth / 2, y: kCellHeight - 2.5, class: `letter ${look.fill}`});
  text.textContent = look.letter;
  return text;
}

function drawCell(cell, next, x, y) {
  const s = cell.sector;
  const look = statusLook(s);
  const g = svg('g', {
    class: 'cell',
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
  const nominal = 128 << s.n;
  const short = s.data_length < nominal;
  if (short) {
    g.setAttribute('data-short', '');
    g.append(cellRect('frame'));
  }
  const filled =
      short ? Math.round(kCellWidth * s.data_length / nominal) : kCellWidth;
  if (filled > 0) {
    g.append(
        svg('rect',
            {width: filled, height: kCellHeight, class: `fill ${look.fill}`}));
  }
  if (s.deleted) {
    g.append(cellRect('deleted'));
  }
  if (look.letter !== '') g.append(letterText(look));
  const mark = cell.cut ?? cell.past;
  if (mark !== undefined) {
    const kind = cell.cut !== undefined ? 'read' : 'past';
    g.setAttribute(kind === 'read' ? 'data-cut' : 'data-cut-past', mark.name);
    // A bar runs on into the gap when the next cell is read the same way.
    const nextMark = next?.cut ?? next?.past;
    const joined = nextMark?.name === mark.name &&
        (next.cut !== undefined) === (kind === 'read') &&
        mark.partOf === undefined;
    let width = joined ? kPitchX : kCellWidth;
    if (mark.partOf !== undefined) {
      width = Math.max(1, Math.round(kCellWidth * mark.partOf));
    }
    g.append(svg('rect', {
      y: kBarY,
      width,
      height: kBarHeight,
      class: `bar ${kind} cut-${mark.index % 6}`,
    }));
    if (mark.partOf !== undefined) {
      g.append(svg('rect', {
        x: width,
        y: kBarY - 2,
        width: 2,
        height: kBarHeight + 4,
        class: 'break'
      }));
    }
  }
  return g;
}

// Pointer and keyboard: the tip follows the cell pointed at or focused; the
// arrow keys, Home and End move the focus from cell to cell.
function wireCells(map, info, tip) {
  const cellOf = (target) => target.closest?.('.cell');
  const show = (element) => {
    const cell = info.get(element);
    if (cell === undefined) return;
    tip.textContent = describeCell(cell);
    tip.hidden = false;
    const box = tip.offsetParent?.getBoundingClientRect() ?? {left: 0, top: 0};
    const at = element.getBoundingClientRect();
    tip.style.left = `${Math.round(at.right - box.left + 8)}px`;
    tip.style.top = `${Math.round(at.top - box.top - 6)}px`;
  };
  map.addEventListener('pointerover', (event) => {
    const element = cellOf(event.target);
    if (element) show(element);
  });
  map.addEventListener('pointerleave', () => {
    if (!map.contains(document.activeElement)) tip.hidden = true;
  });
  map.addEventListener('focusin', (event) => {
    const element = cellOf(event.target);
    if (!element) return;
    for (const other of map.querySelectorAll('.cell[tabindex="0"]')) {
      if (other !== element) other.setAttribute('tabindex', '-1');
    }
    element.setAttribute('tabindex', '0');
    element.setAttribute('aria-label', describeCell(info.get(element)));
    show(element);
  });
  map.addEventListener('focusout', (event) => {
    if (!map.contains(event.relatedTarget)) tip.hidden = true;
  });
  map.addEventListener('keydown', (event) => {
    const element = cellOf(event.target);
    if (!element) return;
    const row = element.parentNode;
    const cells = [...row.querySelectorAll('.cell')];
    const k = cells.indexOf(element);
    let target = null;
    if (event.key === 'ArrowLeft') target = cells[k - 1];
    if (event.key === 'ArrowRight') target = cells[k + 1];
    if (event.key === 'Home') target = cells[0];
    if (event.key === 'End') target = cells.at(-1);
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      const step = event.key === 'ArrowUp' ? 'previousElementSibling' :
                                             'nextElementSibling';
      for (let other = row[step]; other !== null; other = other[step]) {
        const there = other.querySelectorAll('.cell');
        if (there.length > 0) {
          target = there[Math.min(k, there.length - 1)];
          break;
        }
      }
    }
    if (target) {
      event.preventDefault();
      target.focus();
    }
  });
}

// ---- the legend and the list of images -----------------------------------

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

// The cut names of the first Disk A in `files`, in cut order.
function cutNames(files) {
  for (const file of files) {
    for (const image of file.images ?? []) {
      if (image.cuts?.length > 0) return image.cuts.map((cut) => cut.name);
    }
  }
  return [];
}

// What the listed sectors of an image hold of note: how many are
// unreadable, deleted or short, and the unreadable statuses among them
// (status -> a sector of that status).
function sectorFacts(image) {
  const facts = {unreadable: 0, deleted: 0, short: 0, statuses: new Map()};
  for (const track of image.tracks ?? []) {
    for (const s of track.sectors) {
      if (s.unreadable) {
        ++facts.unreadable;
        if (!facts.statuses.has(s.status)) facts.statuses.set(s.status, s);
      }
      if (s.deleted) ++facts.deleted;
      if (s.data_length < 128 << s.n) ++facts.short;
    }
  }
  return facts;
}

// The legend of the maps of `files`; `facts` holds each image's
// sectorFacts.
function legend(files, facts) {
  // The unreadable statuses of all the images, in increasing order.
  const unreadable = new Map();
  for (const {statuses} of facts.values()) {
    for (const [status, s] of statuses) unreadable.set(status, s);
  }
  const list = html('ul', {class: 'legend'});
  list.append(
      legendItem(cellSwatch('s-normal'), 'read normally (status 0x00)'),
      ...[...unreadable.values()]
          .sort((a, b) => a.status - b.status)
          .map((s) => {
            const look = statusLook(s);
            return legendItem(
                cellSwatch(look.fill, look.letter),
                `${s.status_name} (0x${hex2(s.status)}): unreadable`);
          }),
      legendItem(
          cellSwatch('s-other', '1'),
          'another status that reads: its first hex digit ' +
              '(1 for 0x10)'),
      legendItem(
          swatch(cellRect('fill s-normal'), cellRect('deleted')),
          'marked as deleted data (hatched)'),
      legendItem(
          swatch(
              cellRect('frame'),
              svg('rect',
                  {width: 6, height: kCellHeight, class: 'fill s-normal'})),
          'data shorter than its size code N says (filled in part)'),
      legendItem(swatch(cellRect('absent')), 'absent track'));
  // A cut is shown as a bar under two cells.
  const cutSwatch = (kind, index) => swatch(
      cellRect('fill s-normal'), cellRect('fill s-normal', {x: kPitchX}),
      svg('rect', {
        y: kBarY,
        width: kPitchX + kCellWidth,
        height: kBarHeight,
        class: `bar ${kind} cut-${index % 6}`
      }));
  const names = cutNames(files);
  names.forEach((name, index) => {
    list.append(legendItem(cutSwatch('read', index), `read by ${name}`));
  });
  if (names.length > 0) {
    list.append(legendItem(
        cutSwatch('past', 0),
        'past where a cut broke off (an outlined bar; a tick marks the ' +
            'break)'));
  }
  return list;
}

// A name of the report's BYTES as the text report shows it: its escaped
// text, `quote` around it, and its text after it where the report gives one
// (a name in Shift_JIS, or an X1 name in JIS X 0201).
function nameText(bytes, quote = '') {
  const shown = `${quote}${bytes.text}${quote}`;
  const text = bytes.jis_x0201 ?? bytes.shift_jis;
  return text === undefined ? shown : `${shown} (${text})`;
}

// The line that names an image in the list, with what is wrong with it.
function summaryText(image, facts, fileIndex, fileCount) {
  const prefix = fileCount > 1 ? `File ${fileIndex + 1}, image` : 'Image';
  if (!image.header_readable) {
    return `${prefix} ${image.index}: header unreadable`;
  }
  const parts =
      [`${prefix} ${image.index}: ${nameText(image.name, '"')}, ` +
       `${image.disk}`];
  if (image.tracks.length === 0) {
    parts.push('no track can be located');
    return parts.join(', ');
  }
  const last = image.tracks.at(-1).index;
  parts.push(`tracks 0-${last}`);
  if (image.files !== null && image.files !== undefined) {
    const n = image.files.length;
    parts.push(`Hu-BASIC, ${n} file${n === 1 ? '' : 's'}`);
  }
  const {unreadable, deleted, short} = facts;
  const absent = last + 1 - image.tracks.length;
  const counted =
      [
        [unreadable, 'unreadable sector'],
        [deleted, 'deleted sector'],
        [short, 'short sector'],
        [absent, 'absent track'],
      ].filter(([n]) => n > 0)
          .map(([n, what]) => `${n} ${what}${n === 1 ? '' : 's'}`);
  return parts.join(', ') +
      (counted.length > 0 ? `: ${counted.join(', ')}` : '');
}

// The patterns the cells refer to: the hatching of deleted data (a dark
// and a light line, seen on every fill) and that of an absent track.
function patterns() {
  const defs = svg('defs');
  const hatch = svg('pattern', {
    id: 'map-hatch',
    width: 4,
    height: 4,
    patternUnits: 'userSpaceOnUse',
    patternTransform: 'rotate(45)',
  });
  hatch.append(
      svg('rect', {x: 0, width: 1.2, height: 4, fill: '#000'}),
      svg('rect', {x: 1.2, width: 1, height: 4, fill: '#fff'}));
  const absent = svg('pattern', {
    id: 'map-absent',
    width: 6,
    height: 6,
    patternUnits: 'userSpaceOnUse',
    patternTransform: 'rotate(-45)',
  });
  absent.append(
      svg('rect', {width: 6, height: 6, fill: '#eee'}),
      svg('rect', {width: 1, height: 6, fill: '#999'}));
  defs.append(hatch, absent);
  const box =
      svg('svg',
          {width: 0, height: 0, 'aria-hidden': 'true', class: 'map-patterns'});
  box.append(defs);
  return box;
}

// ---- the interface for the page ------------------------------------------

// Empties `container` (the page's #map).
export function clearMaps(container) {
  container.replaceChildren();
}

// Fills `container` with the legend and, for each file of `files` (the
// "files" list of d88info's JSON report), the list of its images, each of
// which draws its map when it is opened.  The first Disk A of the first
// file that has images is opened (or else that file's first image), and its
// map drawn, before this returns.  Files that could not be opened, and
// files without images, are left out.  Returns false, with `container`
// left empty, when no file is left.
export function showMaps(container, files) {
  container.replaceChildren();
  const shown = files.filter((f) => f.opened && f.images?.length > 0);
  if (shown.length === 0) return false;
  const tip = html('div', {id: 'map-tip', role: 'tooltip', hidden: ''});
  const facts = new Map();
  for (const file of shown) {
    for (const image of file.images) facts.set(image, sectorFacts(image));
  }
  container.append(patterns(), legend(shown, facts));
  let first = null;
  shown.forEach((file, fileIndex) => {
    const section =
        html('div', {class: 'map-file', 'data-map-file': fileIndex});
    if (shown.length > 1) {
      // An archive's member is named after the archive.
      const title = file.member ?
          `${file.path.text}: ${nameText(file.member)}` :
          file.path.text;
      section.append(html('h3', {}, title));
    }
    for (const image of file.images) {
      const item = html('details', {
        class: 'map-image',
        'data-map-image': image.index,
        name: 'map-image',
      });
      const summary = html(
          'summary', {},
          summaryText(image, facts.get(image), fileIndex, shown.length));
      const body = html('div', {class: 'map-body'});
      item.append(summary, body);
      const drawable = image.header_readable && image.tracks.length > 0;
      if (drawable) {
        const draw = () => {
          if (item.open && body.childElementCount === 0) {
            body.append(drawImage(image, tip));
          } else if (!item.open) {
            body.replaceChildren();
            tip.hidden = true;
          }
        };
        item.addEventListener('toggle', draw);
        if (first === null ||
            (first.image.disk !== 'Disk A' && image.disk === 'Disk A' &&
             first.file === file)) {
          first = {item, image, file, draw};
        }
      }
      section.append(item);
    }
    container.append(section);
  });
  container.append(tip);
  if (first !== null) {
    first.item.open = true;
    first.draw();
  }
  return true;
}
