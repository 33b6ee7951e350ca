// SPDX-License-Identifier: MIT
#include "d88info/survey.h"

#include <algorithm>
#include <utility>

#include "d88info/findings.h"

namespace {

using diskimage::SectorRecord;

// Collects the facts of one open disk image file into plain structures, reading through the shared
// g_reader. SurveyOpenFile takes the values of the whole file, and SurveyImage then runs a chain
// of steps over one image. SurveyHeader has to run first, because it selects the image that the
// later steps read, and a failure there ends the survey of that image. SurveyTracks lists one
// track after another into the scratch array records_ and collects items for FindImageFindings.
// SurveyBootRecord reads into g_diskBuffer and sets image->disk, which decides whether SurveyCuts
// runs.
TrackShape ShapeOf(const SectorRecord* records, int examined, int64_t walked) {
  // The minimums start high and the maximums at 0 so that the first record sets both: R 3 then R 1
  // gives 1 and 3. The sector count is the full walked number, even where fewer records were
  // examined.
  TrackShape shape = {walked, 255, 0, 255, 0, Density::kMfm};
  int fm = 0;
  for (int i = 0; i < examined; ++i) {
    const SectorRecord& s = records[i];
    shape.min_r = std::min<int>(shape.min_r, s.r);
    shape.max_r = std::max<int>(shape.max_r, s.r);
    shape.min_n = std::min<int>(shape.min_n, s.n);
    shape.max_n = std::max<int>(shape.max_n, s.n);
    if (s.density == diskimage::kDensityFm) ++fm;
  }
  // The caller passes at least one record; with none, 0 == 0 would call the track FM. No FM record
  // at all leaves the initial kMfm.
  if (fm == examined) shape.density = Density::kFm;
  if (fm > 0 && fm < examined) shape.density = Density::kMixed;
  return shape;
}

}  // namespace

Survey::Survey() : records_(new SectorRecord[kMaxExaminedRecords]) {}

bool Survey::SurveyOpenFile(FileSurvey* file) {
  const int64_t size = g_reader.GetFileSize();
  if (size < 0) return false;
  // Kept for SurveyImage, which hands it to FindImageFindings.
  file_size_ = size;
  file->size = size;
  file->format = g_reader.GetFormat();
  file->image_count = g_reader.GetImageCount();
  file->findings.clear();
  if (file->image_count == 0 && size > 0) {
    file->findings.push_back({FindingKind::kNoImageHeader,
                              {},
                              "the file holds no whole image header"});
  }
  return true;
}

void Survey::SurveyImage(int index, ImageSurvey* image) {
  *image = ImageSurvey{};
  SurveyHeader(index, image);
  // An image without a readable header keeps its index and offset, with the other fields at their
  // defaults.
  if (!image->header_read) return;
  std::vector<TrackItem> items;
  SurveyTracks(image, &items);
  // After the walks: the first walk of track 0 reads the track at once,
  // where a span would read its headers one by one.
  SurveyBootRecord(image);
  // The items are moved away here, so no later step may use them. The third argument is true for
  // the last image, such as index 2 of 3.
  FindImageFindings(std::move(items), g_reader.GetImageDiskEnd(),
                    index + 1 == g_reader.GetImageCount(), file_size_, image);
  SurveyFileSystem(image);
  if (image->disk == Disk::kDiskA) SurveyCuts(image);
}

void Survey::SurveyHeader(int index, ImageSurvey* image) {
  image->index = index;
  image->offset = g_reader.GetImageOffset(index);
  // Changes the reader's current image, so the getters below must come after it.
  image->header_read = g_reader.SelectImage(index);
  if (!image->header_read) return;
  // The disk size field is unsigned in the file; the reader's signed view
  // converts back without loss.
  image->disk_size = static_cast<uint32_t>(g_reader.GetDiskSize());
  image->media_type = g_reader.GetMediaType();
  image->write_protect = g_reader.GetWriteProtect();
  image->name = g_reader.GetImageName();
  image->format = g_reader.GetFormat();
  image->comment = g_reader.GetImageComment();
  image->hfe = g_reader.GetHfeHeader();
  image->hfe_end = g_reader.GetHfeEnd();
  image->table_length = g_reader.GetTrackTableLength();
}

void Survey::SurveyTracks(ImageSurvey* image, std::vector<TrackItem>* items) {
  // One walk per track: each track's records are listed once, and every
  // fact and finding of the track comes from that listing.
  const SectorRecord* records = records_.get();
  image->tracks.reserve(static_cast<size_t>(image->table_length));
  for (int t = 0; t < image->table_length; ++t) {
    int64_t end = 0;
    const int64_t walked =
        g_reader.ListTrack(t, records_.get(), kMaxExaminedRecords, &end);
    // An absent track gets no entry, so a position in image->tracks is not a track number;
    // track.index holds that.
    if (walked == 0) continue;
    // ListTrack can count more records than the array holds, so reads of the array stop at this
    // bound.
    const int examined =
        static_cast<int>(std::min<int64_t>(walked, kMaxExaminedRecords));
    TrackSurvey track;
    track.index = t;
    track.end = end;
    track.shape = ShapeOf(records, examined, walked);
    // Copied, since the next track overwrites the scratch listing.
    track.sectors.assign(records,
                         records + std::min(examined, kMaxListedSectors));
    for (int i = 0; i < examined; ++i) {
      if (records[i].deleted == diskimage::kDeletedMark) {
        track.deleted_r.push_back(records[i].r);
      }
    }
    track.counts = CountSectors(records, examined);
    image->tracks.push_back(std::move(track));
    // The track was moved into the vector, so the check works on the stored entry, not on the
    // emptied local.
    CheckRecords(image->tracks.back(), records, examined, image->disk_size,
                 items);
  }
}

void Survey::SurveyBootRecord(ImageSurvey* image) {
  diskimage::SpanReport report;
  if (ReadBootRecord(&report) == kBootRecordSize) {
    image->boot = BootRecord::kRead;
    image->label.assign(
        reinterpret_cast<const char*>(g_diskBuffer) + kLabelOffset, kLabelSize);
    image->disk = RecognizeDisk(g_diskBuffer);
    image->x1_boot = ReadBootProgram(g_diskBuffer, &image->boot_program);
  } else {
    image->boot_got = report.stop_got;
    image->boot =
        image->boot_got == 0 ? BootRecord::kMissing : BootRecord::kShort;
    image->disk = Disk::kNeither;
  }
}

// The walk decides the layout itself, as d88cut --files does.
void Survey::SurveyFileSystem(ImageSurvey* image) {
  image->hubasic = WalkHuBasic(g_reader, &image->file_system);
  if (image->hubasic) FindFileSystemFindings(image->file_system, image);
}

void Survey::SurveyCuts(ImageSurvey* image) {
  // A row of length 0 ends the table.
  for (const CutEntry* row = kCutTable; row->length != 0; ++row) {
    CutSurvey cut = {};
    cut.row = row;
    ReadSpan(CutStart(*row), row->length, &cut.report, &cut.pieces);
    cut.outcome = DecideCut(row->length, cut.report);
    image->cuts.push_back(std::move(cut));
  }
}
