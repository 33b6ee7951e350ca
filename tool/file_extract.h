// SPDX-License-Identifier: MIT
// d88cut --files: takes the files of each Hu-BASIC disk (tool/hubasic.h)
// that the command's walk of FILE meets and writes each to a file of its
// own (tool/replace_file.h), with a line on standard output for each.
//
// Where they go, from DIR (the current directory when none is given):
// - a FILE that is one image (a D88 file of one image, a raw 2D file, an
//   ImageDisk file): straight into DIR;
// - a D88 file of several images, and any archive: the files of the N-th
//   image met (from 1, counting every image of FILE, those of the members
//   of an archive one after another) into the folder "image-N" of DIR,
//   made when it has a file to hold;
// - a sub-directory's files into a folder of its host name, in its place.
// Every name written is a host name (tool/x1_names.h): no '/', '\\', "."
// or "..", so nothing is written outside DIR; a folder that stands as a
// symbolic link is not written through, and each file replaces whatever
// stood under its name in one step.
//
// Per file: "cutting ... PATH" on standard output, PATH relative to DIR in
// the stream's form (UTF-8 or UTF-16 on a terminal, Shift_JIS otherwise),
// then on standard error "PATH は不完全です." where bytes of it are zeros
// that the disk did not give (or it shares a cluster with a file before
// it), "PATH にはエラーのあるセクタがあります." where bytes of it come from
// sectors marked unreadable, "PATH を書き込めません." where it could not be
// written.  Each file's modification time is its entry's date (see
// HuDateTime), the time of the write where the date is not valid.

#ifndef TOOL_FILE_EXTRACT_H_
#define TOOL_FILE_EXTRACT_H_

#include <string>
#include <vector>

#include "tool/console_text.h"
#include "tool/hubasic.h"

class FileExtractor {
 public:
  // `file`: the FILE operand; `directory`: DIR, null for the current
  // directory; `names`: the NAMEs, none for every file.  The caller keeps
  // the strings and `messages` alive while it uses the object.
  FileExtractor(const char* file, const char* directory,
                std::vector<const char*> names, MessageStreams* messages);

  // Takes the files of every image of the file or archive member open in
  // g_reader (`member`: it is a member of an archive), in file order;
  // counts each image whether or not it is a Hu-BASIC disk.  The command's
  // walk of FILE (tool/input_walk.h) calls it for each.
  void ExtractImages(bool member);

  // Says, on standard error, that FILE held no file to take, and each NAME
  // that matched no file.  Returns true when some file was taken, every NAME
  // matched one and every file taken was written.
  bool Finish();

 private:
  // DIR in UTF-8, the coding of the host names; null for none.
  const char* Directory() const;
  bool Wanted(const HuFile& file);
  void WriteFile(const std::string& folder, const HuFile& file);
  bool MakeFolders(const std::string& path);
  void SayDirectoryStop(const std::string& folder, const HuFile& file);
  void ExtractImage(bool straight);

  const char* file_;
  const char* directory_;
  std::string directory_utf8_;  // empty where it does not decode
  std::vector<const char*> names_;
  std::vector<bool> matched_;
  MessageStreams* messages_;
  int images_ = 0;
  int files_ = 0;  // files of every Hu-BASIC disk met, whether taken or not
  bool all_written_ = true;
};

#endif  // TOOL_FILE_EXTRACT_H_
