// SPDX-License-Identifier: MIT
// WalkArchive through libarchive: the one format the name gives (every tar
// name with the gzip, xz and bzip2 filters), each disk-image member read
// into memory and handed to the reader on a memory stream.

#include <archive.h>
#include <archive_entry.h>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tool/archive_input.h"

namespace {

// Bytes the library reads of the archive at once, and the first block of a
// member that states no size.
constexpr size_t kReadChunk = 256 * 1024;
#ifdef MADV_HUGEPAGE
// The size of a transparent huge page on the systems that have them.
constexpr size_t kHugePage = 2 * 1024 * 1024;
#endif
constexpr size_t kMaxSize = static_cast<size_t>(kMaxMemberSize);

// What the library says of its last failure; the system's words for its
// error number where it says nothing.
std::string LibraryError(struct archive* archive) {
  const char* text = archive_error_string(archive);
  if (text != nullptr) return text;
  const int error = archive_errno(archive);
  return error != 0 ? std::strerror(error) : "the library gives no reason";
}

void SupportKind(struct archive* archive, ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kNone:
      break;
    case ArchiveKind::kZip:
      archive_read_support_format_zip(archive);
      break;
    case ArchiveKind::kLzh:
      archive_read_support_format_lha(archive);
      break;
    case ArchiveKind::k7z:
      archive_read_support_format_7zip(archive);
      break;
    case ArchiveKind::kTar:
      archive_read_support_format_tar(archive);
      archive_read_support_filter_gzip(archive);
      archive_read_support_filter_xz(archive);
      archive_read_support_filter_bzip2(archive);
      break;
  }
}

// Room for `size` bytes of a member, or null.  Where the system has
// transparent huge pages, a member of megabytes is held in them: taking
// its memory page by page costs more than decompressing it.
uint8_t* Allocate(size_t size) {
#ifdef MADV_HUGEPAGE
  if (size >= kHugePage) {
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0) return nullptr;
    madvise(p, rounded, MADV_HUGEPAGE);  // only advice: failure is harmless
    return static_cast<uint8_t*>(p);
  }
#endif
  return static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
}

// Forgets the bytes read of a member, and frees them.
void DropBytes(ArchiveMember* member) {
  member->data.reset();
  member->size = 0;
}

// Reads the data of the current entry into member->data, up to
// kMaxMemberSize.  Sets the member's state; returns false when the library
// can read nothing more of the archive.  A member whose size is stated is
// read straight into a block of that size (and one byte more, to see that
// it ends there); one that states none, or a wrong one, into blocks that
// double as it grows, and is stopped past the limit.
bool ReadMemberData(struct archive* archive, ArchiveMember* member) {
  if (member->stated_size > kMaxMemberSize) {
    member->state = MemberState::kTooLarge;
    return true;
  }
  size_t capacity = member->stated_size >= 0
                        ? static_cast<size_t>(member->stated_size) + 1
                        : kReadChunk;
  member->data.reset(Allocate(capacity));
  for (;;) {
    if (member->data == nullptr) {
      member->state = MemberState::kUnreadable;
      member->error = "out of memory";
      member->size = 0;
      return true;
    }
    const la_ssize_t n = archive_read_data(
        archive, member->data.get() + member->size, capacity - member->size);
    if (n < 0) {
      DropBytes(member);
      member->state = MemberState::kUnreadable;
      member->error = LibraryError(archive);
      return n != ARCHIVE_FATAL;
    }
    if (n == 0) break;
    member->size += static_cast<size_t>(n);
    if (member->size > kMaxSize) {
      DropBytes(member);
      member->state = MemberState::kTooLarge;
      return true;
    }
    if (member->size == capacity) {
      capacity = capacity * 2 < kMaxSize + 1 ? capacity * 2 : kMaxSize + 1;
      uint8_t* larger = Allocate(capacity);
      if (larger != nullptr) {
        std::memcpy(larger, member->data.get(), member->size);
      }
      member->data.reset(larger);
    }
  }
  member->state = MemberState::kImage;
  return true;
}

// Opens the member's bytes in `reader` under the member's name.
bool OpenInReader(const ArchiveMember& member, diskimage::D88Reader* reader) {
  // An empty member is an empty stream (glibc takes a size of 0), which
  // holds no image, as an empty file holds none.
  std::FILE* stream = fmemopen(member.data.get(), member.size, "rb");
  return stream != nullptr && reader->OpenStream(stream, member.name.c_str());
}

}  // namespace

ArchiveWalk WalkArchive(
    const char* path, diskimage::D88Reader* reader,
    const std::function<void(const ArchiveMember&)>& visit) {
  ArchiveWalk walk;
  struct archive* archive = archive_read_new();
  if (archive == nullptr) {
    walk.damage = "damaged archive: out of memory";
    return walk;
  }
  SupportKind(archive, ArchiveKindOfFile(path));
  if (archive_read_open_filename(archive, path, kReadChunk) != ARCHIVE_OK) {
    walk.damage = "damaged archive: " + LibraryError(archive);
    archive_read_free(archive);
    return walk;
  }
  std::string last_name;
  for (int index = 0;; ++index) {
    struct archive_entry* entry = nullptr;
    const int status = archive_read_next_header(archive, &entry);
    if (status == ARCHIVE_EOF) break;
    // A warning (a name in a character set the locale cannot show, say)
    // leaves the entry usable; anything else (a retry too) ends the walk.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      walk.damage = index == 0 ? "damaged archive: "
                               : "damaged archive after " + last_name + ": ";
      walk.damage += LibraryError(archive);
      break;
    }
    ArchiveMember member;
    const char* name = archive_entry_pathname(entry);
    member.name = name != nullptr ? name : "";
    last_name = member.name;
    member.stated_size =
        archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    member.state = MemberState::kPassedOver;
    bool readable = true;
    if (archive_entry_filetype(entry) == AE_IFREG &&
        IsDiskImageName(member.name)) {
      ++walk.image_members;
      if (archive_entry_is_data_encrypted(entry)) {
        member.state = MemberState::kEncrypted;
      } else {
        readable = ReadMemberData(archive, &member);
      }
      if (member.state == MemberState::kImage &&
          !OpenInReader(member, reader)) {
        member.state = MemberState::kUnreadable;
        member.error = "cannot be held in memory";
      }
    }
    visit(member);
    reader->Open(nullptr);
    if (!readable) {
      // The member's own message said what the library met.
      walk.damage =
          "damaged archive: nothing after " + last_name + " can be read";
      break;
    }
  }
  archive_read_free(archive);
  return walk;
}
