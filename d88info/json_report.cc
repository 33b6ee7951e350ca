// SPDX-License-Identifier: MIT
#include "d88info/json_report.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d88info/findings.h"
#include "d88info/text_pieces.h"
#include "diskimage/image_formats.h"
#include "rapidjson/encodings.h"
#include "rapidjson/memorystream.h"
#include "tool/console_text.h"
#include "tool/shift_jis.h"
#include "tool/x1_names.h"

namespace {

// The version of the document's layout: 2 added the input formats and each
// cut's pieces, 3 the boot program and the files of a Hu-BASIC disk, 4 the
// text of names in Shift_JIS, 5 that of the boot program's and the files'
// names, 6 each sector's nominal length and whether its data is short or
// long, and each image's absent tracks and counts, 7 the HFE format, an HFE
// image's header fields and each input format's signatures, 8 the text of
// paths and members' names as a string, 9 the Hu-BASIC disks of every
// layout (the file system and its layout, each file's parent, host name and
// bytes written, each cluster's tracks, two findings and a chain's end past
// the last cluster) and the JIS X 0201 text of the X1's names in place of
// their Shift_JIS.  A document without the field is of version 1.
constexpr int kFormatVersion = 9;

// Takes what a UTF-8 check writes out.
struct Discard {
  // Validate copies each byte it takes to its output stream through Put, so this is the only
  // method the stream needs.
  void Put(char) {}
};

// True when `text` is UTF-8 throughout.
bool IsUtf8(const std::string& text) {
  // The stream is bounded by the size and the loop by Tell, so a zero byte inside the text does
  // not end the check early. Empty text passes.
  rapidjson::MemoryStream in(text.data(), text.size());
  Discard out;
  while (in.Tell() < text.size()) {
    if (!rapidjson::UTF8<>::Validate(in, out)) return false;
  }
  return true;
}

}  // namespace

// A threshold, not a limit: the buffer can grow past it, since its size is looked at only when
// Drain is called.
constexpr size_t kDrainSize = 65536;

// The writer appends to buffer_, and nothing reaches stdout until Drain copies it there.
JsonReport::JsonReport() : writer_(buffer_) {}

// Keeps a long document from piling up in memory. It may run in the middle of the document,
// because the writer keeps track of open objects and arrays itself, not in the buffer. At 65535
// bytes it does nothing unless `all` is set; at 65536 it writes.
void JsonReport::Drain(bool all) {
  if (buffer_.GetSize() < kDrainSize && !all) return;
  std::fwrite(buffer_.GetString(), 1, buffer_.GetSize(), stdout);
  buffer_.Clear();
}

void JsonReport::Text(const std::string& text) {
  // The texts are ASCII but for the reasons an archive library gives, which
  // may not be UTF-8: those are escaped as names are.
  if (IsUtf8(text)) {
    // Passing the length keeps any zero byte inside the text from cutting it short.
    writer_.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  } else {
    // One more call is enough as long as Escaped returns valid UTF-8; the recursion depends on
    // that.
    Text(Escaped(text));
  }
}

// Bytes that may not be printable ASCII: the escaped text of the text
// report, every byte in hexadecimal, for a name (an image name, a boot
// label, a boot program's or a Hu-BASIC file's name, a member's name) that
// is Shift_JIS its text, and for a path or a member's name its text where
// the host holds it.
void JsonReport::Bytes(const std::string& bytes, bool name, bool host_text,
                       bool backslash_is_text) {
  writer_.StartObject();
  Key("text");
  Text(ShownText(bytes, TextForm::kShiftJis, backslash_is_text));
  Key("hex");
  Text(Hex(bytes));
  const std::string text = name ? ShiftJisName(bytes) : std::string();
  if (!text.empty()) {
    Key("shift_jis");
    Text(text);
  }
  if (host_text && HoldsAsText(bytes)) {
    Key("utf8");
    Text(bytes);
  }
  writer_.EndObject();
}

