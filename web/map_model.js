// SPDX-License-Identifier: MIT
//
// The model of an image's sector map, taken from d88info's JSON report as
// it is: no fact of the disk is worked out here.  The rows are the tracks
// the report lists, present ones (its "tracks") and absent ones (its
// "absent_tracks"), in index order, each with the cylinder and head the
// report gives it; the cells of a present row are the sectors the report
// lists, in R order (those of the same R in file order).  The cuts and the
// files of the report then mark the cells they name by their track and
// record.

// The rows of `image`: {track, cylinder, head, cells, notListed}, or
// {track, cylinder, head, absent: true}.  Each cell is {track, row, sector,
// order}, order being its position in the track's records (file order).
export function rowsOf(image) {
  const present = image.tracks.map((track) => {
    const row = {
      track: track.index,
      cylinder: track.cylinder,
      head: track.head,
      notListed: track.sectors_not_listed,
    };
    row.cells = track.sectors.map(
        (sector, order) => ({track: track.index, row, sector, order}));
    row.cells.sort((a, b) => a.sector.r - b.sector.r || a.order - b.order);
    return row;
  });
  const absent = (image.absent_tracks ?? []).map((track) => ({
                                                   track: track.index,
                                                   cylinder: track.cylinder,
                                                   head: track.head,
                                                   absent: true,
                                                 }));
  return [...present, ...absent].sort((a, b) => a.track - b.track);
}

// Each present row's cells by their position in file order, by track index.
export function cellsByRecord(rows) {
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
// Returns, for each track, the names of the files on it.
export function markFiles(image, byRecord) {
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

// For each track, the notes of the cuts on it, one for each cut by its
// name, the first one kept: {kind, cut}, kind 'break' (where it breaks
// off), 'read', 'skipped' or 'past' (past its break).
class CutNotes {
  constructor() {
    this.byTrack = new Map();
  }
  add(track, kind, cut) {
    if (!this.byTrack.has(track)) this.byTrack.set(track, new Map());
    const byName = this.byTrack.get(track);
    if (!byName.has(cut.name)) byName.set(cut.name, {kind, cut});
  }
  lists() {
    return new Map([...this.byTrack].map(
        ([track, byName]) => [track, [...byName.values()]]));
  }
}

// Marks what one cut, the `index`th of the image, reads on the cells of
// `byRecord`, and adds its notes to `notes`.
function markCut(cut, index, byRecord, notes) {
  const {stop, name} = cut;
  const skipped = cut.outcome === 'skipped';
  const breaks = stop !== null && !skipped;
  // The break first: it is the note of its track.
  if (breaks) notes.add(stop.track, 'break', cut);
  cut.pieces.forEach((piece, k) => {
    const cell = byRecord.get(piece.track)?.get(piece.record);
    const short = breaks && k === cut.pieces.length - 1 && stop.got > 0;
    if (cell !== undefined && skipped) {
      cell.past = {name, index, skipped: true};
    } else if (cell !== undefined) {
      cell.cut = {name, index, ...(short ? {partOf: stop.got / stop.want} : {})};
    }
    notes.add(piece.track, skipped ? 'skipped' : 'read', cut);
  });
  for (const piece of cut.not_read) {
    const cell = byRecord.get(piece.track)?.get(piece.record);
    if (cell !== undefined) cell.past = {name, index, skipped};
    notes.add(piece.track, skipped ? 'skipped' : 'past', cut);
  }
}

// Marks on the cells what each cut of a Disk A reads, from the cut's lists
// in the report: cell.cut = {name, index} for a record of its pieces (with
// partOf = got / want for the short one it breaks off at), cell.past = the
// same for a record its span names past where it broke off, or for every
// record of a cut d88cut skips.  Returns, for each track, the notes of the
// cuts on it (see CutNotes).
export function markCuts(image, byRecord) {
  const notes = new CutNotes();
  image.cuts.forEach((cut, index) => markCut(cut, index, byRecord, notes));
  return notes.lists();
}

// The cut names of the first Disk A in `files`, in cut order.
export function cutNames(files) {
  for (const file of files) {
    for (const image of file.images ?? []) {
      if (image.cuts?.length > 0) return image.cuts.map((cut) => cut.name);
    }
  }
  return [];
}

// The sectors the report calls unreadable in the listed sectors of
// `image`, one for each status, in increasing order of status.
export function unreadableStatuses(image) {
  const byStatus = new Map();
  for (const track of image.tracks ?? []) {
    for (const s of track.sectors) {
      if (s.unreadable && !byStatus.has(s.status)) byStatus.set(s.status, s);
    }
  }
  return [...byStatus.values()].sort((a, b) => a.status - b.status);
}

// The cuts of the Disk A images of `files` that do not read in full or
// hold unreadable sectors, in report order: {cut, at}, `at` the cut's place
// among all the cuts of all the Disk A images (as the text report lists
// them).
export function cutsOfNote(files) {
  const noted = [];
  let at = 0;
  for (const file of files) {
    for (const image of file.images ?? []) {
      for (const cut of image.cuts ?? []) {
        if (cut.outcome !== 'reads' || cut.d88cut_warns_unreadable) {
          noted.push({cut, at});
        }
        ++at;
      }
    }
  }
  return noted;
}
