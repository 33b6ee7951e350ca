// SPDX-License-Identifier: MIT
// d88info's JSON report: one document for all the files, written as it is
// made, with the same facts as the text report (its layout is described in
// man/d88info.1).

#ifndef D88INFO_JSON_REPORT_H_
#define D88INFO_JSON_REPORT_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "d88info/facts.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

// RapidJSON's Writer into a memory buffer, which can also copy a text known
// to need no escaping as it is: the report's keys and the names of values,
// printable ASCII without a quote or a backslash.
class ReportWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
 public:
  using Writer::Writer;

  // Writes `length` bytes of such a text, as a key or a string value.
  void Plain(const char* text, size_t length) {
    Prefix(rapidjson::kStringType);
    char* out = os_->Push(length + 2);
    out[0] = '"';
    std::memcpy(out + 1, text, length);
    out[length + 1] = '"';
    EndValue(true);
  }

  // The same for a literal: its length known where it is written.
  template <size_t N>
  void Plain(const char (&text)[N]) {
    Prefix(rapidjson::kStringType);
    char* out = os_->Push(N + 1);
    out[0] = '"';
    std::memcpy(out + 1, text, N - 1);
    out[N] = '"';
    EndValue(true);
  }
};

// The document on standard output, written by RapidJSON's streaming Writer
// as each part is made into a buffer that goes to standard output whenever
// it holds 64 KiB: nothing more of the document is held than that and the
// nesting the writer is in, so one image at a time is held in memory however
// many the files hold.
class JsonReport {
 public:
  JsonReport();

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
  // Writes the buffer out once it holds 64 KiB, or whatever it holds when
  // `all` is true.
  void Drain(bool all = false);

  // The parts of the document, each written whole.  A key is a literal;
  // Name writes one of the names of values (StatusName and the like).
  template <size_t N>
  void Key(const char (&key)[N]) {
    writer_.Plain(key);
  }
  void Name(const char* name) { writer_.Plain(name, std::strlen(name)); }
  void Text(const std::string& text);
  // A name's object gains "shift_jis" where it is Shift_JIS; a path's and
  // a member's (`host_text`) gain "utf8" where HoldsAsText.
  void Bytes(const std::string& bytes, bool name = false,
             bool host_text = false, bool backslash_is_text = false);
  bool HoldsAsText(const std::string& bytes);
  void X1Name(const std::string& bytes);
  void Entry(const char* path, const std::string* member);
  void Findings(const std::vector<Finding>& findings);
  void Track(const TrackSurvey& track);
  void Sector(const diskimage::SectorRecord& s);
  void DataFit(const diskimage::SectorRecord& s);
  void AbsentTracks(const ImageSurvey& image);
  void Counts(const ImageSurvey& image);
  void Cut(const CutSurvey& cut);
  void CutStop(const CutSurvey& cut);
  void FirstUnreadable(const diskimage::SpanReport& report);
  void Pieces(const std::vector<diskimage::SpanPiece>& pieces, bool bytes);
  void BootRecordOf(const ImageSurvey& image);
  void BootProgramOf(const BootProgram& program);
  void FormatFields(const ImageSurvey& image);
  void HfeHeaderOf(const diskimage::HfeHeader& header);
  void HuFileOf(const HuLayout& layout, const HuFile& file);
  void HuDate(const std::string& bytes);
  void HuClusters(const HuLayout& layout, const HuFile& file);
  void FileSystemOf(const ImageSurvey& image);
  void ImageHeader(const ImageSurvey& image);
  void ImageContents(const ImageSurvey& image);
  void InputFormat(diskimage::ImageFormat format);

  rapidjson::StringBuffer buffer_;
  ReportWriter writer_;
  int host_utf8_ = -1;  // HostTextIsUtf8, once asked; -1 before
};

#endif  // D88INFO_JSON_REPORT_H_
