// SPDX-License-Identifier: MIT
// d88info: shows what D88 files (and raw 2D images) hold, as d88cut sees
// them, without writing anything.  For each file: its size and format; for
// each image listed: where it lies, its header fields, its boot label and
// which disk that makes it, the tracks present, their deleted-data sectors,
// the cuts of a Disk A and whether each reads in full, and every place where
// the image departs from its own usual layout.  As text, or as one JSON
// document for all the files.  Both formats are described in README.md and
// man/d88info.1; scripts may rely on them.

#include "tool/d88info.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "nlohmann/json.hpp"
#include "tool/archive_input.h"
#include "tool/cut_table.h"
#include "tool/d88info_survey.h"
#include "tool/disk_labels.h"
#include "tool/version.h"

namespace {

using Json = nlohmann::ordered_json;

const char kUsage[] = "Usage: d88info [--json] FILE...\n";
const char kHelp[] =
    "Shows what each D88 file or raw 2D image holds, as d88cut sees it: its\n"
    "images, their header fields, boot labels and tracks, the sectors the\n"
    "dump marks as deleted or unreadable, whether the six pieces of a Disk A\n"
    "read in full, and where an image departs from its own usual layout.\n"
    "An archive (zip, LZH, 7z, tar) is shown member by member.\n"
    "Writes nothing but the report.\n"
    "\n"
    "  --json     one JSON document for all the files\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of the options\n";
const char kRaw2DFormat[] = "raw 2D, 40 cylinders x 2 heads x 16 x 256 bytes";

// The format as the JSON report names it; the text report writes it so too,
// with the geometry for a raw 2D image.
const char* FormatName(diskimage::ImageFormat format) {
  switch (format) {
    case diskimage::ImageFormat::kRaw2D:
      return "raw 2D";
    case diskimage::ImageFormat::kImageDisk:
      return "ImageDisk";
    case diskimage::ImageFormat::kD88:
    case diskimage::ImageFormat::kNone:
      break;
  }
  return "D88";
}

// ---- text ------------------------------------------------------------------

// Writes `length` bytes, printable ASCII as it is and every other byte, and
// the backslash itself, as \xNN.
std::string Escaped(const char* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x20 && b <= 0x7E && b != '\\') {
      text += static_cast<char>(b);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02X", b);
      text += hex;
    }
  }
  return text;
}

std::string Escaped(const std::string& bytes) {
  return Escaped(bytes.data(), bytes.size());
}

std::string Hex(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02X", static_cast<uint8_t>(c));
    text += hex;
  }
  return text;
}

// "track 5", "tracks 1-69" (every index), "tracks 1-69, every odd one" (every
// second index, three or more), otherwise "tracks 1-3, 7, 9".
std::string TrackSet(const std::vector<int>& tracks) {
  char text[64];
  const size_t n = tracks.size();
  if (n == 1) {
    std::snprintf(text, sizeof(text), "track %d", tracks[0]);
    return text;
  }
  const int step = tracks[1] - tracks[0];
  bool even_steps = step == 1 || (step == 2 && n >= 3);
  for (size_t i = 1; even_steps && i < n; ++i) {
    even_steps = tracks[i] - tracks[i - 1] == step;
  }
  if (even_steps) {
    std::snprintf(text, sizeof(text), "tracks %d-%d%s", tracks[0],
                  tracks[n - 1],
                  step == 1            ? ""
                  : tracks[0] % 2 == 0 ? ", every even one"
                                       : ", every odd one");
    return text;
  }
  std::string list = "tracks ";
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j + 1 < n && tracks[j + 1] == tracks[j] + 1) ++j;
    if (i > 0) list += ", ";
    std::snprintf(text, sizeof(text), i == j ? "%d" : "%d-%d", tracks[i],
                  tracks[j]);
    list += text;
    i = j + 1;
  }
  return list;
}

