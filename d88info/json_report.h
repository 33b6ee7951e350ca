// SPDX-License-Identifier: MIT
// d88info's JSON report: one document for all the files, written as it is
// made, with the same facts as the text report (its layout is described in
// man/d88info.1).

#ifndef D88INFO_JSON_REPORT_H_
#define D88INFO_JSON_REPORT_H_

#include "d88info/survey.h"

// The document on standard output.  Only the brackets of the two lists that
// grow with the input, the files and each file's images, are written here;
// every value is written whole by nlohmann-json, so that one image at a time
// is held in memory however many the files hold.
class JsonReport {
 public:
  void BeginDocument();
  void EndDocument();

  // The entry of a file that cannot be opened.
  void UnopenedFile(const char* path);

  // The entry of an opened file, whose "images" list Image and EndFile
  // write.
  void BeginFile(const char* path, const FileSurvey& file);
  void Image(const ImageSurvey& image);
  void EndFile();

 private:
  void Separate(int* count);

  int files_ = 0;
  int images_ = 0;
};

#endif  // D88INFO_JSON_REPORT_H_
