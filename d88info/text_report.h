// SPDX-License-Identifier: MIT
// d88info's text report, on standard output (its layout is described in
// man/d88info.1).

#ifndef D88INFO_TEXT_REPORT_H_
#define D88INFO_TEXT_REPORT_H_

#include <string>

#include "d88info/survey.h"
#include "diskimage/d88_reader.h"

// The lines of one entry of the report, a file or a member of an archive,
// set apart from the one before by a blank line.
class TextReport {
 public:
  // Starts an entry: the file's path and, for an archive member, the
  // member's name.
  void BeginEntry(const char* path, const std::string* member);

  // The file of the entry: its size, format and image count, and the
  // findings of the file as a whole.
  void File(const FileSurvey& file);

  // An archive member that is not a disk image.
  void PassedOver();

 private:
  bool wrote_entry_ = false;
};

// The lines of an image.
void PutImage(const ImageSurvey& image);

#endif  // D88INFO_TEXT_REPORT_H_
