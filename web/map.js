// SPDX-License-Identifier: MIT
//
// The sector maps of the page: for each image of d88info's JSON report, an
// entry in a list, and the map of the open one.  A map has one row for
// each track the report lists, present or absent, and in it one cell for
// each sector record the report lists, in R order; a cell's fill says what
// the dump recorded of the sector, as the report's fields give it; the
// pieces d88cut cuts from a Disk A are drawn as bars under the cells they
// read, as each cut's lists in the report name them.  Pointing at a cell,
// or moving the keyboard focus onto it, shows what it is.
//
// The work is split by job: the model taken from the report
// (map_model.js), the words (map_words.js), the SVG drawing (map_draw.js)
// and the events (map_events.js).  Only the open image's map is drawn (the
// images are an accordion, one open at a time), so even a file of 64 2HD
// images, some 79,000 records, keeps about 1,200 cells on the page; a
// closed image's map is dropped.
//
// Hooks for scripts and tests, inside #map: each file of the report in
// [data-map-file="F"] (F from 0), each image in [data-map-image="N"] (its
// index in the file, a <details> that is open while its map is drawn); the
// rows and cells as map_draw.js gives them.  What pointing at a cell shows
// is the text of #map-tip.

import {drawImage, html, legend, patterns} from './map_draw.js';
import {keepLabelsInView, wireCells} from './map_events.js';
import {cutNames, unreadableStatuses} from './map_model.js';
import {fileTitle, summaryText} from './map_words.js';
import {loadSectors} from './report_split.js';

// Empties `container` (the page's #map).
export function clearMaps(container) {
  container.replaceChildren();
}

// The part of the list for the file `fileIndex` of `fileCount`, headed by
// its name where there are several.
function fileSection(file, fileIndex, fileCount) {
  const section = html('div', {class: 'map-file', 'data-map-file': fileIndex});
  if (fileCount > 1) section.append(html('h3', {}, fileTitle(file)));
  return section;
}

// An image's entry in the list, `item`: a <details> headed by `summary`,
// which draws the image's map while it is open, and `draw`, which draws or
// drops it as the item is open or not (undefined for an image without a
// map: its header unreadable, or no track located).  The sector lists of
// the image are parsed when it is first drawn, and `onDraw(image)` called
// then.
function imageItem(image, summary, {tip, onDraw}) {
  const item = html('details', {
    class: 'map-image',
    'data-map-image': image.index,
    name: 'map-image',
  });
  const body = html('div', {class: 'map-body'});
  item.append(html('summary', {}, summary), body);
  if (!image.header_readable || image.tracks.length === 0) return {item};
  const draw = () => {
    if (item.open && body.childElementCount === 0) {
      loadSectors(image);
      onDraw(image);
      const {map, info} = drawImage(image);
      wireCells(map, info, tip);
      body.append(map);
    } else if (!item.open) {
      body.replaceChildren();
      tip.hidden = true;
    }
  };
  item.addEventListener('toggle', draw);
  keepLabelsInView(body);
  return {item, draw};
}

// Whether `image` of `file` is opened first in place of `first` (null, or
// the one chosen so far): the first with a map, or the first Disk A of the
// file of that one.
function opensFirst(first, image, file) {
  return first === null ||
      (first.image.disk !== 'Disk A' && image.disk === 'Disk A' &&
       first.file === file);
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
  // The legend of the open map: its unreadable statuses, and the cuts.
  const legendBox = html('div', {class: 'map-legend'});
  const cuts = cutNames(shown);
  const onDraw = (image) => legendBox.replaceChildren(
      legend(unreadableStatuses(image), cuts));
  legendBox.append(legend([], cuts));
  container.append(patterns(), legendBox);
  let first = null;
  shown.forEach((file, fileIndex) => {
    const section = fileSection(file, fileIndex, shown.length);
    for (const image of file.images) {
      const summary = summaryText(image, fileIndex, shown.length);
      const {item, draw} = imageItem(image, summary, {tip, onDraw});
      if (draw !== undefined && opensFirst(first, image, file)) {
        first = {item, image, file, draw};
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