// "3", "1-4, 7" for increasing numbers.
std::string NumberRuns(const std::vector<int>& numbers) {
  std::string text;
  char part[32];
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    std::snprintf(part, sizeof(part), i == j ? "%s%d" : "%s%d-%d",
                  i == 0 ? "" : ", ", numbers[i], numbers[j]);
    text += part;
    i = j + 1;
  }
  return text;
}

void PutSector(int track, int r) {
  std::printf("track %d (C%d H%d) R%d", track, track / 2, track % 2, r);
}

void PutRange(const char* field, int low, int high) {
  if (low == high) {
    std::printf("%s %d", field, low);
  } else {
    std::printf("%s %d-%d", field, low, high);
  }
}

void PutTrackLine(const std::vector<int>& tracks, const TrackShape& shape) {
  std::printf("  %s: %lld sector%s, ", TrackSet(tracks).c_str(),
              static_cast<long long>(shape.sectors),
              shape.sectors == 1 ? "" : "s");
  PutRange("R", shape.min_r, shape.max_r);
  std::fputs(", ", stdout);
  PutRange("N", shape.min_n, shape.max_n);
  if (shape.density == Density::kFm) std::fputs(", FM", stdout);
  if (shape.density == Density::kMixed) std::fputs(", FM and MFM", stdout);
  std::putchar('\n');
}

// The track lines: tracks of one shape share a line while their indexes
// step evenly, by one, or by two over absent tracks between them.
void PutTracks(const std::vector<TrackSurvey>& tracks) {
  if (tracks.empty()) {
    std::puts("  tracks: none");
    return;
  }
  size_t i = 0;
  while (i < tracks.size()) {
    std::vector<int> run = {tracks[i].index};
    size_t j = i + 1;
    if (j < tracks.size() && tracks[j].shape == tracks[i].shape &&
        tracks[j].index - tracks[i].index <= 2) {
      const int step = tracks[j].index - tracks[i].index;
      while (j < tracks.size() && tracks[j].shape == tracks[i].shape &&
             tracks[j].index - run.back() == step) {
        run.push_back(tracks[j].index);
        ++j;
      }
    }
    PutTrackLine(run, tracks[i].shape);
    i = j;
  }
}

// "  deleted data: TRACKS: R LIST", tracks with the same list sharing a line.
void PutDeleted(const std::vector<TrackSurvey>& tracks) {
  std::vector<std::pair<std::string, std::vector<int>>> lines;
  for (const TrackSurvey& track : tracks) {
    if (track.deleted_r.empty()) continue;
    std::vector<int> r = track.deleted_r;
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    const std::string list = NumberRuns(r);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.first == list;
    });
    if (it == lines.end()) {
      lines.push_back({list, {track.index}});
    } else {
      it->second.push_back(track.index);
    }
  }
  for (const auto& line : lines) {
    std::printf("  deleted data: %s: R %s\n", TrackSet(line.second).c_str(),
                line.first.c_str());
  }
}

void PutCut(const CutSurvey& cut) {
  const diskimage::SpanReport& report = cut.report;
  std::printf("  cut %s: ", cut.row->name);
  if (cut.outcome == CutOutcome::kReads) {
    std::printf("reads, %d bytes from ", cut.row->length);
    PutSector(cut.row->track, cut.row->sector);
  } else {
    PutSector(report.stop_track, report.stop_r);
    if (report.stop_got == 0) {
      std::fputs(" missing", stdout);
    } else {
      std::printf(" short, %d of %d bytes", report.stop_got, cut.want);
    }
    std::fputs(cut.outcome == CutOutcome::kSkipped
                   ? "; d88cut skips this file"
                   : "; d88cut pads this file with zeros from here",
               stdout);
  }
  // d88cut warns of unreadable sectors only in a file it writes.
  if (report.error_pieces > 0 && cut.outcome != CutOutcome::kSkipped) {
    if (report.error_pieces == 1) {
      std::fputs("; holds 1 unreadable sector: ", stdout);
    } else {
      std::printf("; holds %d unreadable sectors, the first ",
                  report.error_pieces);
    }
    PutSector(report.error_track, report.error_r);
    std::printf(", %s (0x%02X)", StatusName(report.error_status),
                report.error_status);
  }
  std::putchar('\n');
}

