// SPDX-License-Identifier: MIT
// libFuzzer target: the archive walk (tool/archive_input.h) over the real
// libarchive.  The input is written to a file named as an archive of the
// kind its first bytes show (a zip, an LZH, a 7z; a gzip, xz or bzip2 stream
// as a compressed tar; anything else as a tar), and walked from a working
// folder of its own, while the checks hold the walk to what it promises:
// - nothing is written under a member's name: the working folder is empty
//   after the walk, and its parent, the scratch folder, holds only it and
//   the input, so that neither a member's name nor one that climbs a folder
//   ("../x.d88") has been written;
// - no member over the limit is held: only a disk image read in full has
//   data, at most kMaxMemberSize bytes, and one that states more is never
//   read;
// - each problem gives one message: a member in one of the failure states
//   has its one-line text (MemberProblem), an image or a member passed over
//   none; the damage is one of its three forms, the name in it that of the
//   last member handed over and the library's words one line; and the walk
//   counts the disk-image members it hands over;
// - the walk ends: it returns, with the reader closed (libFuzzer's -timeout
//   takes a hang for a finding).
// The tracks of each image of a disk image handed over are walked through
// the reader while it is open, so that the sanitizers see the bytes the
// walk gave it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "diskimage/d88_reader.h"
#include "fuzz/reader_check.h"
#include "tool/archive_input.h"

namespace {

#define CHECK D88FUZZ_CHECK

// Larger inputs add run time, not new paths.
constexpr size_t kMaxInputSize = 1 << 20;

// The scratch folder, the working folder in it, and the folder to return to.
std::string g_scratch;
std::string g_work;
int g_home_fd = -1;

// The name the input is walked under: an archive of the kind its first
// bytes show, a tar where they show none.
const char* InputName(const uint8_t* bytes, size_t size) {
  struct Named {
    ArchiveKind kind;
    const char* name;
    const char* head;  // for the tar names: the first bytes of the filter
    size_t head_size;
  };
  static const Named kNames[] = {
      {ArchiveKind::kZip, "in.zip", nullptr, 0},
      {ArchiveKind::kLzh, "in.lzh", nullptr, 0},
      {ArchiveKind::k7z, "in.7z", nullptr, 0},
      {ArchiveKind::kTar, "in.tar.gz", "\x1F\x8B", 2},
      {ArchiveKind::kTar, "in.tar.xz",
       "\xFD"
       "7zXZ",
       5},
      {ArchiveKind::kTar, "in.tar.bz2", "BZh", 3},
  };
  for (const Named& named : kNames) {
    if (!StartsLikeArchive(named.kind, bytes, size)) continue;
    if (named.head == nullptr) return named.name;
    if (size >= named.head_size &&
        std::string(reinterpret_cast<const char*>(bytes), named.head_size) ==
            std::string(named.head, named.head_size)) {
      return named.name;
    }
  }
  return "in.tar";
}

// The names in `folder`, but "." and "..".
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  CHECK(dir != nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

bool OneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// Whether `damage` is one of the walk's three texts of a damaged archive,
// `last` the name of the last member handed over (null when none was).
bool IsDamageText(const std::string& damage, const std::string* last) {
  const std::string plain = "damaged archive: ";
  if (last == nullptr) {
    return StartsWith(damage, plain) && OneLine(damage.substr(plain.size()));
  }
  const std::string after = "damaged archive after " + *last + ": ";
  return damage == plain + "nothing after " + *last + " can be read" ||
         (StartsWith(damage, after) && OneLine(damage.substr(after.size())));
}

// The checks on one member as the walk hands it over.
void CheckMember(const ArchiveMember& member, diskimage::D88Reader* reader,
                 int* image_members) {
  const std::string problem = MemberProblem(member);
  switch (member.state) {
    case MemberState::kImage:
      CHECK(IsDiskImageName(member.name));
      CHECK(member.size <= static_cast<size_t>(kMaxMemberSize));
      CHECK(member.stated_size <= kMaxMemberSize);
      CHECK(member.data != nullptr);
      CHECK(problem.empty());
      CHECK(reader->GetFormat() != diskimage::ImageFormat::kNone);
      CHECK(reader->GetFileSize() == static_cast<int64_t>(member.size));
      for (int i = 0; i < reader->GetImageCount(); ++i) {
        if (!reader->SelectImage(i)) continue;
        for (int track = 0; track < reader->GetTrackTableLength(); ++track) {
          CHECK(reader->GetTrackEnd(track) >= 0);
        }
      }
      ++*image_members;
      return;
    case MemberState::kPassedOver:
      CHECK(member.data == nullptr && member.size == 0);
      CHECK(problem.empty());
      return;
    case MemberState::kEncrypted:
    case MemberState::kTooLarge:
    case MemberState::kUnreadable:
      CHECK(IsDiskImageName(member.name));
      CHECK(member.data == nullptr && member.size == 0);
      CHECK(OneLine(problem));
      ++*image_members;
      return;
  }
  CHECK(false);
}

void RemoveScratch() {
  for (const char* name : {"in.zip", "in.lzh", "in.7z", "in.tar.gz",
                           "in.tar.xz", "in.tar.bz2", "in.tar"}) {
    unlink((g_scratch + "/" + name).c_str());
  }
  rmdir(g_work.c_str());
  rmdir(g_scratch.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_home_fd = open(".", O_RDONLY | O_DIRECTORY);
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
      "/d88fuzz-archive.XXXXXX";
  if (g_home_fd < 0 || mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "archive_fuzzer: cannot make a scratch directory\n");
    std::abort();
  }
  g_scratch = pattern;
  g_work = g_scratch + "/work";
  if (mkdir(g_work.c_str(), 0700) != 0) std::abort();
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > kMaxInputSize) return 0;
  const char* name = InputName(bytes, size);
  const std::string input = g_scratch + "/" + name;
  std::FILE* file = std::fopen(input.c_str(), "wb");
  CHECK(file != nullptr);
  CHECK(std::fwrite(bytes, 1, size, file) == size);
  CHECK(std::fclose(file) == 0);

  diskimage::D88Reader reader;
  int image_members = 0;
  int members = 0;
  std::string last;
  CHECK(chdir(g_work.c_str()) == 0);
  const ArchiveWalk walk =
      WalkArchive(input.c_str(), ArchiveKindOfName(name), &reader,
                  [&](const ArchiveMember& member) {
                    CheckMember(member, &reader, &image_members);
                    last = member.name;
                    ++members;
                  });
  CHECK(fchdir(g_home_fd) == 0);

  CHECK(walk.image_members == image_members);
  CHECK(walk.damage.empty() ||
        IsDamageText(walk.damage, members > 0 ? &last : nullptr));
  CHECK(reader.GetFormat() == diskimage::ImageFormat::kNone);
  CHECK(Names(g_work).empty());
  CHECK(Names(g_scratch) == std::set<std::string>({"work", name}));
  CHECK(unlink(input.c_str()) == 0);
  return 0;
}
