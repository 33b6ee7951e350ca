// SPDX-License-Identifier: MIT
#include "d88info/json_report.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d88info/findings.h"
#include "d88info/text_pieces.h"
#include "nlohmann/json.hpp"

namespace {

using Json = nlohmann::ordered_json;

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

// The start of an entry: the file's path and, for an archive member, the
// member's name.
Json EntryJson(const char* path, const std::string* member) {
  Json json = {{"path", BytesJson(path)}};
  if (member != nullptr) json["member"] = BytesJson(*member);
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
  return json;  // "images" follows (JsonReport::BeginFile)
}

void Put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

void JsonReport::BeginDocument() { Put("{\"files\":["); }

void JsonReport::EndDocument() { Put("]}\n"); }

void JsonReport::Problem(const char* path, const std::string* member,
                         const std::string& problem) {
  Json entry = EntryJson(path, member);
  entry["opened"] = false;
  entry["error"] = problem;
  Separate(&files_);
  Put(entry.dump());
}

void JsonReport::PassedOver(const char* path, const std::string& member) {
  Json entry = EntryJson(path, &member);
  entry["opened"] = false;
  entry["passed_over"] = true;
  Separate(&files_);
  Put(entry.dump());
}

void JsonReport::BeginFile(const char* path, const std::string* member,
                           const FileSurvey& file) {
  Json entry = EntryJson(path, member);
  entry.update(FileJson(file));
  Separate(&files_);
  std::string text = entry.dump();
  text.pop_back();  // the closing brace of the object
  Put(text);
  Put(",\"images\":[");
  images_ = 0;
}

void JsonReport::Image(const ImageSurvey& image) {
  Separate(&images_);
  Put(ImageJson(image).dump());
}

void JsonReport::EndFile() { Put("]}"); }

void JsonReport::Separate(int* count) {
  if ((*count)++ > 0) Put(",");
}