void PutFinding(int image, const Finding& finding) {
  std::printf("  unusual: image %d", image);
  if (!finding.tracks.empty()) {
    std::printf(" %s", TrackSet(finding.tracks).c_str());
  }
  std::printf(": %s\n", finding.what.c_str());
}

const char* DiskName(Disk disk) {
  return disk == Disk::kDiskA   ? "Disk A"
         : disk == Disk::kDiskB ? "Disk B"
                                : "neither";
}

const char* WriteProtectName(int flag) {
  return flag == 0                            ? "off"
         : flag == diskimage::kWriteProtected ? "on"
                                              : "other";
}

void PutImage(const ImageSurvey& image, diskimage::ImageFormat format) {
  std::printf("\nimage %d\n  offset: %d\n", image.index, image.offset);
  if (!image.header_read) {
    std::puts("  header: unreadable");
    return;
  }
  std::printf("  disk size: %lld\n", static_cast<long long>(image.disk_size));
  std::printf("  media type: 0x%02X (%s)\n", image.media_type,
              MediaName(image.media_type));
  std::printf("  write protect: 0x%02X (%s)\n", image.write_protect,
              WriteProtectName(image.write_protect));
  std::printf("  name: \"%s\"\n", Escaped(image.name).c_str());
  if (image.format == diskimage::ImageFormat::kImageDisk) {
    std::printf("  comment: \"%s\"\n", Escaped(image.comment).c_str());
  }
  if (format == diskimage::ImageFormat::kD88 &&
      image.table_length != diskimage::kTrackCount) {
    std::printf("  track table: %d entries\n", image.table_length);
  }
  switch (image.boot) {
    case BootRecord::kRead:
      std::printf("  boot label: \"%s\"\n", Escaped(image.label).c_str());
      break;
    case BootRecord::kShort:
      std::printf(
          "  boot label: unreadable, track 0 (C0 H0) R1 short, %d of %d "
          "bytes\n",
          image.boot_got, kBootRecordSize);
      break;
    case BootRecord::kMissing:
      std::puts("  boot label: unreadable, track 0 (C0 H0) R1 missing");
      break;
  }
  std::printf("  disk: %s\n", DiskName(image.disk));
  PutTracks(image.tracks);
  PutDeleted(image.tracks);
  for (const CutSurvey& cut : image.cuts) PutCut(cut);
  for (const Finding& finding : image.findings) {
    PutFinding(image.index, finding);
  }
  if (image.findings.empty()) std::puts("  unusual: none");
}

// ---- JSON ------------------------------------------------------------------

// Bytes that may not be printable ASCII: the escaped text of the text
// report, and every byte in hexadecimal.
Json BytesJson(const std::string& bytes) {
  return Json{{"text", Escaped(bytes)}, {"hex", Hex(bytes)}};
}

Json FindingsJson(const std::vector<Finding>& findings) {
  Json list = Json::array();
  for (const Finding& finding : findings) {
    list.push_back({{"kind", FindingKindName(finding.kind)},
                    {"tracks", finding.tracks},
                    {"text", finding.what}});
  }
  return list;
}

const char* DensityName(Density density) {
  return density == Density::kMfm  ? "MFM"
         : density == Density::kFm ? "FM"
                                   : "mixed";
}

Json TrackJson(const TrackSurvey& track) {
  const TrackShape& shape = track.shape;
  Json sectors = Json::array();
  for (const diskimage::SectorRecord& s : track.sectors) {
    sectors.push_back(
        {{"c", s.c},
         {"h", s.h},
         {"r", s.r},
         {"n", s.n},
         {"sector_count", s.sector_count},
         {"density", s.density == diskimage::kDensityFm ? "FM" : "MFM"},
         {"deleted", s.deleted == diskimage::kDeletedMark},
         {"status", s.status},
         {"status_name", StatusName(s.status)},
         {"unreadable", diskimage::IsErrorStatus(s.status)},
         {"data_length", s.data_length}});
  }
  return {{"index", track.index},
          {"cylinder", track.index / 2},
          {"head", track.index % 2},
          {"records", shape.sectors},
          {"end", track.end},
          {"shape",
           {{"sectors", shape.sectors},
            {"r_min", shape.min_r},
            {"r_max", shape.max_r},
            {"n_min", shape.min_n},
            {"n_max", shape.max_n},
            {"density", DensityName(shape.density)}}},
          {"sectors", sectors},
          {"sectors_not_listed",
           shape.sectors - static_cast<int64_t>(track.sectors.size())},
          {"deleted_data_r", track.deleted_r}};
}

