// SPDX-License-Identifier: MIT
// The walker of d88info: reads a file through g_reader once and fills the
// plain structures of facts.h, with the findings that findings.h decides.

#ifndef D88INFO_SURVEY_H_
#define D88INFO_SURVEY_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "d88info/facts.h"
#include "diskimage/d88_reader.h"

// Surveys files with g_reader and g_diskBuffer, one at a time, in named
// steps: the header fields, one walk of each track with the findings of its
// records, the boot record, the findings of the image, the files of a
// Hu-BASIC disk with their findings, and the cuts of a Disk A.  Holds the
// scratch listing of one track's records (kMaxExaminedRecords of them, 1 MiB)
// for as long as it lives.
class Survey {
 public:
  Survey();

  // Fills *file from the file that g_reader has open (a file or an archive
  // member).  Returns false, with *file unchanged, when the reader cannot
  // tell the file's size.
  bool SurveyOpenFile(FileSurvey* file);

  // Surveys image `index` of the file the last SurveyOpenFile surveyed into
  // *image.  Walks each track's records once.
  void SurveyImage(int index, ImageSurvey* image);

 private:
  // Each step fills its part of *image; SurveyTracks adds the findings of
  // each track's records to *items, SurveyFileSystem those of the file
  // system to image->findings.
  void SurveyHeader(int index, ImageSurvey* image);
  void SurveyTracks(ImageSurvey* image, std::vector<TrackItem>* items);
  void SurveyBootRecord(ImageSurvey* image);
  void SurveyFileSystem(ImageSurvey* image);
  void SurveyCuts(ImageSurvey* image);

  std::unique_ptr<diskimage::SectorRecord[]> records_;
  int64_t file_size_ = -1;
};

#endif  // D88INFO_SURVEY_H_
