// SPDX-License-Identifier: MIT
// The rules of archive_input.h that hold in every build: which names and
// first bytes make an archive, which members are disk images, and the texts
// of the problems.

#include "tool/archive_input.h"

#include <cstdio>
#include <cstring>

#include "diskimage/image_formats.h"

namespace {

// Offsets and signatures of the first bytes that tell the kinds apart.
constexpr size_t kTarMagicOffset = 257;
// The method field starts after two other header bytes, so an LZH member is recognised from bytes
// 2 to 6.
constexpr size_t kLzhMethodOffset = 2;  // "-lh5-" in an LZH member header

const uint8_t kZipLocalHeader[] = {'P', 'K', 3, 4};
const uint8_t kZipEmptyArchive[] = {'P', 'K', 5, 6};
const uint8_t k7zSignature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
const uint8_t kTarMagic[] = {'u', 's', 't', 'a', 'r'};
// A compressed tar begins with the bytes of its outer stream and hides "ustar" inside it, so these
// three signatures are tried for the tar names alone.
const uint8_t kGzipSignature[] = {0x1F, 0x8B};
const uint8_t kXzSignature[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
const uint8_t kBzip2Signature[] = {'B', 'Z', 'h'};

// N is taken from the array, so a signature's length cannot disagree with its bytes. The size is
// tested first, which keeps memcmp within the bytes that were read.
template <size_t N>
bool HasAt(const uint8_t* head, size_t size, size_t offset,
           const uint8_t (&signature)[N]) {
  return size >= offset + N && std::memcmp(head + offset, signature, N) == 0;
}

struct NamedKind {
  const char* suffix;  // in lower case
  ArchiveKind kind;
};

// No ending here is the tail of another, so the order of the rows does not matter. A bare ".gz" is
// not listed and names no archive.
const NamedKind kArchiveNames[] = {
    {".zip", ArchiveKind::kZip},     {".lzh", ArchiveKind::kLzh},
    {".lha", ArchiveKind::kLzh},     {".7z", ArchiveKind::k7z},
    {".tar", ArchiveKind::kTar},     {".tar.gz", ArchiveKind::kTar},
    {".tgz", ArchiveKind::kTar},     {".tar.xz", ArchiveKind::kTar},
    {".tar.bz2", ArchiveKind::kTar},
};

}  // namespace

// The header's extern declaration makes this const array visible to other source files.
const char kNoArchiveSupportText[] =
    "an archive; this build reads no archives: take the disk image out of it "
    "first";

ArchiveKind ArchiveKindOfName(const char* path) {
  for (const NamedKind& named : kArchiveNames) {
    if (diskimage::HasNameEnding(path, named.suffix)) return named.kind;
  }
  return ArchiveKind::kNone;
}

bool StartsLikeArchive(ArchiveKind kind, const uint8_t* head, size_t size) {
  switch (kind) {
    case ArchiveKind::kNone:
      return false;
    case ArchiveKind::kZip:
      return HasAt(head, size, 0, kZipLocalHeader) ||
             HasAt(head, size, 0, kZipEmptyArchive);
    case ArchiveKind::kLzh: {
      // "-lh5-", "-lz4-", "-lhd-": a method of five bytes between dashes.
      const size_t m = kLzhMethodOffset;
      // Seven bytes are needed. The one at m + 3, such as the '5' of "-lh5-", is not checked, so
      // any method of the two families passes.
      return size >= m + 5 && head[m] == '-' && head[m + 1] == 'l' &&
             (head[m + 2] == 'h' || head[m + 2] == 'z') && head[m + 4] == '-';
    }
    case ArchiveKind::k7z:
      return HasAt(head, size, 0, k7zSignature);
    case ArchiveKind::kTar:
      // The plain tar test needs 262 bytes, 257 + 5. For a compressed one only the outer stream is
      // recognised here; whether it holds a tar is not looked at.
      return HasAt(head, size, kTarMagicOffset, kTarMagic) ||
             HasAt(head, size, 0, kGzipSignature) ||
             HasAt(head, size, 0, kXzSignature) ||
             HasAt(head, size, 0, kBzip2Signature);
  }
  return false;
}

std::FILE* OpenUnbuffered(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  // setvbuf has to come before any other operation on the stream, so it directly follows the open.
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

ArchiveWalk WalkArchive(
    const char* path, ArchiveKind kind, diskimage::D88Reader* reader,
    const std::function<void(const ArchiveMember&)>& visit) {
  std::FILE* file = OpenUnbuffered(path);
  // The stream is handed over and closed by the walk, so it must not be closed here as well.
  if (file != nullptr) return WalkArchiveFile(file, kind, reader, visit);
  ArchiveWalk walk;
  walk.damage = "damaged archive: cannot be opened";
  return walk;
}

ArchiveKind ArchiveKindOfStream(const char* name, std::FILE* file) {
  const ArchiveKind kind = ArchiveKindOfName(name);
  if (kind == ArchiveKind::kNone) return kind;
  uint8_t head[kArchiveHeadSize];
  // A file shorter than the buffer is normal: only the `got` bytes read are passed on, as the rest
  // of `head` is uninitialised.
  const size_t got = std::fread(head, 1, sizeof(head), file);
  // Whoever reads the stream next expects its start. rewind also clears the end-of-file flag that
  // a short read sets.
  std::rewind(file);
  return StartsLikeArchive(kind, head, got) ? kind : ArchiveKind::kNone;
}

ArchiveKind ArchiveKindOfFile(const char* path) {
  // The name is tested before opening, so a file with any other name is not touched at all.
  if (ArchiveKindOfName(path) == ArchiveKind::kNone) return ArchiveKind::kNone;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return ArchiveKind::kNone;
  const ArchiveKind kind = ArchiveKindOfStream(path, file);
  std::fclose(file);
  return kind;
}

bool IsDiskImageName(const std::string& name) {
  for (int i = 0; i < diskimage::FormatCount(); ++i) {
    const char* const* endings = diskimage::FormatAt(i).name_endings;
    // Each format's list of endings is closed by a null pointer, not by a count.
    for (; *endings != nullptr; ++endings) {
      if (diskimage::HasNameEnding(name.c_str(), *endings)) return true;
    }
  }
  return false;
}

std::string MemberProblem(const ArchiveMember& member) {
  char text[128];
  switch (member.state) {
    case MemberState::kImage:
    case MemberState::kPassedOver:
      return "";
    case MemberState::kEncrypted:
      return "encrypted; not read";
    case MemberState::kTooLarge:
      // A stated size of 0 or more can be quoted; -1 means that the archive gave none, and then
      // only the limit is named.
      if (member.stated_size >= 0) {
        std::snprintf(text, sizeof(text),
                      "%lld bytes, over the limit of %lld bytes; not read",
                      static_cast<long long>(member.stated_size),
                      static_cast<long long>(kMaxMemberSize));
      } else {
        std::snprintf(text, sizeof(text),
                      "over the limit of %lld bytes; not read",
                      static_cast<long long>(kMaxMemberSize));
      }
      // The return builds a std::string from the local buffer, so nothing refers to it afterwards.
      return text;
    case MemberState::kUnreadable:
      return "cannot be read: " + member.error;
  }
  return "";
}

std::string ArchiveProblem(const ArchiveWalk& walk) {
  // Damage is reported first: a walk that broke early may have counted no image, and that would
  // not show that the archive holds none. Images that could not be read count as well, so they do
  // not lead to the second text.
  if (!walk.damage.empty()) return walk.damage;
  if (walk.image_members == 0) return "no disk image in this archive";
  return "";
}
