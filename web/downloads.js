// SPDX-License-Identifier: MIT
//
// The downloads: a link for each file cut from Disk A under its own name,
// and for each file of a Hu-BASIC disk under its path (d88cut --files),
// and one zip file of each set (fflate), each a blob URL of this page that
// lives until the next file.

import {zipSync} from './fflate.js';

const downloadsSection = document.getElementById('downloads-section');
const downloadList = document.getElementById('downloads');

let objectUrls = [];

// Takes the links down and lets their blobs go.
export function clearDownloads() {
  for (const url of objectUrls) URL.revokeObjectURL(url);
  objectUrls = [];
  downloadList.replaceChildren();
  downloadsSection.hidden = true;
}

function addDownload(name, bytes, note) {
  const url = URL.createObjectURL(
      new Blob([bytes], {type: 'application/octet-stream'}));
  objectUrls.push(url);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.textContent = name;
  const item = document.createElement('li');
  item.append(link, ` (${bytes.length.toLocaleString('en')} bytes${note})`);
  downloadList.append(item);
}

// The download links of `files` ([{name, bytes}], cut from the file
// `name`, or with `kind` 'files' taken off its Hu-BASIC disks, each by its
// path, "folder/name"), and one zip of them all, named after it, that keeps
// the paths; nothing when there is no file.
export function showDownloads(name, files, kind = 'disk-a') {
  for (const f of files) addDownload(f.name, f.bytes, '');
  if (files.length > 0) {
    const zip =
        zipSync(Object.fromEntries(files.map((f) => [f.name, f.bytes])));
    const stem = name.replace(/\.[^.]*$/, '') || 'disk';
    addDownload(`${stem}-${kind}.zip`, zip, ', all of them in one zip file');
    downloadsSection.hidden = false;
  }
}