Json CutJson(const CutSurvey& cut) {
  const diskimage::SpanReport& report = cut.report;
  Json stop = nullptr;
  if (cut.outcome != CutOutcome::kReads) {
    stop = {{"track", report.stop_track}, {"cylinder", report.stop_c},
            {"head", report.stop_h},      {"r", report.stop_r},
            {"got", report.stop_got},     {"want", cut.want}};
  }
  Json first_unreadable = nullptr;
  if (report.error_pieces > 0) {
    first_unreadable = {{"track", report.error_track},
                        {"r", report.error_r},
                        {"status", report.error_status},
                        {"status_name", StatusName(report.error_status)}};
  }
  return {{"name", cut.row->name},
          {"track", cut.row->track},
          {"r", cut.row->sector},
          {"length", cut.row->length},
          {"outcome", cut.outcome == CutOutcome::kReads     ? "reads"
                      : cut.outcome == CutOutcome::kSkipped ? "skipped"
                                                            : "padded"},
          {"stop", stop},
          {"unreadable_sectors", report.error_pieces},
          {"first_unreadable", first_unreadable},
          {"d88cut_warns_unreadable",
           report.error_pieces > 0 && cut.outcome != CutOutcome::kSkipped}};
}

Json ImageJson(const ImageSurvey& image) {
  Json json = {{"index", image.index},
               {"offset", image.offset},
               {"header_readable", image.header_read}};
  if (!image.header_read) return json;
  json["disk_size"] = image.disk_size;
  json["media_type"] = image.media_type;
  json["media_kind"] = MediaName(image.media_type);
  json["write_protect"] = image.write_protect;
  json["write_protected"] = image.write_protect == diskimage::kWriteProtected;
  json["name"] = BytesJson(image.name);
  if (image.format == diskimage::ImageFormat::kImageDisk) {
    json["comment"] = BytesJson(image.comment);
  }
  json["track_table_entries"] = image.table_length;
  Json boot = {{"status", image.boot == BootRecord::kRead    ? "read"
                          : image.boot == BootRecord::kShort ? "short"
                                                             : "missing"},
               {"got", image.boot == BootRecord::kRead ? kBootRecordSize
                                                       : image.boot_got}};
  boot["label"] =
      image.boot == BootRecord::kRead ? BytesJson(image.label) : Json(nullptr);
  json["boot_record"] = boot;
  json["disk"] = DiskName(image.disk);
  Json tracks = Json::array();
  for (const TrackSurvey& track : image.tracks) {
    tracks.push_back(TrackJson(track));
  }
  json["tracks"] = tracks;
  Json cuts = Json::array();
  for (const CutSurvey& cut : image.cuts) cuts.push_back(CutJson(cut));
  json["cuts"] = cuts;
  json["findings"] = FindingsJson(image.findings);
  json["usual"] = image.findings.empty();
  return json;
}

// The fields of a file entry after its path (and member).
Json FileJson(const FileSurvey& file) {
  const bool raw = file.format == diskimage::ImageFormat::kRaw2D;
  Json json = {{"opened", true},
               {"size", file.size},
               {"format", FormatName(file.format)}};
  if (raw) {
    json["geometry"] = {{"cylinders", diskimage::kRaw2DCylinders},
                        {"heads", diskimage::kRaw2DHeads},
                        {"sectors", diskimage::kRaw2DSectors},
                        {"sector_size", diskimage::kRaw2DSectorSize}};
  }
  json["image_count"] = file.image_count;
  json["image_limit_reached"] = file.image_count == diskimage::kMaxImages;
  json["findings"] = FindingsJson(file.findings);
  return json;  // "images" follows (JsonStream::BeginFile)
}

