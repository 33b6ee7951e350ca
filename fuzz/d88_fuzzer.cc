// SPDX-License-Identifier: MIT
// libFuzzer target, end to end: the input is a file on disk.  The target
// drives every member of D88Reader over it (fuzz/reader_check.h) and runs the
// d88cut command on it, and checks each result against a small model of the
// format (fuzz/d88_model.h) written from the layout that
// diskimage/d88_reader.h describes, so that a wrong answer is a finding just
// like a crash: a count out of range, a byte the file does not hold, a byte
// written past what a call may touch, a cut file or message the disk does not
// justify.
//
// The cut pass runs RunD88Cut, the tool's own code path, in a scratch
// directory made at startup; standard output and standard error go to files
// there while it runs, and are compared with the expected messages.  The
// input's file name and bytes come from d88fuzz::MakeInput, so that raw 2D
// images are cut too.

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "d88info/d88info.h"
#include "diskimage/d88_reader.h"
#include "diskimage/image_formats.h"
#include "fuzz/d88_model.h"
#include "fuzz/hfe_check.h"
#include "fuzz/reader_check.h"
#include "fuzz/x1_model.h"
#include "tool/d88cut.h"

namespace {

#define CHECK D88FUZZ_CHECK

// Larger inputs are skipped: they add run time, not new paths.
constexpr size_t kMaxInputSize = 1 << 20;

// The tool's pieces and messages, as d88cut's README and tests state them.
struct Piece {
  const char* name;
  int track, r, length;
};
constexpr Piece kPieces[] = {
    {"PROG1", 0, 2, 0x3700},    {"PROG2", 67, 5, 0x3000},
    {"OPMDRV", 45, 1, 0x800},   {"NORMAL", 3, 9, 0x9000},
    {"SASURAI", 42, 1, 0x3000}, {"POCO", 70, 5, 0x8800},
};
const char kDiskALabel[] = "MOLUVINE:X1  Sys";
const char kDiskBLabel[] = "DUVRA:X1     Sys";
const char kDiskAMessage[] =
    "Disk A \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";
const char kDiskBMessage[] =
    "Disk B \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";
const char kIncompleteMessage[] =
    " \x82\xCD\x95\x73\x8A\xAE\x91\x53\x82\xC5\x82\xB7.\n";
const char kUnreadableMessage[] =
    " \x82\xC9\x82\xCD\x83\x47\x83\x89\x81\x5B\x82\xCC\x82\xA0\x82\xE9\x83"
    "\x5A\x83\x4E\x83\x5E\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7.\n";

// The scratch directory of the cut pass, and the directory to return to.
std::string g_scratch;
int g_home_fd = -1;

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0) {
    bytes.append(chunk, got);
  }
  std::fclose(in);
  return bytes;
}

void RemoveCutFiles() {
  for (const Piece& piece : kPieces) {
    unlink((g_scratch + "/" + piece.name).c_str());
  }
}

void RemoveScratch() {
  RemoveCutFiles();
  for (const char* name :
       {"in.d88", "in.2d", "IN.2D", "in.2d.d88", "out", "err"}) {
    unlink((g_scratch + "/" + name).c_str());
  }
  std::filesystem::remove_all(g_scratch + "/files");
  rmdir(g_scratch.c_str());
}

