// libFuzzer target: the input is a D88 file.  The target drives every member
// of D88Reader over it and runs the d88cut command on it, and checks each
// result against a small model of the format written from the layout that
// diskimage/d88_reader.h describes, so that a wrong answer is a finding just
// like a crash: a count out of range, a byte the file does not hold, a byte
// written past what a call may touch, a cut file or message the disk does not
// justify.
//
// The cut pass runs RunD88Cut, the tool's own code path, in a scratch
// directory made at startup; standard output and standard error go to files
// there while it runs, and are compared with the expected messages.

#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "diskimage/d88_reader.h"
#include "tool/d88cut.h"

namespace {

// Larger inputs are skipped: they add run time, not new paths.
constexpr size_t kMaxInputSize = 1 << 20;

// Format layout, from the header comment of d88_reader.h.
constexpr size_t kHeaderBytes = 688;
constexpr size_t kRecordBytes = 16;
constexpr int kMaxListed = 64;
constexpr int kTracks = 164;
constexpr int kNameBytes = 16;

// Images whose tracks and sectors are driven, from image -1 on.
constexpr int kImagesDriven = 6;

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

// Standard error as it was at startup; it stays there while the tool's
// output is captured, so that reports are never lost.
int g_stderr_fd = 2;

[[noreturn]] void Fail(const char* what, int line) {
  dprintf(g_stderr_fd, "d88_fuzzer: check failed at line %d: %s\n", line, what);
  std::abort();
}

#define CHECK(cond)                     \
  do {                                  \
    if (!(cond)) Fail(#cond, __LINE__); \
  } while (0)

uint32_t Le16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
int32_t Signed(uint32_t v) {
  return v <= 0x7FFFFFFFu
             ? static_cast<int32_t>(v)
             : static_cast<int32_t>(v - 0x80000000u) - 0x7FFFFFFF - 1;
}

// What the reader should answer, computed on the input bytes in memory.
class Model {
 public:
  Model(const uint8_t* data, size_t size) : data_(data), size_(size) {
    uint32_t next = 0;
    while (static_cast<int>(images_.size()) < kMaxListed) {
      const int64_t offset = Signed(next);
      if (offset < 0) break;
      if (static_cast<size_t>(offset) + kHeaderBytes > size_) break;
      images_.push_back(offset);
      next += Le32(data_ + offset + 28);
      if (Signed(next) <= offset) break;
    }
  }

  int ImageCount() const { return static_cast<int>(images_.size()); }
  int64_t ImageOffset(int index) const {
    if (index < 0 || index >= ImageCount()) return -1;
    return images_[static_cast<size_t>(index)];
  }

  // Loads image `index`, or resets the current image when there is none.
  bool Select(int index) {
    base_ = -1;
    disk_size_ = 0;
    media_type_ = -1;
    name_.clear();
    if (index < 0 || index >= ImageCount()) return false;
    base_ = images_[static_cast<size_t>(index)];
    const uint8_t* header = data_ + base_;
    for (int i = 0; i < kTracks; ++i) {
      tracks_[i] = Signed(Le32(header + 32 + 4 * i));
    }
    media_type_ = header[27];
    disk_size_ = Signed(Le32(header + 28));
    for (int i = 0; i < kNameBytes && header[i] != 0; ++i) {
      name_ += static_cast<char>(header[i]);
    }
    return true;
  }

  const std::string& Name() const { return name_; }
  int MediaType() const { return media_type_; }
  int64_t DiskSize() const { return disk_size_; }
  void SetSectorRange(int first, int last) {
    first_ = first;
    last_ = last;
  }

  int ReadSector(int track, int c, int h, int r, int n, uint8_t* dest,
                 int limit) const {
    int64_t pos = TrackStart(track);
    if (pos < 0) return 0;
    for (int64_t i = 0;; ++i) {
      if (pos + static_cast<int64_t>(kRecordBytes) > Size()) return 0;
      const uint8_t* rec = data_ + pos;
      const int64_t count = Le16(rec + 4);
      const int64_t length = Le16(rec + 14);
      if (count == 0) return 0;
      if (rec[0] == c && rec[1] == h && rec[2] == r && rec[3] == n) {
        const int64_t at = pos + static_cast<int64_t>(kRecordBytes);
        int64_t got = length < limit ? length : limit;
        if (got > Size() - at) got = Size() - at > 0 ? Size() - at : 0;
        if (got > 0) std::memcpy(dest, data_ + at, static_cast<size_t>(got));
        return static_cast<int>(got);
      }
      pos += static_cast<int64_t>(kRecordBytes) + length;
      if (i == count - 1) return 0;
    }
  }

  int ReadSectors(int track, int c, int h, int r, int n, uint8_t* dest,
                  int length) const {
    const int64_t piece = int64_t{128} << n;
    int done = 0;
    while (done < length) {
      const int want =
          static_cast<int>(length - done < piece ? length - done : piece);
      if (ReadSector(track, c, h, r, n, dest + done, want) < want) break;
      done += want;
      if (r == last_) {
        r = first_;
        ++track;
        c = track / 2;
        h = track % 2;
      } else {
        ++r;
      }
    }
    return done;
  }

  // The records GetSectorIds would list with room for all of them, up to
  // the end of the last one's data, from the image start.
  int64_t TrackEnd(int track) const {
    const int64_t start = TrackStart(track);
    if (start < 0) return 0;
    int64_t pos = start;
    for (int64_t i = 0; pos + static_cast<int64_t>(kRecordBytes) <= Size();
         ++i) {
      const uint8_t* rec = data_ + pos;
      pos += static_cast<int64_t>(kRecordBytes) + Le16(rec + 14);
      if (i == static_cast<int64_t>(Le16(rec + 4)) - 1) break;
    }
    return pos == start ? 0 : pos - base_;
  }

  int GetSectorIds(int track, uint8_t* dest, int length) const {
    int64_t pos = TrackStart(track);
    if (pos < 0) return 0;
    int written = 0;
    for (int64_t i = 0; i < length / 4; ++i) {
      if (pos + static_cast<int64_t>(kRecordBytes) > Size()) break;
      const uint8_t* rec = data_ + pos;
      std::memcpy(dest + written, rec, 4);
      written += 4;
      pos += static_cast<int64_t>(kRecordBytes) + Le16(rec + 14);
      if (i == static_cast<int64_t>(Le16(rec + 4)) - 1) break;
    }
    return written;
  }

 private:
  int64_t Size() const { return static_cast<int64_t>(size_); }

  // File position of the first sector header of `track`, or -1.
  int64_t TrackStart(int track) const {
    if (base_ < 0 || track < 0 || track >= kTracks) return -1;
    const int64_t offset = tracks_[track];
    if (offset <= 0 || offset > disk_size_) return -1;
    return base_ + offset;
  }

  const uint8_t* data_;
  size_t size_;
  std::vector<int64_t> images_;
  int64_t base_ = -1;
  int64_t disk_size_ = 0;
  int64_t tracks_[kTracks] = {};
  int media_type_ = -1;
  std::string name_;
  int first_ = 1;
  int last_ = 16;
};

// A heap buffer of exactly `size` bytes (so that the address sanitizer sees
// any byte written past it), pre-filled so that a comparison shows which
// bytes a call left alone.
std::vector<uint8_t> Canvas(int size) {
  return std::vector<uint8_t>(static_cast<size_t>(size), 0xA5);
}

// A pointer to the buffer's bytes that is valid also when it is empty.
uint8_t* At(std::vector<uint8_t>& bytes) {
  static uint8_t none;
  return bytes.empty() ? &none : bytes.data();
}

void CheckReadSector(diskimage::D88Reader& reader, const Model& model,
                     int track, int c, int h, int r, int n, int limit) {
  std::vector<uint8_t> got = Canvas(limit);
  std::vector<uint8_t> want = Canvas(limit);
  const int count = reader.ReadSector(track, c, h, r, n, At(got), limit);
  CHECK(count >= 0 && count <= limit);
  CHECK(count == model.ReadSector(track, c, h, r, n, At(want), limit));
  CHECK(got == want);
}

void CheckReadSectors(diskimage::D88Reader& reader, const Model& model,
                      int track, int r, int n, int length) {
  const int c = track / 2;
  const int h = track % 2;
  std::vector<uint8_t> got = Canvas(length);
  std::vector<uint8_t> want = Canvas(length);
  const int count = reader.ReadSectors(track, c, h, r, n, At(got), length);
  CHECK(count >= 0 && count <= length);
  CHECK(count == length || count % (128 << n) == 0);
  CHECK(count == model.ReadSectors(track, c, h, r, n, At(want), length));
  CHECK(got == want);
}

// Lists `track` with every length in kIdLengths; returns the longest list.
std::vector<uint8_t> CheckSectorIds(diskimage::D88Reader& reader,
                                    const Model& model, int track) {
  static constexpr int kIdLengths[] = {0, 3, 6, 130};
  // Made once, each of exactly its length: this runs for every track.
  static std::vector<uint8_t> got_buffers[] = {Canvas(0), Canvas(3), Canvas(6),
                                               Canvas(130)};
  static std::vector<uint8_t> want_buffers[] = {Canvas(0), Canvas(3), Canvas(6),
                                                Canvas(130)};
  std::vector<uint8_t> longest;
  for (size_t i = 0; i < std::size(kIdLengths); ++i) {
    const int length = kIdLengths[i];
    std::vector<uint8_t>& got = got_buffers[i];
    std::vector<uint8_t>& want = want_buffers[i];
    std::fill(got.begin(), got.end(), 0xA5);
    std::fill(want.begin(), want.end(), 0xA5);
    const int count = reader.GetSectorIds(track, At(got), length);
    CHECK(count >= 0 && count <= length && count % 4 == 0);
    CHECK(count == model.GetSectorIds(track, At(want), length));
    CHECK(got == want);
    // A shorter listing is the start of a longer one.
    CHECK(std::equal(longest.begin(), longest.end(), got.begin()));
    longest.assign(got.begin(), got.begin() + count);
  }
  return longest;
}

// Drives the track and sector members over the current image of `reader`
// and `model`.
void CheckImage(diskimage::D88Reader& reader, Model& model,
                FuzzedDataProvider& args) {
  for (int track = -1; track <= kTracks; ++track) {
    const std::vector<uint8_t> ids = CheckSectorIds(reader, model, track);
    CHECK(reader.GetTrackEnd(track) == model.TrackEnd(track));
    if (ids.empty()) continue;
    // Read one of the listed sectors, as far as the arguments say.
    const size_t record =
        args.ConsumeIntegralInRange<size_t>(0, ids.size() / 4 - 1) * 4;
    CheckReadSector(reader, model, track, ids[record], ids[record + 1],
                    ids[record + 2], ids[record + 3],
                    args.ConsumeIntegralInRange(0, 1100));
  }

  // Arbitrary arguments, within the caller's side of the contract.
  for (int i = 0; i < 4; ++i) {
    const int track = args.ConsumeIntegralInRange(-2, kTracks + 1);
    const int limit = args.ConsumeIntegralInRange(0, 2100);
    CheckReadSector(reader, model, track, args.ConsumeIntegral<uint8_t>(),
                    args.ConsumeIntegralInRange(0, 1),
                    args.ConsumeIntegral<uint8_t>(),
                    args.ConsumeIntegralInRange(0, 8), limit);
  }
  for (int i = 0; i < 4; ++i) {
    if (args.ConsumeBool()) {
      const int first = args.ConsumeIntegralInRange(-1, 40);
      const int last = args.ConsumeIntegralInRange(-1, 40);
      reader.SetSectorRange(first, last);
      model.SetSectorRange(first, last);
    }
    const int track = args.ConsumeIntegralInRange(-1, kTracks);
    const int r = args.ConsumeIntegral<uint8_t>();
    const int n = args.ConsumeIntegralInRange(0, 23);
    const int length = args.ConsumeIntegralInRange(0, 40000);
    CheckReadSectors(reader, model, track, r, n, length);
  }
}

void CheckReader(const std::string& path, const uint8_t* data, size_t size) {
  FuzzedDataProvider args(data, size);
  Model model(data, size);
  diskimage::D88Reader reader;
  CHECK(reader.GetMediaType() == -1 && reader.GetImageName()[0] == '\0');
  CHECK(reader.Open(path.c_str()));
  const int count = reader.GetImageCount();
  CHECK(count >= 0 && count <= kMaxListed);
  CHECK(count == model.ImageCount());
  for (int index = -1; index <= count; ++index) {
    CHECK(reader.GetImageOffset(index) == model.ImageOffset(index));
  }
  CHECK(reader.GetDiskSize() == 0);

  for (int index = -1; index <= count; ++index) {
    const bool selected = reader.SelectImage(index);
    CHECK(selected == model.Select(index));
    const char* name = reader.GetImageName();
    CHECK(std::memchr(name, '\0', kNameBytes + 1) != nullptr);
    CHECK(name == model.Name());
    const int media = reader.GetMediaType();
    CHECK(media >= -1 && media <= 255);
    CHECK(media == model.MediaType());
    CHECK(reader.GetDiskSize() == model.DiskSize());
    reader.SetSectorRange(1, 16);
    model.SetSectorRange(1, 16);
    CheckReadSectors(reader, model, 0, 1, 1, 256);  // the boot record
    // Every image runs the same code; the other sector calls on the first
    // few (and on the two bad indexes) cover it without making a file of
    // many images slow.
    if (index < kImagesDriven || index == count) {
      CheckImage(reader, model, args);
    }
  }

  // Opening again lists the same and keeps the current image; closing
  // leaves nothing to read, and keeps the name and the disk size.
  reader.SelectImage(count - 1);
  const std::string name = reader.GetImageName();
  const int media = reader.GetMediaType();
  const int disk_size = reader.GetDiskSize();
  CHECK(reader.Open(path.c_str()));
  CHECK(reader.GetImageCount() == count);
  CHECK(reader.GetImageName() == name && reader.GetMediaType() == media &&
        reader.GetDiskSize() == disk_size);
  CHECK(reader.Open(nullptr));
  CHECK(reader.GetImageName() == name);
  CHECK(reader.GetImageCount() == 0 && reader.GetMediaType() == -1);
  CHECK(reader.GetImageOffset(0) == -1 && reader.GetDiskSize() == disk_size);
  CHECK(reader.GetTrackEnd(1) == 0);
  CHECK(!reader.SelectImage(0));
  uint8_t sector[256];
  CHECK(reader.ReadSectors(0, 0, 0, 1, 1, sector, 256) == 0);
  CHECK(reader.GetSectorIds(0, sector, 256) == 0);
}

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
  for (const char* name : {"in.d88", "out", "err"}) {
    unlink((g_scratch + "/" + name).c_str());
  }
  rmdir(g_scratch.c_str());
}

// Runs the command in the scratch directory on `path`, with its standard
// output and standard error in the files "out" and "err" there.
int RunCommand(const std::string& path) {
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

  std::string arg0 = "d88cut";
  std::string arg1 = path;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const int status = RunD88Cut(2, argv);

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
  Model model(data, size);
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
  for (int index = 0; index < model.ImageCount(); ++index) {
    model.Select(index);
    model.SetSectorRange(1, 16);
    uint8_t boot[256];
    if (model.ReadSectors(0, 0, 0, 1, 1, boot, 256) == 0) continue;
    if (std::memcmp(boot + 1, kDiskBLabel, 16) == 0) out += kDiskBMessage;
    if (std::memcmp(boot + 1, kDiskALabel, 16) != 0) continue;
    out += kDiskAMessage;
    for (const Piece& piece : kPieces) {
      // Zeros wherever the disk delivered nothing.
      std::string bytes(static_cast<size_t>(piece.length), '\0');
      const int got = model.ReadSectors(
          piece.track, piece.track / 2, piece.track % 2, piece.r, 1,
          reinterpret_cast<uint8_t*>(bytes.data()), piece.length);
      if (got == 0) continue;
      out += std::string("cutting ... ") + piece.name + "\n";
      if (got < piece.length)
        err += piece.name + std::string(kIncompleteMessage);
      files[piece.name] = bytes;
    }
  }

  RemoveCutFiles();
  CHECK(RunCommand(path) == 0);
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Sanitizer reports go where standard error is now, also while the
  // tool's output is captured.
  g_stderr_fd = dup(2);
  if (g_stderr_fd < 0) g_stderr_fd = 2;
  __sanitizer_set_report_fd(
      reinterpret_cast<void*>(static_cast<intptr_t>(g_stderr_fd)));

  // The working directory is left alone between runs: libFuzzer resolves
  // corpus directories and artifact paths against it.
  g_home_fd = open(".", O_RDONLY | O_DIRECTORY);
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
      "/d88fuzz.XXXXXX";
  if (g_home_fd < 0 || mkdtemp(pattern.data()) == nullptr) {
    dprintf(g_stderr_fd, "d88_fuzzer: cannot make a scratch directory\n");
    std::abort();
  }
  g_scratch = pattern;
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  const std::string path = g_scratch + "/in.d88";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  CHECK(file != nullptr);
  CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  CHECK(std::fclose(file) == 0);

  CheckReader(path, data, size);
  CheckCut(path, data, size);
  return 0;
}