// The JSON document, written as it is made.  nlohmann-json writes every
// value; only the brackets of the two lists that grow with the input, the
// files and each file's images, are written here, so that one image at a
// time is held in memory however many the files hold.
class JsonStream {
 public:
  void BeginDocument() { Put("{\"files\":["); }
  void EndDocument() { Put("]}\n"); }

  // A file entry without images (one that cannot be opened).
  void File(const Json& file) {
    Separate(&files_);
    Put(file.dump());
  }

  // A file entry, an object, whose "images" list Image and EndFile write.
  void BeginFile(const Json& file) {
    Separate(&files_);
    std::string text = file.dump();
    text.pop_back();  // the closing brace of the object
    Put(text);
    Put(",\"images\":[");
    images_ = 0;
  }
  void Image(const Json& image) {
    Separate(&images_);
    Put(image.dump());
  }
  void EndFile() { Put("]}"); }

 private:
  void Separate(int* count) {
    if ((*count)++ > 0) Put(",");
  }
  static void Put(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }

  int files_ = 0;
  int images_ = 0;
};

// ---- the command -----------------------------------------------------------

struct Options {
  bool json = false;
  bool help = false;
  bool version = false;
  const char* unknown = nullptr;  // the first unknown option
  std::vector<const char*> files;
};

// Options may stand anywhere before "--"; "-" alone is a file name.
Options ParseOptions(int argc, char** argv) {
  Options options;
  bool more_options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!more_options || arg[0] != '-' || arg[1] == '\0') {
      options.files.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      more_options = false;
    } else if (std::strcmp(arg, "--json") == 0) {
      options.json = true;
    } else if (std::strcmp(arg, "--help") == 0) {
      options.help = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      options.version = true;
    } else if (options.unknown == nullptr) {
      options.unknown = arg;
    }
  }
  return options;
}

// Where the report goes: the JSON document when `json` is not null, else
// text, whose blocks (one for each file, and for each member of an archive)
// are set apart by blank lines.
struct Output {
  JsonStream* json = nullptr;
  bool wrote_block = false;
};

// Starts a text block for `path` and, for an archive member, `member`.
void BeginTextBlock(const char* path, const std::string* member, Output* out) {
  if (out->wrote_block) std::putchar('\n');
  out->wrote_block = true;
  std::printf("file: %s\n", Escaped(path).c_str());
  if (member != nullptr) std::printf("member: %s\n", Escaped(*member).c_str());
}

// The start of a file entry of the JSON report: its path and, for an
// archive member, the member's name.
Json EntryJson(const char* path, const std::string* member) {
  Json json = {{"path", BytesJson(path)}};
  if (member != nullptr) json["member"] = BytesJson(*member);
  return json;
}

// Reports the file g_reader has open, surveyed into `file`.
void ReportSurveyed(const char* path, const std::string* member,
                    const FileSurvey& file, Output* out) {
  if (out->json != nullptr) {
    Json entry = EntryJson(path, member);
    entry.update(FileJson(file));
    out->json->BeginFile(entry);
  } else {
    BeginTextBlock(path, member, out);
    std::printf(
        "file size: %lld\nformat: %s\nimages: %d%s\n",
        static_cast<long long>(file.size),
        file.format == diskimage::ImageFormat::kRaw2D ? kRaw2DFormat
                                                      : FormatName(file.format),
        file.image_count,
        file.image_count == diskimage::kMaxImages ? " (no more are listed)"
                                                  : "");
    for (const Finding& finding : file.findings) {
      std::printf("unusual: %s\n", finding.what.c_str());
    }
  }

  ImageSurvey image;
  for (int i = 0; i < file.image_count; ++i) {
    SurveyImage(i, file.size, &image);
    if (out->json != nullptr) {
      out->json->Image(ImageJson(image));
    } else {
      PutImage(image, file.format);
    }
  }
  if (out->json != nullptr) out->json->EndFile();
}

