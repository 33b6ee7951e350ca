// SPDX-License-Identifier: MIT
#include "d88info/text_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "d88info/text_pieces.h"
#include "tool/shift_jis.h"
#include "tool/x1_names.h"

namespace {

// Prints the survey's structures to stdout as a plain text report, one entry per file or archive
// member. BeginEntry writes the heading, File the facts of the whole file, and Image the facts of
// one image from its header down to its findings, with the helpers here formatting single lines.
// Stored names are printed as escaped bytes first, and PutText may then add their readable text in
// parentheses. That choice rests on the text form of stdout, which Form decides once and keeps in
// form_, so a method that reads form_ directly must have called Form before.
void PutSector(int track, int r) {
  std::fputs(SectorText(track, r).c_str(), stdout);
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
    // Holds at least one track, as TrackSet requires.
    std::vector<int> run = {tracks[i].index};
    size_t j = i + 1;
    // The next listed track fixes the step. A step of 2 can only pass over an absent track, since
    // a present one would itself be the next entry, and one of another shape ends the run.
    if (j < tracks.size() && tracks[j].shape == tracks[i].shape &&
        tracks[j].index - tracks[i].index <= 2) {
      const int step = tracks[j].index - tracks[i].index;
      // Starts again at the track just tested, so that the loop also adds it. Indexes 1, 2, 3, 5
      // of one shape give a run of 1 to 3, and 5 opens the next line.
      while (j < tracks.size() && tracks[j].shape == tracks[i].shape &&
             tracks[j].index - run.back() == step) {
        run.push_back(tracks[j].index);
        ++j;
      }
    }
    std::printf("  %s: %s\n", TrackSet(run).c_str(),
                ShapeText(tracks[i].shape).c_str());
    i = j;
  }
}