// Whether `bytes` is text the host holds: valid UTF-8 where the host's text
// is UTF-8, ASCII elsewhere.
bool JsonReport::HoldsAsText(const std::string& bytes) {
  if (host_utf8_ < 0) host_utf8_ = HostTextIsUtf8() ? 1 : 0;
  if (host_utf8_ == 1) return IsValidUtf8(bytes);
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// An X1 name field: as Bytes, with its text as the X1 shows it, in
// JIS X 0201, where it has one.
void JsonReport::X1Name(const std::string& bytes) {
  writer_.StartObject();
  Key("text");
  Text(Escaped(bytes));
  Key("hex");
  Text(Hex(bytes));
  const std::string text = X1NameText(bytes);
  if (!text.empty()) {
    Key("jis_x0201");
    Text(text);
  }
  writer_.EndObject();
}

// The start of an entry: the file's path and, for an archive member, the
// member's name.
void JsonReport::Entry(const char* path, const std::string* member) {
  writer_.StartObject();
  Key("path");
  Bytes(path, false, true, kBackslashSeparates);
  if (member != nullptr) {
    Key("member");
    Bytes(*member, true, true);
  }
}

// Serves both the findings of a file and those of an image. With none, the array is written empty,
// and so is `tracks` for a finding that names no track.
void JsonReport::Findings(const std::vector<Finding>& findings) {
  writer_.StartArray();
  for (const Finding& finding : findings) {
    writer_.StartObject();
    Key("kind");
    Name(FindingKindName(finding.kind));
    Key("tracks");
    writer_.StartArray();
    for (const int track : finding.tracks) writer_.Int(track);
    writer_.EndArray();
    Key("text");
    Text(finding.what);
    writer_.EndObject();
  }
  writer_.EndArray();
}

void JsonReport::Sector(const diskimage::SectorRecord& s) {
  writer_.StartObject();
  Key("c");
  writer_.Uint(s.c);
  Key("h");
  writer_.Uint(s.h);
  Key("r");
  writer_.Uint(s.r);
  Key("n");
  writer_.Uint(s.n);
  Key("sector_count");
  writer_.Int(s.sector_count);
  Key("density");
  Name(RecordDensityName(s.density));
  Key("deleted");
  writer_.Bool(s.deleted == diskimage::kDeletedMark);
  Key("status");
  writer_.Uint(s.status);
  Key("status_name");
  Name(StatusName(s.status));
  Key("unreadable");
  writer_.Bool(diskimage::IsErrorStatus(s.status));
  Key("data_length");
  writer_.Int(s.data_length);
  DataFit(s);
  writer_.EndObject();
}

// A sector's nominal length (null past N 8) and whether its data is short
// or long, inside the sector's object.
void JsonReport::DataFit(const diskimage::SectorRecord& s) {
  const SectorFit fit = SectorFitOf(s);
  Key("nominal_length");
  if (fit.nominal >= 0) {
    writer_.Int64(fit.nominal);
  } else {
    writer_.Null();
  }
  Key("short");
  writer_.Bool(fit.short_data);
  Key("long");
  writer_.Bool(fit.long_data);
}

// The tracks that the absent-track findings name, each with its cylinder
// and head as a present track's are given.
void JsonReport::AbsentTracks(const ImageSurvey& image) {
  writer_.StartArray();
  for (const Finding& finding : image.findings) {
    if (finding.kind != FindingKind::kAbsentTrack) continue;
    for (const int track : finding.tracks) {
      writer_.StartObject();
      Key("index");
      writer_.Int(track);
      Key("cylinder");
      writer_.Int(track / 2);
      Key("head");
      writer_.Int(track % 2);
      writer_.EndObject();
    }
  }
  writer_.EndArray();
}

// The image's counts over the examined records of all its tracks, listed or
// not, its absent tracks, and the records not listed.
void JsonReport::Counts(const ImageSurvey& image) {
  SectorCounts sum;
  int64_t not_listed = 0;
  for (const TrackSurvey& track : image.tracks) {
    sum.unreadable += track.counts.unreadable;
    sum.deleted += track.counts.deleted;
    sum.short_data += track.counts.short_data;
    sum.long_data += track.counts.long_data;
    not_listed +=
        track.shape.sectors - static_cast<int64_t>(track.sectors.size());
  }
  int64_t absent = 0;
  for (const Finding& finding : image.findings) {
    if (finding.kind == FindingKind::kAbsentTrack) {
      absent += static_cast<int64_t>(finding.tracks.size());
    }
  }
  writer_.StartObject();
  Key("unreadable");
  writer_.Int64(sum.unreadable);
  Key("deleted");
  writer_.Int64(sum.deleted);
  Key("short");
  writer_.Int64(sum.short_data);
  Key("long");
  writer_.Int64(sum.long_data);
  Key("absent");
  writer_.Int64(absent);
  Key("not_listed");
  writer_.Int64(not_listed);
  writer_.EndObject();
}

void JsonReport::Track(const TrackSurvey& track) {
  const TrackShape& shape = track.shape;
  writer_.StartObject();
  Key("index");
  writer_.Int(track.index);
  Key("cylinder");
  // Track indexes alternate between the two heads: index 37 is cylinder 18, head 1.
  writer_.Int(track.index / 2);
  Key("head");
  writer_.Int(track.index % 2);
  Key("records");
  // The same count appears again as `sectors` inside `shape`.
  writer_.Int64(shape.sectors);
  Key("end");
  writer_.Int64(track.end);
  Key("shape");
  writer_.StartObject();
  Key("sectors");
  writer_.Int64(shape.sectors);
  Key("r_min");
  writer_.Int(shape.min_r);
  Key("r_max");
  writer_.Int(shape.max_r);
  Key("n_min");
  writer_.Int(shape.min_n);
  Key("n_max");
  writer_.Int(shape.max_n);
  Key("density");
  Name(DensityName(shape.density));
  writer_.EndObject();
  Key("sectors");
  writer_.StartArray();
  for (const diskimage::SectorRecord& s : track.sectors) Sector(s);
  writer_.EndArray();
  Key("sectors_not_listed");
  // The survey may keep fewer records than it counted. With 300 counted and 256 kept, this gives
  // 44, so a reader can tell that the list is partial.
  writer_.Int64(shape.sectors - static_cast<int64_t>(track.sectors.size()));
  Key("deleted_data_r");
  writer_.StartArray();
  for (const int r : track.deleted_r) writer_.Int(r);
  writer_.EndArray();
  writer_.EndObject();
  // Draining after each track bounds the buffer within an image too, not just between files.
  Drain();
}

// A list of a span's sectors: track, r, the record's position in the
// track's walk (null when none matched) and, for those read, the bytes.
void JsonReport::Pieces(const std::vector<diskimage::SpanPiece>& pieces,
                        bool bytes) {
  writer_.StartArray();
  for (const diskimage::SpanPiece& piece : pieces) {
    writer_.StartObject();
    Key("track");
    writer_.Int(piece.track);
    Key("r");
    writer_.Int(piece.r);
    Key("record");
    // A negative position means that no record matched, and null keeps it from being taken for an
    // index.
    if (piece.record >= 0) {
      writer_.Int64(piece.record);
    } else {
      writer_.Null();
    }
    // The key is absent, not null, in the list of sectors that were not read.
    if (bytes) {
      Key("bytes");
      writer_.Int(piece.bytes);
    }
    writer_.EndObject();
  }
  writer_.EndArray();
}

void JsonReport::Cut(const CutSurvey& cut) {
  const diskimage::SpanReport& report = cut.report;
  writer_.StartObject();
  Key("name");
  Name(cut.row->name);
  Key("track");
  writer_.Int(cut.row->track);
  Key("r");
  writer_.Int(cut.row->sector);
  Key("length");
  writer_.Int(cut.row->length);
  Key("outcome");
  Name(CutReadName(cut.outcome.read));
  Key("stop");
  CutStop(cut);
  Key("unreadable_sectors");
  writer_.Int(report.error_pieces);
  Key("first_unreadable");
  FirstUnreadable(report);
  Key("d88cut_warns_unreadable");
  writer_.Bool(cut.outcome.warns_unreadable);
  Key("pieces");
  Pieces(cut.pieces.read, true);
  Key("not_read");
  Pieces(cut.pieces.not_read, false);
  writer_.EndObject();
}

// Where a cut's span stopped short; null when it reads in full.
void JsonReport::CutStop(const CutSurvey& cut) {
  const diskimage::SpanReport& report = cut.report;
  if (cut.outcome.read != SpanRead::kWhole) {
    writer_.StartObject();
    Key("track");
    writer_.Int(report.stop_track);
    Key("cylinder");
    writer_.Int(report.stop_c);
    Key("head");
    writer_.Int(report.stop_h);
    Key("r");
    writer_.Int(report.stop_r);
    Key("got");
    writer_.Int(report.stop_got);
    Key("want");
    writer_.Int(cut.outcome.want);
    writer_.EndObject();
  } else {
    writer_.Null();
  }
}

// The first unreadable sector a span's pieces came from; null for none.
void JsonReport::FirstUnreadable(const diskimage::SpanReport& report) {
  if (report.error_pieces > 0) {
    writer_.StartObject();
    Key("track");
    writer_.Int(report.error_track);
    Key("r");
    writer_.Int(report.error_r);
    Key("status");
    writer_.Uint(report.error_status);
    Key("status_name");
    Name(StatusName(report.error_status));
    writer_.EndObject();
  } else {
    writer_.Null();
  }
}

void JsonReport::BootRecordOf(const ImageSurvey& image) {
  writer_.StartObject();
  Key("status");
  Name(BootRecordName(image.boot));
  Key("got");
  writer_.Int(image.boot == BootRecord::kRead ? kBootRecordSize
                                              : image.boot_got);
  Key("label");
  if (image.boot == BootRecord::kRead) {
    Bytes(image.label, true);
  } else {
    writer_.Null();
  }
  writer_.EndObject();
}

void JsonReport::BootProgramOf(const BootProgram& program) {
  writer_.StartObject();
  Key("name");
  X1Name(program.name);
  Key("size");
  writer_.Int(program.size);
  Key("load");
  writer_.Int(program.load);
  Key("exec");
  writer_.Int(program.exec);
  Key("date_hex");
  Text(Hex(program.date));
  Key("start_sector");
  writer_.Int(program.start_sector);
  writer_.EndObject();
}

// A file of a Hu-BASIC disk: its entry's fields, and its chain with the
// sectors each cluster's track holds of it (all 16 but in a last cluster)
// and the records they are found in.
void JsonReport::HuFileOf(const HuLayout& layout, const HuFile& file) {
  writer_.StartObject();
  Key("entry");
  writer_.Int(file.entry);
  Key("mode");
  writer_.Uint(file.mode);
  Key("mode_letters");
  Text(ModeLetters(file.mode));
  Key("name");
  X1Name(HuFileName(file));
  Key("parent");
  writer_.Int(file.parent);
  Key("host_name");
  Text(file.host_name);
  Key("written_bytes");
  if ((file.mode & kHuModeDirectory) != 0) {
    writer_.Null();
  } else {
    writer_.Uint64(file.bytes.size());
  }
  Key("password");
  writer_.Uint(file.password);
  Key("size");
  writer_.Int(file.size);
  Key("load");
  writer_.Int(file.load);
  Key("exec");
  writer_.Int(file.exec);
  Key("date");
  HuDate(file.date);
  Key("first_cluster");
  writer_.Int(file.first_cluster);
  Key("clusters");
  HuClusters(layout, file);
  Key("chain_end");
  Name(ChainEndName(file.end));
  Key("last_cluster_sectors");
  if (file.end == ChainEnd::kLast) {
    writer_.Int(file.last_sectors);
  } else {
    writer_.Null();
  }
  writer_.EndObject();
}

// A Hu-BASIC file's 5 date bytes, and their text where they read as a date.
void JsonReport::HuDate(const std::string& bytes) {
  writer_.StartObject();
  Key("hex");
  Text(Hex(bytes));
  Key("text");
  const std::string date = HuDateText(bytes);
  if (date.empty()) {
    writer_.Null();
  } else {
    Text(date);
  }
  writer_.EndObject();
}

// A Hu-BASIC file's chain: each cluster with the sectors the file takes of
// it, where they lie and the records they are found in.
void JsonReport::HuClusters(const HuLayout& layout, const HuFile& file) {
  writer_.StartArray();
  for (size_t i = 0; i < file.clusters.size(); ++i) {
    writer_.StartObject();
    Key("cluster");
    writer_.Int(file.clusters[i]);
    const int first = file.clusters[i] * kHuClusterSectors;
    const HuPlace start = HuPlaceOf(layout, first);
    const HuPlace end = HuPlaceOf(layout, first + HuSectorsTaken(file, i) - 1);
    Key("track");
    writer_.Int(start.track);
    Key("r_first");
    writer_.Int(start.r);
    Key("r_last");
    writer_.Int(end.r);
    Key("tracks");
    writer_.StartArray();
    for (const int track : file.tracks[i]) writer_.Int(track);
    writer_.EndArray();
    Key("records");
    writer_.StartArray();
    for (const int64_t record : file.records[i]) {
      if (record >= 0) {
        writer_.Int64(record);
      } else {
        writer_.Null();
      }
    }
    writer_.EndArray();
    writer_.EndObject();
  }
  writer_.EndArray();
}

// The image's "file_system" and "files": null both where it holds no
// Hu-BASIC file system.
void JsonReport::FileSystemOf(const ImageSurvey& image) {
  Key("file_system");
  if (!image.hubasic) {
    writer_.Null();
    Key("files");
    writer_.Null();
    return;
  }
  writer_.StartObject();
  Key("name");
  Name("Hu-BASIC");
  Key("layout");
  Name(image.file_system.layout.name);
  writer_.EndObject();
  Key("files");
  writer_.StartArray();
  for (const HuFile& file : image.file_system.files) {
    HuFileOf(image.file_system.layout, file);
  }
  writer_.EndArray();
}

// A format the reader reads and what picks it: the name's ending (any
// case), the file's size and its first bytes, each null where it does not
// count.  D88, with none, takes every other file.
void JsonReport::InputFormat(diskimage::ImageFormat format) {
  const diskimage::FormatDescription& described =
      *diskimage::FindFormat(format);
  writer_.StartObject();
  Key("name");
  Name(FormatName(format));
  Key("called");
  Name(FormatCalled(format));
  Key("name_ends_in");
  if (described.picked_by_ending != nullptr) {
    Name(described.picked_by_ending);
  } else {
    writer_.Null();
  }
  Key("size");
  if (described.size >= 0) {
    writer_.Int64(described.size);
  } else {
    writer_.Null();
  }
  // The first of the format's signatures, then all of them: any one of
  // them as the file's first bytes picks the format.
  const char* const* signatures = described.signatures;
  Key("starts_with");
  if (signatures != nullptr) {
    Bytes(signatures[0]);
  } else {
    writer_.Null();
  }
  Key("signatures");
  writer_.StartArray();
  for (; signatures != nullptr && *signatures != nullptr; ++signatures) {
    Bytes(*signatures);
  }
  writer_.EndArray();
  writer_.EndObject();
}

// The fields of one format alone: an ImageDisk image's comment, an HFE
// image's header.
void JsonReport::FormatFields(const ImageSurvey& image) {
  if (image.format == diskimage::ImageFormat::kImageDisk) {
    Key("comment");
    Bytes(image.comment);
  }
  if (image.hfe.version != 0) {
    Key("hfe");
    HfeHeaderOf(image.hfe);
  }
}

// The header fields of an HFE file, as it gives them.
void JsonReport::HfeHeaderOf(const diskimage::HfeHeader& h) {
  writer_.StartObject();
  const std::pair<const char*, int> fields[] = {
      {"version", h.version},
      {"revision", h.revision},
      {"cylinders", h.cylinders},
      {"sides", h.sides},
      {"bit_rate", h.bit_rate},
      {"rpm", h.rpm},
      {"interface_mode", h.interface_mode},
      {"encoding", h.encoding},
      {"write_allowed", h.write_allowed},
      {"step", h.step},
      {"track_list_block", h.track_list_block},
  };
  for (const auto& field : fields) {
    writer_.Plain(field.first, std::strlen(field.first));
    writer_.Int(field.second);
  }
  Key("double_step");
  writer_.Bool(h.step == 0x00);
  writer_.EndObject();
}

void JsonReport::BeginDocument() {
  writer_.StartObject();
  Key("format_version");
  writer_.Int(kFormatVersion);
  Key("input_formats");
  writer_.StartArray();
  for (int i = 0; i < diskimage::FormatCount(); ++i) {
    InputFormat(diskimage::FormatAt(i).format);
  }
  writer_.EndArray();
  Key("files");
  writer_.StartArray();
}

void JsonReport::EndDocument() {
  writer_.EndArray();
  writer_.EndObject();
  // The newline goes straight into the buffer, since it is not part of the JSON the writer
  // produces.
  buffer_.Put('\n');
  // Whatever is left is usually below the threshold, so without `all` the end of the document
  // would be lost.
  Drain(true);
}

// A complete entry for an input that could not be opened, so no Image or EndFile may follow it.
// `member` is null for a plain file.
void JsonReport::Problem(const char* path, const std::string* member,
                         const std::string& problem) {
  Entry(path, member);
  Key("opened");
  writer_.Bool(false);
  Key("error");
  Text(problem);
  writer_.EndObject();
  Drain();
}

// Also a complete entry. It has `passed_over` in place of `error`, which tells a member left aside
// from one that failed.
void JsonReport::PassedOver(const char* path, const std::string& member) {
  Entry(path, &member);
  Key("opened");
  writer_.Bool(false);
  Key("passed_over");
  writer_.Bool(true);
  writer_.EndObject();
  Drain();
}

// Leaves the entry and its `images` array open: the Image calls come next, then EndFile closes
// both.
void JsonReport::BeginFile(const char* path, const std::string* member,
                           const FileSurvey& file) {
  Entry(path, member);
  Key("opened");
  writer_.Bool(true);
  Key("size");
  writer_.Int64(file.size);
  Key("format");
  Name(FormatName(file.format));
  // The geometry of a raw image is fixed by constants, so it is stated once for the file.
  if (file.format == diskimage::ImageFormat::kRaw2D) {
    Key("geometry");
    writer_.StartObject();
    Key("cylinders");
    writer_.Int(diskimage::kRaw2DCylinders);
    Key("heads");
    writer_.Int(diskimage::kRaw2DHeads);
    Key("sectors");
    writer_.Int(diskimage::kRaw2DSectors);
    Key("sector_size");
    writer_.Int(diskimage::kRaw2DSectorSize);
    writer_.EndObject();
  }
  Key("image_count");
  writer_.Int(file.image_count);
  Key("image_limit_reached");
  // Tells that the count stands at the limit, so it need not be the number of images the file
  // holds.
  writer_.Bool(file.image_count == diskimage::kMaxImages);
  Key("findings");
  Findings(file.findings);
  Key("images");
  writer_.StartArray();
}

void JsonReport::Image(const ImageSurvey& image) {
  writer_.StartObject();
  Key("index");
  writer_.Int(image.index);
  Key("offset");
  writer_.Int(image.offset);
  Key("header_readable");
  writer_.Bool(image.header_read);
  if (image.header_read) {
    ImageHeader(image);
    ImageContents(image);
  }
  writer_.EndObject();
}

// The header fields of an image whose header was read.
void JsonReport::ImageHeader(const ImageSurvey& image) {
  Key("disk_size");
  writer_.Int64(image.disk_size);
  Key("media_type");
  writer_.Int(image.media_type);
  Key("media_kind");
  Name(MediaName(image.media_type));
  Key("write_protect");
  writer_.Int(image.write_protect);
  Key("write_protected");
  writer_.Bool(image.write_protect == diskimage::kWriteProtected);
  Key("name");
  Bytes(image.name, true);
  FormatFields(image);
  Key("track_table_entries");
  writer_.Int(image.table_length);
}

// What an image whose header was read holds: its boot record and disk,
// tracks, files, cuts and findings.
void JsonReport::ImageContents(const ImageSurvey& image) {
  Key("boot_record");
  BootRecordOf(image);
  Key("boot_program");
  if (image.x1_boot) {
    BootProgramOf(image.boot_program);
  } else {
    writer_.Null();
  }
  Key("disk");
  Name(DiskName(image.disk));
  Key("tracks");
  writer_.StartArray();
  for (const TrackSurvey& track : image.tracks) Track(track);
  writer_.EndArray();
  Key("absent_tracks");
  AbsentTracks(image);
  Key("counts");
  Counts(image);
  FileSystemOf(image);
  Key("cuts");
  writer_.StartArray();
  for (const CutSurvey& cut : image.cuts) Cut(cut);
  writer_.EndArray();
  Key("findings");
  Findings(image.findings);
  Key("usual");
  writer_.Bool(image.findings.empty());
}

// Closes the array and the entry that BeginFile opened, in that order.
void JsonReport::EndFile() {
  writer_.EndArray();
  writer_.EndObject();
  Drain();
}