// Runs `command` (RunD88Cut or RunD88Info) in the scratch directory with
// the arguments `args` after the command's name, with its standard output
// and standard error in the files "out" and "err" there.
int RunCommand(int (*command)(int, char**), const char* name,
               std::vector<std::string> args) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(1);
  const int saved_err = dup(2);
  const int out =
      open((g_scratch + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err =
      open((g_scratch + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CHECK(saved_out >= 0 && saved_err >= 0 && out >= 0 && err >= 0);
  CHECK(dup2(out, 1) == 1 && dup2(err, 2) == 2);
  close(out);
  close(err);
  CHECK(chdir(g_scratch.c_str()) == 0);

  args.insert(args.begin(), name);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status = command(static_cast<int>(args.size()), argv.data());

  std::fflush(stdout);
  std::fflush(stderr);
  CHECK(fchdir(g_home_fd) == 0);
  CHECK(dup2(saved_out, 1) == 1 && dup2(saved_err, 2) == 2);
  close(saved_out);
  close(saved_err);
  return status;
}

// The cut pass: what d88cut must print and leave, from the model, compared
// with what it did.
void CheckCut(const std::string& path, const uint8_t* data, size_t size) {
  d88model::Model model(data, size, path);
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
  for (int index = 0; index < model.ImageCount(); ++index) {
    model.Select(index);
    model.SetSectorRange(1, 16);
    uint8_t boot[256];
    d88model::Span span;
    if (model.ReadSectors(0, 0, 0, 1, 1, boot, 256, &span) == 0) continue;
    if (std::memcmp(boot + 1, kDiskBLabel, 16) == 0) out += kDiskBMessage;
    if (std::memcmp(boot + 1, kDiskALabel, 16) != 0) continue;
    out += kDiskAMessage;
    for (const Piece& piece : kPieces) {
      // Zeros wherever the disk delivered nothing.
      std::string bytes(static_cast<size_t>(piece.length), '\0');
      d88model::Span span;
      const int got = model.ReadSectors(
          piece.track, piece.track / 2, piece.track % 2, piece.r, 1,
          reinterpret_cast<uint8_t*>(bytes.data()), piece.length, &span);
      if (got == 0) continue;
      out += std::string("cutting ... ") + piece.name + "\n";
      if (got < piece.length)
        err += piece.name + std::string(kIncompleteMessage);
      // Bytes of a sector the dump marks unreadable reached the file.
      if (span.error_pieces > 0)
        err += piece.name + std::string(kUnreadableMessage);
      files[piece.name] = bytes;
    }
  }

  RemoveCutFiles();
  CHECK(RunCommand(RunD88Cut, "d88cut", {path}) == 0);
  CHECK(ReadWhole(g_scratch + "/out") == out);
  CHECK(ReadWhole(g_scratch + "/err") == err);
  for (const Piece& piece : kPieces) {
    const std::string file = g_scratch + "/" + piece.name;
    struct stat info;
    const bool exists = stat(file.c_str(), &info) == 0;
    CHECK(exists == (files.count(piece.name) == 1));
    if (exists) CHECK(ReadWhole(file) == files[piece.name]);
  }
}

// A host path in the form d88cut writes it to a pipe: each half-width
// katakana (U+FF61 to U+FF9F, in UTF-8) as its one Shift_JIS byte.
std::string ShiftJisPath(const std::string& path) {
  std::string bytes;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto b = [&path](size_t at) {
      return static_cast<uint8_t>(path[at]);
    };
    if (b(i) == 0xEF && i + 2 < path.size() &&
        (b(i + 1) == 0xBD || b(i + 1) == 0xBE)) {
      const int code = 0xF000 | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
      if (code >= 0xFF61 && code <= 0xFF9F) {
        bytes += static_cast<char>(0xA1 + (code - 0xFF61));
        i += 2;
        continue;
      }
    }
    bytes += path[i];
  }
  return bytes;
}

// The --files pass: what d88cut --files must print and write, from the
// model, compared with what it did, in the folder "files" of the scratch
// directory.
void CheckFiles(const std::string& path, const uint8_t* data, size_t size) {
  d88model::Model model(data, size, path);
  std::string out, err;
  std::map<std::string, std::string> files;
  int taken = 0;
  for (int index = 0; index < model.ImageCount(); ++index) {
    if (!model.Select(index)) continue;
    const d88model::HuDiskModel disk = d88model::HuDiskOf(model);
    const std::string folder = model.ImageCount() == 1
                                   ? std::string()
                                   : "image-" + std::to_string(index + 1) + "/";
    for (const d88model::HuFileModel& file : disk.files) {
      const std::string at = ShiftJisPath(folder + file.host_name);
      if ((file.mode & 0x80) != 0) {
        if (file.stop == d88model::kStopNone) continue;
        err += "d88cut: " + path + ": " + at +
               (file.stop == d88model::kStopLoop
                    ? ": the directory leads into one read before it; its "
                      "files are not taken\n"
                    : ": the directory lies more than 8 levels deep; its "
                      "files are not taken\n");
        continue;
      }
      ++taken;
      out += "cutting ... " + at + "\n";
      if (file.incomplete) err += at + kIncompleteMessage;
      if (file.unreadable) err += at + kUnreadableMessage;
      files[folder + file.host_name] = file.bytes;
    }
  }
  if (taken == 0) err += "d88cut: " + path + ": no Hu-BASIC file to take\n";
  const std::string dir = g_scratch + "/files";
  std::filesystem::remove_all(dir);
  CHECK(mkdir(dir.c_str(), 0700) == 0);
  CHECK(RunCommand(RunD88Cut, "d88cut", {"--files", "-C", "files", path}) ==
        (taken == 0 ? 1 : 0));
  CHECK(ReadWhole(g_scratch + "/out") == out);
  CHECK(ReadWhole(g_scratch + "/err") == err);
  size_t found = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++found;
    const std::string name =
        std::filesystem::relative(entry.path(), dir).generic_string();
    CHECK(files.count(name) == 1 &&
          ReadWhole(entry.path().string()) == files[name]);
  }
  CHECK(found == files.size());
  std::filesystem::remove_all(dir);
}

// Upper-case hex of `bytes`, as d88info's JSON gives a byte string.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// An integer member of a JSON object, or a value no member can have.
int64_t Int(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return INT64_MIN;
  return it->get<int64_t>();
}

// The findings of `kind` in an image's JSON.
int FindingsOfKind(const nlohmann::json& image, const char* kind) {
  int count = 0;
  for (const nlohmann::json& finding : image["findings"]) {
    if (finding.value("kind", "") == kind) ++count;
  }
  return count;
}

// The boot program and the Hu-BASIC files of one image's JSON against the
// model, which has the image selected.
void CheckInfoX1(const nlohmann::json& image, d88model::Model& model) {
  d88model::X1Boot boot;
  const nlohmann::json& program = image["boot_program"];
  if (!d88model::X1BootOf(model, &boot)) {
    CHECK(program.is_null());
  } else {
    CHECK(program.is_object() &&
          program["name"].value("hex", "?") == Hex(boot.name));
    CHECK(Int(program, "size") == boot.size &&
          Int(program, "load") == boot.load &&
          Int(program, "exec") == boot.exec &&
          Int(program, "start_sector") == boot.start_sector);
    CHECK(program.value("date_hex", "?") == Hex(boot.date));
  }
  const d88model::HuDiskModel disk = d88model::HuDiskOf(model);
  const bool walked = disk.present;
  const nlohmann::json& files = image["files"];
  CHECK(files.is_null() == !walked);
  CHECK(FindingsOfKind(image, "file_system_sector") ==
        (walked ? disk.sector_findings : 0));
  CHECK(FindingsOfKind(image, "file_chain") ==
        (walked ? disk.chain_findings : 0));
  CHECK(FindingsOfKind(image, "file_size") ==
        (walked ? disk.size_findings : 0));
  CHECK(FindingsOfKind(image, "shared_cluster") ==
        (walked ? disk.shared_findings : 0));
  CHECK(FindingsOfKind(image, "file_data") ==
        (walked ? disk.data_findings : 0));
  CHECK(FindingsOfKind(image, "directory_not_read") ==
        (walked ? disk.directory_findings : 0));
  if (!walked) return;
  CHECK(image["file_system"].value("layout", "?") == disk.layout);
  static const char* const kEnds[] = {
      "last",         "free", "reserved",     "past_last_cluster",
      "past_fat_end", "loop", "not_a_cluster"};
  CHECK(files.is_array() && files.size() == disk.files.size());
  for (size_t i = 0; i < disk.files.size(); ++i) {
    const d88model::HuFileModel& want = disk.files[i];
    const nlohmann::json& file = files[i];
    const std::string name =
        want.extension.empty() ? want.name : want.name + "." + want.extension;
    CHECK(Int(file, "entry") == want.entry && Int(file, "mode") == want.mode);
    CHECK(file["name"].value("hex", "?") == Hex(name));
    CHECK(Int(file, "size") == want.size && Int(file, "load") == want.load &&
          Int(file, "exec") == want.exec &&
          Int(file, "first_cluster") == want.first_cluster);
    CHECK(file["date"].value("hex", "?") == Hex(want.date));
    CHECK(file.value("chain_end", "?") == kEnds[want.end]);
    CHECK(file.value("host_name", "?") == want.host_name);
    CHECK((want.mode & 0x80) != 0
              ? file["written_bytes"].is_null()
              : Int(file, "written_bytes") ==
                    static_cast<int64_t>(want.bytes.size()));
    const nlohmann::json& clusters = file["clusters"];
    CHECK(clusters.is_array() && clusters.size() == want.clusters.size());
    for (size_t c = 0; c < want.clusters.size(); ++c) {
      const std::vector<int64_t>& records = want.records[c];
      const std::vector<int>& on = want.tracks[c];
      const int first = want.clusters[c] * 16;
      const int last = first + static_cast<int>(records.size()) - 1;
      CHECK(Int(clusters[c], "cluster") == want.clusters[c] &&
            Int(clusters[c], "track") == on.front());
      CHECK(Int(clusters[c], "r_first") == first % disk.track_sectors + 1 &&
            Int(clusters[c], "r_last") == last % disk.track_sectors + 1);
      CHECK(clusters[c]["tracks"] == nlohmann::json(on));
      const nlohmann::json& listed = clusters[c]["records"];
      CHECK(listed.is_array() && listed.size() == records.size());
      for (size_t k = 0; k < records.size(); ++k) {
        CHECK(records[k] < 0 ? listed[k].is_null()
                             : listed[k].is_number_integer() &&
                                   listed[k].get<int64_t>() == records[k]);
      }
    }
  }
}

// The JSON report of one image against the model, which has the image
// selected: header fields, every track that has records, the boot program
// and the Hu-BASIC files, and for a Disk A what each cut reads and whether
// d88cut warns of unreadable sectors.
void CheckInfoImage(const nlohmann::json& image, d88model::Model& model) {
  CHECK(image.is_object() && image.value("header_readable", false));
  // The field as it stands, unsigned (the reader's value is signed).
  CHECK(Int(image, "disk_size") ==
        static_cast<int64_t>(static_cast<uint32_t>(model.DiskSize())));
  CHECK(Int(image, "media_type") == model.MediaType());
  CHECK(Int(image, "write_protect") == model.WriteProtect());
  CHECK(Int(image, "track_table_entries") == model.TableLength());
  CHECK(image.contains("name") &&
        image["name"].value("hex", "?") == Hex(model.Name()));

  const nlohmann::json& tracks = image["tracks"];
  CHECK(tracks.is_array());
  size_t listed = 0;
  for (int t = 0; t < model.TableLength(); ++t) {
    int64_t end = 0;
    const int64_t walked = model.Walk(t, nullptr, 0, &end);
    if (walked == 0) continue;
    CHECK(listed < tracks.size());
    const nlohmann::json& track = tracks[listed++];
    CHECK(Int(track, "index") == t && Int(track, "records") == walked &&
          Int(track, "end") == end);
  }
  CHECK(listed == tracks.size());
  CheckInfoX1(image, model);

  const nlohmann::json& cuts = image["cuts"];
  CHECK(cuts.is_array());
  if (image.value("disk", "") != "Disk A") {
    CHECK(cuts.empty());
    return;
  }
  CHECK(cuts.size() == std::size(kPieces));
  static std::string bytes(0x10000, '\0');
  for (size_t i = 0; i < std::size(kPieces); ++i) {
    const Piece& piece = kPieces[i];
    d88model::Span span;
    const int got = model.ReadSectors(
        piece.track, piece.track / 2, piece.track % 2, piece.r, 1,
        reinterpret_cast<uint8_t*>(bytes.data()), piece.length, &span);
    const char* outcome = got == piece.length ? "reads"
                          : got == 0          ? "skipped"
                                              : "padded";
    CHECK(cuts[i].value("name", "") == piece.name);
    CHECK(cuts[i].value("outcome", "") == outcome);
    CHECK(cuts[i].value("d88cut_warns_unreadable", !(got > 0)) ==
          (got > 0 && span.error_pieces > 0));
    if (got < piece.length) {
      const nlohmann::json& stop = cuts[i]["stop"];
      CHECK(stop.is_object() && Int(stop, "track") == span.stop_track &&
            Int(stop, "r") == span.stop_r && Int(stop, "got") == span.stop_got);
    }
  }
}

// d88info --json on the file, against the model.
void CheckInfoJson(const std::string& path, size_t size,
                   d88model::Model& model) {
  CHECK(RunCommand(RunD88Info, "d88info", {"--json", path}) == 0);
  CHECK(ReadWhole(g_scratch + "/err").empty());
  const std::string text = ReadWhole(g_scratch + "/out");
  CHECK(!text.empty() && text.back() == '\n' &&
        text.find('\n') == text.size() - 1);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  CHECK(!document.is_discarded() && document.is_object());
  const nlohmann::json& files = document["files"];
  CHECK(files.is_array() && files.size() == 1);
  const nlohmann::json& file = files[0];
  CHECK(file.value("opened", false));
  CHECK(Int(file, "size") == static_cast<int64_t>(size));
  // The model lists its formats in the reader's order.
  CHECK(file.value("format", "") ==
        diskimage::FormatAt(static_cast<int>(model.GetFormat())).name);
  CHECK(Int(file, "image_count") == model.ImageCount());
  const nlohmann::json& list = file["images"];
  CHECK(list.is_array() &&
        list.size() == static_cast<size_t>(model.ImageCount()));
  for (int i = 0; i < model.ImageCount(); ++i) {
    const nlohmann::json& image = list[static_cast<size_t>(i)];
    CHECK(Int(image, "index") == i &&
          Int(image, "offset") == model.ImageOffset(i));
    CHECK(model.Select(i));
    CheckInfoImage(image, model);
  }
}

// The inspector on the same file, as text or as JSON, as the parity of the
// input's middle byte says (building and parsing the document is most of a
// run, so not both each time): it
// reads every track of every image and must hold its own however hostile
// the file, report and exit 0 with nothing on standard error, and report
// what the model says.
void CheckInfo(const std::string& path, const uint8_t* data, size_t size) {
  d88model::Model model(data, size, path);
  if (size > 0 && data[size / 2] % 2 == 1) {
    CheckInfoJson(path, size, model);
    return;
  }
  CHECK(RunCommand(RunD88Info, "d88info", {path}) == 0);
  CHECK(ReadWhole(g_scratch + "/err").empty());
  const std::string out = ReadWhole(g_scratch + "/out");
  CHECK(!out.empty() && out.back() == '\n');
  const std::string images = "\nimages: " + std::to_string(model.ImageCount());
  const size_t at = out.find(images);
  CHECK(at != std::string::npos && at + images.size() < out.size());
  CHECK(out[at + images.size()] == '\n' || out[at + images.size()] == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Sanitizer reports go where standard error is now, also while the
  // tool's output is captured.
  const int report_fd = dup(2);
  if (report_fd >= 0) d88fuzz::g_report_fd = report_fd;
  __sanitizer_set_report_fd(
      reinterpret_cast<void*>(static_cast<intptr_t>(d88fuzz::g_report_fd)));

  // The working directory is left alone between runs: libFuzzer resolves
  // corpus directories and artifact paths against it.
  g_home_fd = open(".", O_RDONLY | O_DIRECTORY);
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
      "/d88fuzz.XXXXXX";
  if (g_home_fd < 0 || mkdtemp(pattern.data()) == nullptr) {
    dprintf(d88fuzz::g_report_fd,
            "d88_fuzzer: cannot make a scratch directory\n");
    std::abort();
  }
  g_scratch = pattern;
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > kMaxInputSize) return 0;
  const d88fuzz::Input input = d88fuzz::MakeInput(bytes, size);
  const uint8_t* data = input.data;
  size = input.size;
  const std::string path = g_scratch + "/" + input.name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  CHECK(file != nullptr);
  CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  CHECK(std::fclose(file) == 0);

  diskimage::D88Reader reader;
  d88fuzz::CheckReader(
      reader, data, size, path,
      [&path](diskimage::D88Reader& opened) {
        return opened.Open(path.c_str());
      },
      0);
  // The model the commands are checked against knows no HFE.
  if (d88fuzz::IsHfeInput(path, data, size)) {
    unlink(path.c_str());
    return 0;
  }
  CheckCut(path, data, size);
  CheckFiles(path, data, size);
  CheckInfo(path, data, size);
  unlink(path.c_str());
  return 0;
}