// Reports `problem` with `path` (and `member`) on standard error, and as an
// entry that was not opened in the JSON report.
void ReportProblem(const char* path, const std::string* member,
                   const std::string& problem, Output* out) {
  if (member != nullptr) {
    std::fprintf(stderr, "d88info: %s: %s: %s\n", path, member->c_str(),
                 problem.c_str());
  } else {
    std::fprintf(stderr, "d88info: %s: %s\n", path, problem.c_str());
  }
  if (out->json != nullptr) {
    Json entry = EntryJson(path, member);
    entry["opened"] = false;
    entry["error"] = problem;
    out->json->File(entry);
  }
}

// Reports each member of the archive `path`: a disk image as a file, one
// passed over by name, one that could not be read on standard error.
// Returns false when a member or the archive could not be read, or the
// archive holds no disk image.
bool ReportArchive(const char* path, Output* out) {
  bool all_read = true;
  const ArchiveWalk walk =
      WalkArchive(path, &g_reader, [&](const ArchiveMember& member) {
        FileSurvey file;
        switch (member.state) {
          case MemberState::kImage:
            SurveyOpenFile(static_cast<int64_t>(member.size), &file);
            ReportSurveyed(path, &member.name, file, out);
            break;
          case MemberState::kPassedOver:
            if (out->json != nullptr) {
              Json entry = EntryJson(path, &member.name);
              entry["opened"] = false;
              entry["passed_over"] = true;
              out->json->File(entry);
            } else {
              BeginTextBlock(path, &member.name, out);
              std::puts("passed over: not a disk image");
            }
            break;
          case MemberState::kEncrypted:
          case MemberState::kTooLarge:
          case MemberState::kUnreadable:
            ReportProblem(path, &member.name, MemberProblem(member), out);
            all_read = false;
            break;
        }
      });
  if (!walk.damage.empty()) {
    ReportProblem(path, nullptr, walk.damage, out);
    return false;
  }
  if (walk.image_members == 0) {
    ReportProblem(path, nullptr, kNoDiskImageText, out);
    return false;
  }
  return all_read;
}

// Reports one file, or each member of an archive, on standard output.
// Returns false when it cannot be opened, or an archive cannot be read in
// full.
bool ReportFile(const char* path, Output* out) {
  if (ArchiveKindOfFile(path) != ArchiveKind::kNone) {
    return ReportArchive(path, out);
  }
  FileSurvey file;
  if (!SurveyFile(path, &file)) {
    std::fprintf(stderr, "d88info: cannot open %s\n", path);
    if (out->json != nullptr) {
      out->json->File({{"path", BytesJson(path)},
                       {"opened", false},
                       {"error", "cannot open"}});
    }
    return false;
  }
  ReportSurveyed(path, nullptr, file, out);
  return true;
}

}  // namespace

int RunD88Info(int argc, char** argv) {
  // A run before this one may have left the error flag of standard output
  // set; this run answers only for its own output.
  std::clearerr(stdout);
  const Options options = ParseOptions(argc, argv);
  if (options.unknown != nullptr) {
    std::fprintf(stderr, "d88info: unknown option: %s\n", options.unknown);
    std::fputs(kUsage, stderr);
    return 1;
  }
  int status = 0;
  if (options.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
  } else if (options.version) {
    std::puts("d88info " D88CUT_VERSION);
  } else if (options.files.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  } else {
    JsonStream stream;
    Output out;
    if (options.json) out.json = &stream;
    if (out.json != nullptr) out.json->BeginDocument();
    for (const char* file : options.files) {
      if (!ReportFile(file, &out)) status = 1;
    }
    if (out.json != nullptr) out.json->EndDocument();
    g_reader.Open(nullptr);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("d88info: cannot write standard output\n", stderr);
    status = 1;
  }
  return status;
}