// "  deleted data: TRACKS: R LIST", tracks with the same list sharing a line.
void PutDeleted(const std::vector<TrackSurvey>& tracks) {
  // A vector and not a map, so the lines keep the order in which their lists first appear.
  std::vector<std::pair<std::string, std::vector<int>>> lines;
  for (const TrackSurvey& track : tracks) {
    if (track.deleted_r.empty()) continue;
    std::vector<int> r = track.deleted_r;
    // NumberRuns needs increasing numbers, while records may come in any order and repeat: 3, 1,
    // 2, 2 becomes "1-3".
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    const std::string list = NumberRuns(r);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.first == list;
    });
    if (it == lines.end()) {
      lines.push_back({list, {track.index}});
    } else {
      // Tracks arrive in increasing index, as SurveyTracks stores them, so each line's list suits
      // TrackSet without sorting.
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
  if (cut.outcome.read == SpanRead::kWhole) {
    std::printf("reads, %d bytes from ", cut.row->length);
    PutSector(cut.row->track, cut.row->sector);
  } else {
    PutSector(report.stop_track, report.stop_r);
    // No byte at the stopping sector means it is missing; some bytes, but fewer than wanted, mean
    // it is short.
    if (report.stop_got == 0) {
      std::fputs(" missing", stdout);
    } else {
      std::printf(" short, %d of %d bytes", report.stop_got, cut.outcome.want);
    }
    std::fputs(cut.outcome.read == SpanRead::kSkipped
                   ? "; d88cut skips this file"
                   : "; d88cut pads this file with zeros from here",
               stdout);
  }
  // Independent of the outcome above: a cut that reads whole can still hold sectors with an error
  // status, so this part may follow either wording.
  if (cut.outcome.warns_unreadable) {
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

// A file's date as "2022-02-02 Wed 21:33", or "date " and its bytes in hex
// where they do not read as a date.
std::string DateText(const std::string& date) {
  const std::string text = HuDateText(date);
  if (!text.empty()) return text;
  std::string bytes = "date";
  // Shows the raw bytes, so that a field that is no date is not lost: five zero bytes, with month
  // 0, give "date 00 00 00 00 00".
  for (const char c : date) bytes += Printf(" %02X", static_cast<uint8_t>(c));
  return bytes;
}

void PutFinding(int image, const Finding& finding) {
  std::printf("  unusual: image %d", image);
  // A finding without tracks is printed for the image alone; TrackSet must not be given an empty
  // list.
  if (!finding.tracks.empty()) {
    std::printf(" %s", TrackSet(finding.tracks).c_str());
  }
  std::printf(": %s\n", finding.what.c_str());
}

// The header fields of an HFE file, on one line.
void PutHfeHeader(const diskimage::HfeHeader& h) {
  std::printf(
      "  hfe: version %d, revision %d, %d cylinders, %d sides, %d kbit/s, "
      "interface mode 0x%02X, encoding 0x%02X, %s step, write allowed "
      "0x%02X\n",
      h.version, h.revision, h.cylinders, h.sides, h.bit_rate, h.interface_mode,
      h.encoding, h.step == 0x00 ? "double" : "single", h.write_allowed);
}

}  // namespace

TextForm TextReport::Form() {
  // Decided at first use and then kept, so that one report does not change its form midway.
  if (!form_decided_) {
    form_ = ReportTextForm(stdout);
    form_decided_ = true;
  }
  return form_;
}

void TextReport::PutText(const std::string& field, bool x1) {
  // Nothing is added in this form. The call also settles form_ for the direct uses below.
  if (Form() == TextForm::kShiftJis) return;
  const std::string text = x1 ? X1NameText(field) : ShiftJisName(field);
  // An empty conversion means there is no readable text to add, and the escaped bytes already
  // printed stand alone.
  if (text.empty()) return;
  if (form_ == TextForm::kShiftJisText) {
    // The field's own bytes are its text in code page 932.
    const std::string bytes = field.substr(0, field.find_last_not_of('\0') + 1);
    std::printf(" (%s)", bytes.c_str());
    return;
  }
  const std::string shown = " (" + text + ")";
  WriteUtf8OrBytes(stdout, form_, shown, shown);
}

// "  boot program: "NAME", SIZE bytes, load 0xLLLL, exec 0xEEEE, from
// logical sector S".
void TextReport::PutBootProgram(const BootProgram& program) {
  std::printf("  boot program: \"%s\"", Escaped(program.name).c_str());
  PutText(program.name, true);
  std::printf(", %d bytes, load 0x%04X, exec 0x%04X, from logical sector %d\n",
              program.size, program.load, program.exec, program.start_sector);
}

// "  files: N", then a line for each file: its mode letters, name, size,
// addresses, date and the tracks of its clusters.
void TextReport::PutFiles(const HuBasicDisk& disk) {
  if (disk.files.empty()) {
    std::puts("  files: none");
    return;
  }
  std::printf("  files: %zu, Hu-BASIC %s layout\n", disk.files.size(),
              disk.layout.name);
  for (const HuFile& file : disk.files) {
    // Each cluster has its own list of tracks and clusters may share one, so the lists are joined,
    // sorted and freed of repeats for TrackSet: 2, 2, 3 becomes "tracks 2-3".
    std::vector<int> tracks;
    for (const std::vector<int>& of_cluster : file.tracks) {
      tracks.insert(tracks.end(), of_cluster.begin(), of_cluster.end());
    }
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    const std::string size =
        file.size == 0 ? "size not stated" : Printf("%d bytes", file.size);
    // An empty list must be caught here, because TrackSet reads the first track without a test.
    const std::string where = tracks.empty() ? "no track" : TrackSet(tracks);
    const std::string name = HuFileName(file);
    std::printf("    %s \"%s\"", ModeLetters(file.mode).c_str(),
                Escaped(name).c_str());
    PutText(name, true);
    std::printf(", %s, load 0x%04X, exec 0x%04X, %s, %s", size.c_str(),
                file.load, file.exec, DateText(file.date).c_str(),
                where.c_str());
    // Ends the line as well; nothing printed for the file before this has a newline.
    PutHostFile(file);
  }
}

// "; as "HOST", N bytes" after a file, "; as folder "HOST"" after a
// directory: what d88cut --files writes of it, the host name in UTF-8 where
// the report takes it, otherwise escaped with its katakana as their
// single bytes.
void TextReport::PutHostFile(const HuFile& file) {
  const bool folder = (file.mode & kHuModeDirectory) != 0;
  const std::string head = folder ? "; as folder \"" : "; as \"";
  // Both forms carry the closing quote and the newline. A directory has no byte count.
  const std::string tail =
      folder ? "\"\n" : "\", " + std::to_string(file.bytes.size()) + " bytes\n";
  WriteUtf8OrBytes(stdout, Form(), head + file.host_name + tail,
                   head + Escaped(HostNameShiftJis(file.host_name)) + tail);
}

void TextReport::BeginEntry(const char* path, const std::string* member) {
  // Puts a blank line between entries, with none before the first.
  if (wrote_entry_) std::putchar('\n');
  wrote_entry_ = true;
  std::fputs("file: ", stdout);
  WriteShownText(stdout, Form(), path, kBackslashSeparates);
  std::putchar('\n');
  if (member != nullptr) {
    std::fputs("member: ", stdout);
    // A member name that reads as Shift-JIS is shown like a header field, as escaped bytes with
    // its text after them. The kShiftJis form takes this branch for every name.
    if (Form() == TextForm::kShiftJis || !ShiftJisName(*member).empty()) {
      std::fputs(Escaped(*member).c_str(), stdout);
      PutText(*member);
    } else {
      // A name stored as Unicode is UTF-8, shown as a path is.
      WriteShownText(stdout, form_, *member, false);
    }
    std::putchar('\n');
  }
}

void TextReport::File(const FileSurvey& file) {
  std::printf(
      "file size: %lld\nformat: %s\nimages: %d%s\n",
      static_cast<long long>(file.size), FormatText(file.format).c_str(),
      file.image_count,
      file.image_count == diskimage::kMaxImages ? " (no more are listed)" : "");
  for (const Finding& finding : file.findings) {
    std::printf("unusual: %s\n", finding.what.c_str());
  }
}

void TextReport::PassedOver() { std::puts("passed over: not a disk image"); }

void TextReport::Image(const ImageSurvey& image) {
  std::printf("\nimage %d\n  offset: %d\n", image.index, image.offset);
  // The survey stopped at this header, so the fields below hold defaults and not facts of the
  // image.
  if (!image.header_read) {
    std::puts("  header: unreadable");
    return;
  }
  std::printf("  disk size: %lld\n", static_cast<long long>(image.disk_size));
  std::printf("  media type: 0x%02X (%s)\n", image.media_type,
              MediaName(image.media_type));
  std::printf("  write protect: 0x%02X (%s)\n", image.write_protect,
              WriteProtectName(image.write_protect));
  std::printf("  name: \"%s\"", Escaped(image.name).c_str());
  PutText(image.name);
  std::putchar('\n');
  if (image.format == diskimage::ImageFormat::kImageDisk) {
    std::printf("  comment: \"%s\"\n", Escaped(image.comment).c_str());
  }
  // A version of 0 is taken to mean that the image has no HFE header to show.
  if (image.hfe.version != 0) PutHfeHeader(image.hfe);
  // The usual table length goes without a line, and other formats are not reported on here.
  if (image.format == diskimage::ImageFormat::kD88 &&
      image.table_length != diskimage::kTrackCount) {
    std::printf("  track table: %d entries\n", image.table_length);
  }
  switch (image.boot) {
    case BootRecord::kRead:
      std::printf("  boot label: \"%s\"", Escaped(image.label).c_str());
      PutText(image.label);
      std::putchar('\n');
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
  // Set by SurveyBootRecord when the boot record was read whole, so this line does not follow an
  // unreadable label.
  if (image.x1_boot) PutBootProgram(image.boot_program);
  std::printf("  disk: %s\n", DiskName(image.disk));
  PutTracks(image.tracks);
  PutDeleted(image.tracks);
  if (image.hubasic) PutFiles(image.file_system);
  // SurveyCuts fills the list for a Disk A alone; for other disks the loop prints nothing.
  for (const CutSurvey& cut : image.cuts) PutCut(cut);
  for (const Finding& finding : image.findings) {
    PutFinding(image.index, finding);
  }
  // File system findings are in the same list, so "none" speaks for them too.
  if (image.findings.empty()) std::puts("  unusual: none");
}
