// SPDX-License-Identifier: MIT
// d88info's JSON report: one document for all the files, written as it is
// made, with the same facts as the text report (its layout is described in
// man/d88info.1).

#ifndef D88INFO_JSON_REPORT_H_
#define D88INFO_JSON_REPORT_H_

#include <string>

#include "d88info/survey.h"

// The document on standard output.  Only the brackets of the two lists that
// grow with the input, the files and each file's images, are written here;
// every value is written whole by nlohmann-json, so that one image at a time
// is held in memory however many the files hold.
class JsonReport {
 public:
  void BeginDocument();
  void EndDocument();

  // An entry of a file, or of an archive member (`member` not null), that
  // was not read: "opened" false and the `problem` as "error".
  void Problem(const char* path, const std::string* member,
               const std::string& problem);

  // An entry of an archive member that is not a disk image.
  void PassedOver(const char* path, const std::string& member);

  // An entry of a file, or of an archive member, whose "images" list Image
  // and EndFile write.
  void BeginFile(const char* path, const std::string* member,
                 const FileSurvey& file);
  void Image(const ImageSurvey& image);
  void EndFile();

 private:
  void Separate(int* count);

  int files_ = 0;
  int images_ = 0;
};

#endif  // D88INFO_JSON_REPORT_H_
