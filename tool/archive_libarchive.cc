// SPDX-License-Identifier: MIT
// WalkArchive through libarchive: the one format the name gives (every tar
// name with the gzip, xz and bzip2 filters), each disk-image member read
// into memory and handed to the reader on a memory stream.

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>

#include "tool/archive_input.h"

namespace {

// Bytes asked of the library per read of a member's data.
constexpr size_t kReadChunk = 256 * 1024;

std::string LibraryError(struct archive* archive) {
  const char* text = archive_error_string(archive);
  return text != nullptr ? text : "unknown error";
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

// Reads the data of the current entry into member->bytes, up to
// kMaxMemberSize.  Sets the member's state; returns false when the library
// can read nothing more of the archive.
bool ReadMemberData(struct archive* archive, ArchiveMember* member) {
  if (member->stated_size > kMaxMemberSize) {
    member->state = MemberState::kTooLarge;
    return true;
  }
  if (member->stated_size > 0) {
    member->bytes.reserve(static_cast<size_t>(member->stated_size));
  }
  size_t got = 0;
  for (;;) {
    // A member that states no size, or a wrong one, is read in chunks, and
    // stopped one byte past the limit.
    const size_t room = static_cast<size_t>(kMaxMemberSize) + 1 - got;
    const size_t want = room < kReadChunk ? room : kReadChunk;
    member->bytes.resize(got + want);
    const la_ssize_t n =
        archive_read_data(archive, member->bytes.data() + got, want);
    if (n < 0) {
      member->bytes.clear();
      member->state = MemberState::kUnreadable;
      member->error = LibraryError(archive);
      return n != ARCHIVE_FATAL;
    }
    got += static_cast<size_t>(n);
    if (got > static_cast<size_t>(kMaxMemberSize)) {
      member->bytes.clear();
      member->state = MemberState::kTooLarge;
      return true;
    }
    if (n == 0) break;
  }
  member->bytes.resize(got);
  member->bytes.shrink_to_fit();
  member->state = MemberState::kImage;
  return true;
}

// Opens the member's bytes in `reader` under the member's name.
bool OpenInReader(const ArchiveMember& member, diskimage::D88Reader* reader) {
  // An empty member is an empty stream (glibc takes a size of 0 over any
  // buffer), which holds no image, as an empty file holds none.
  static uint8_t empty[1];
  uint8_t* data =
      member.bytes.empty() ? empty : const_cast<uint8_t*>(member.bytes.data());
  std::FILE* stream = fmemopen(data, member.bytes.size(), "rb");
  return stream != nullptr && reader->OpenStream(stream, member.name.c_str());
}

}  // namespace

bool ArchivesSupported() { return true; }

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
    // leaves the entry usable.
    if (status < ARCHIVE_WARN) {
      walk.damage = index == 0 ? "damaged archive: "
                               : "damaged archive after " + last_name + ": ";
      walk.damage += LibraryError(archive);
      break;
    }
    ArchiveMember member;
    member.index = index;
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
