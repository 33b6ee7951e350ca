// SPDX-License-Identifier: MIT
// d88info's text report, on standard output (its layout is described in
// man/d88info.1).

#ifndef D88INFO_TEXT_REPORT_H_
#define D88INFO_TEXT_REPORT_H_

#include <string>

#include "d88info/facts.h"
#include "diskimage/d88_reader.h"
#include "tool/console_text.h"

// The lines of one entry of the report, a file or a member of an archive,
// set apart from the one before by a blank line.  A name, a boot label, a
// boot program's name, a Hu-BASIC file's name or a member's name that is
// Shift_JIS (tool/shift_jis.h) is followed by its text, " (TEXT)", where the
// report's stream carries text (ReportTextForm: a UTF-8 locale, a Windows
// console, a Windows pipe or file under code page 932); elsewhere every
// byte is as the escaped form alone gives it.  The file's path, and a
// member's name that is not Shift_JIS (one stored as Unicode is UTF-8), are
// shown as text where the stream carries it (ShownText), escaped
// elsewhere.
class TextReport {
 public:
  // Starts an entry: the file's path and, for an archive member, the
  // member's name.
  void BeginEntry(const char* path, const std::string* member);

  // The file of the entry: its size, format and image count, and the
  // findings of the file as a whole.
  void File(const FileSurvey& file);

  // The lines of an image.
  void Image(const ImageSurvey& image);

  // An archive member that is not a disk image.
  void PassedOver();

 private:
  // The form of standard output, decided at its first use.
  TextForm Form();

  // The field's text after its escaped form, where it has one and the
  // stream carries it: as Shift_JIS, or as the X1's JIS X 0201 for `x1`.
  void PutText(const std::string& field, bool x1 = false);

  // The boot program line of an X1 boot record.
  void PutBootProgram(const BootProgram& program);

  // The files block of a Hu-BASIC disk.
  void PutFiles(const HuBasicDisk& disk);
  void PutHostFile(const HuFile& file);

  bool wrote_entry_ = false;
  bool form_decided_ = false;
  TextForm form_ = TextForm::kShiftJis;
};

#endif  // D88INFO_TEXT_REPORT_H_
