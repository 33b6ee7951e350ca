// SPDX-License-Identifier: MIT
//
// What came of an archive, member by member, put together as the command
// line says it: d88info's report under the archive's name and each
// member's, d88cut's messages on all of them, the files of the last Disk A
// under each name (a later member's pieces replace an earlier one's, as
// they do on disk), and the status sentence.

import {describeArchive} from './status.js';

const ascii = new TextEncoder();
// d88info's report is UTF-8 (tool_worker.js), d88cut's messages Shift_JIS.
const utf8 = new TextDecoder();

function join(parts) {
  const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.length;
  }
  return all;
}

// `members` are the archive's members as archive.js lists them, `results`
// the tools' runs on its disk-image members, in the same order ({info,
// cut}).  Returns {report, messages: {stdout, stderr}, files, sentence}:
// d88info's report as text, d88cut's two streams as bytes, and the cut
// files, [{name, bytes}].
export function archiveResults(name, members, results) {
  const blocks = [];
  const infoErrors = [];
  const cutOut = [];
  const cutErr = [];
  const files = new Map();
  let status = 0;
  let next = 0;
  for (const member of members) {
    const head = `file: ${name}\nmember: ${member.name}\n`;
    if (member.state === 'passed over') {
      blocks.push(head + 'passed over: not a disk image\n');
    } else if (member.state === 'problem') {
      infoErrors.push(`d88info: ${name}: ${member.name}: ${member.problem}\n`);
      cutErr.push(
          ascii.encode(`d88cut: ${name}: ${member.name}: ${member.problem}\n`));
      status = 1;
    } else {
      const {info, cut} = results[next++];
      // The report of the file, under the archive's name and the member's.
      const text = utf8.decode(info.stdout);
      blocks.push(head + text.slice(text.indexOf('\n') + 1));
      infoErrors.push(utf8.decode(info.stderr));
      cutOut.push(cut.stdout);
      cutErr.push(cut.stderr);
      if (cut.status !== 0) status = 1;
      for (const f of cut.files) {
        files.delete(f.name);
        files.set(f.name, f.bytes);
      }
    }
  }
  const images =
      members.length - members.filter((m) => m.state === 'passed over').length;
  if (images === 0) {
    const text = `${name}: no disk image in this archive\n`;
    infoErrors.push(`d88info: ${text}`);
    cutErr.push(ascii.encode(`d88cut: ${text}`));
    status = 1;
  }
  const cutFiles =
      [...files].map(([fileName, bytes]) => ({name: fileName, bytes}));
  return {
    report: blocks.join('\n') + infoErrors.join(''),
    messages: {stdout: join(cutOut), stderr: join(cutErr)},
    files: cutFiles,
    sentence:
        describeArchive(name, members.length, images, cutFiles.length, status),
  };
}
