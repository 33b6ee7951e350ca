// SPDX-License-Identifier: MIT
//
// Archives on the page: which files are archives, by the rules of the
// command line (a name that ends in .zip, .lzh, .lha, .7z, .tar, .tar.gz,
// .tgz, .tar.xz or .tar.bz2, any case, and first bytes of that kind), and
// their members read in the browser with libarchive.js, libarchive compiled
// to WebAssembly, which reads every one of those kinds.  It runs in a worker
// of its own (worker-bundle.js and libarchive.wasm, beside its module);
// nothing leaves the page.

import {Archive} from './libarchive.js';

// The largest member read, as on the command line.
const maxMemberSize = 256 * 1024 * 1024;

const archiveNames = [
  ['.zip', 'zip'], ['.lzh', 'lzh'], ['.lha', 'lzh'], ['.7z', '7z'],
  ['.tar', 'tar'], ['.tar.gz', 'tar'], ['.tgz', 'tar'], ['.tar.xz', 'tar'],
  ['.tar.bz2', 'tar'],
];
const diskImageNames =
    ['.d88', '.d77', '.d68', '.88d', '.98d', '.1dd', '.2d', '.imd'];

function startsWith(bytes, offset, signature) {
  return bytes.length >= offset + signature.length &&
      signature.every((b, i) => bytes[offset + i] === b);
}

const ascii = (text) => [...text].map((c) => c.charCodeAt(0));

// Whether `bytes`, the start of a file, begin an archive of `kind`.
function startsLikeArchive(kind, bytes) {
  switch (kind) {
    case 'zip':
      return startsWith(bytes, 0, [0x50, 0x4B, 3, 4]) ||
          startsWith(bytes, 0, [0x50, 0x4B, 5, 6]);
    case 'lzh':  // "-lh5-", "-lzs-", ... at byte 2
      return bytes.length >= 7 && bytes[2] === 0x2D && bytes[3] === 0x6C &&
          (bytes[4] === 0x68 || bytes[4] === 0x7A) && bytes[6] === 0x2D;
    case '7z':
      return startsWith(bytes, 0, [0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C]);
    case 'tar':
      return startsWith(bytes, 257, ascii('ustar')) ||
          startsWith(bytes, 0, [0x1F, 0x8B]) ||
          startsWith(bytes, 0, [0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00]) ||
          startsWith(bytes, 0, ascii('BZh'));
  }
  return false;
}

// Whether the file `name` with the content `bytes` is an archive.
export function isArchive(name, bytes) {
  const lower = name.toLowerCase();
  const named = archiveNames.find(([suffix]) => lower.endsWith(suffix));
  return named !== undefined && startsLikeArchive(named[1], bytes);
}

function isDiskImageName(name) {
  const lower = name.toLowerCase();
  return diskImageNames.some((suffix) => lower.endsWith(suffix));
}

// The members of the archive `file` (a File or Blob), in archive order, each
// {name, state, bytes, problem}: state 'image' with its bytes; 'passed
// over' (not a disk image by its name); or 'problem', with the text the
// command line writes after the member's name ("encrypted; not read", ...).
// Throws, with the library's words, when the archive cannot be read.
export async function readMembers(file) {
  const archive = await Archive.open(file);
  try {
    const members = [];
    for (const entry of await archive.getFilesArray()) {
      const name = entry.path + entry.file.name;
      if (!isDiskImageName(name)) {
        members.push({name, state: 'passed over'});
      } else if (entry.file.size > maxMemberSize) {
        members.push({
          name,
          state: 'problem',
          problem: `${entry.file.size} bytes, over the limit of ` +
              `${maxMemberSize} bytes; not read`,
        });
      } else {
        try {
          const data = await entry.file.extract();
          members.push({
            name,
            state: 'image',
            bytes: new Uint8Array(await data.arrayBuffer()),
          });
        } catch (error) {
          const message = String(error?.message ?? error);
          members.push({
            name,
            state: 'problem',
            problem: /passphrase/i.test(message) ?
                'encrypted; not read' :
                `cannot be read: ${message}`,
          });
        }
      }
    }
    return members;
  } finally {
    await archive.close?.();
  }
}
