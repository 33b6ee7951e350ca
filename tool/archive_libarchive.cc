// SPDX-License-Identifier: MIT
// WalkArchive through libarchive: the one format the name gives (every tar
// name with the gzip, xz and bzip2 filters), each disk-image member read
// into memory and handed to the reader on a memory stream.
//
// On Linux the library is loaded when the first archive is read, not when
// the program starts (D88CUT_LIBARCHIVE_SONAME names it): Debian's
// libarchive brings some fifteen libraries with it (the C++ runtime and ICU
// among them), whose loading took three times as long as the rest of a run
// on a disk image.  The Windows and web builds link their own static
// libarchive, which brings nothing.

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#ifdef D88CUT_LIBARCHIVE_SONAME
#include <dlfcn.h>
#endif
#if defined(__linux__) && __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "tool/archive_input.h"
#include "tool/memory_stream.h"

namespace {

// The library's calls that the walk makes.
#define D88CUT_LIBARCHIVE_CALLS(X)     \
  X(archive_entry_filetype)            \
  X(archive_entry_is_data_encrypted)   \
  X(archive_entry_pathname)            \
  X(archive_entry_pathname_w)          \
  X(archive_entry_size)                \
  X(archive_entry_size_is_set)         \
  X(archive_errno)                     \
  X(archive_error_string)              \
  X(archive_read_data)                 \
  X(archive_read_free)                 \
  X(archive_read_new)                  \
  X(archive_read_next_header)          \
  X(archive_read_open1)                \
  X(archive_read_set_callback_data)    \
  X(archive_read_set_format_option)    \
  X(archive_read_set_read_callback)    \
  X(archive_read_set_seek_callback)    \
  X(archive_read_set_skip_callback)    \
  X(archive_read_support_filter_bzip2) \
  X(archive_read_support_filter_gzip)  \
  X(archive_read_support_filter_xz)    \
  X(archive_read_support_format_7zip)  \
  X(archive_read_support_format_lha)   \
  X(archive_read_support_format_tar)   \
  X(archive_read_support_format_zip)

// The library's calls, each with the type its header declares.
struct LibArchive {
#define D88CUT_DECLARE_CALL(name) decltype(&::name) name;
  D88CUT_LIBARCHIVE_CALLS(D88CUT_DECLARE_CALL)
#undef D88CUT_DECLARE_CALL
};

#ifdef D88CUT_LIBARCHIVE_SONAME
// The library, loaded at the first call; null when it cannot be, with what
// the system said in *error.
const LibArchive* LoadLibArchive(std::string* error) {
  static LibArchive library;
  static std::string load_error;
  static bool tried = false;
  static bool loaded = false;
  if (!tried) {
    tried = true;
    void* handle = dlopen(D88CUT_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* text = dlerror();
      load_error = text != nullptr ? text : D88CUT_LIBARCHIVE_SONAME;
    }
    loaded = handle != nullptr;
#define D88CUT_LOAD_CALL(name)                                                \
  if (loaded) {                                                               \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (library.name == nullptr) {                                            \
      load_error = std::string(D88CUT_LIBARCHIVE_SONAME) + " lacks " #name;   \
      loaded = false;                                                         \
    }                                                                         \
  }
    D88CUT_LIBARCHIVE_CALLS(D88CUT_LOAD_CALL)
#undef D88CUT_LOAD_CALL
  }
  if (!loaded) {
    *error = load_error;
    return nullptr;
  }
  return &library;
}
#else
// The library linked in: its calls themselves.
const LibArchive* LoadLibArchive(std::string*) {
#define D88CUT_LINKED_CALL(name) &::name,
  static const LibArchive library = {
      D88CUT_LIBARCHIVE_CALLS(D88CUT_LINKED_CALL)};
#undef D88CUT_LINKED_CALL
  return &library;
}
#endif

const LibArchive* lib = nullptr;  // set by WalkArchive before any call

// What a walk says when the library cannot be loaded; the system's words
// follow.
constexpr char kLibraryMissingText[] =
    "an archive; the archive library cannot be loaded: ";

// Bytes the library reads of the archive at once, and the first block of a
// member that states no size.
constexpr size_t kReadChunk = 256 * 1024;
#ifdef MADV_HUGEPAGE
// The size of a transparent huge page on the systems that have them.
constexpr size_t kHugePage = 2 * 1024 * 1024;
#endif
constexpr size_t kMaxSize = static_cast<size_t>(kMaxMemberSize);

// What the library says of its last failure, as one line (some of its
// texts end in a line end, a zip's wrong size for one); the system's words
// for its error number where it says nothing.
std::string LibraryError(struct archive* archive) {
  const char* text = lib->archive_error_string(archive);
  if (text == nullptr) {
    const int error = lib->archive_errno(archive);
    return error != 0 ? std::strerror(error) : "the library gives no reason";
  }
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line.empty() ? "the library gives no reason" : line;
}

void SupportKind(struct archive* archive, ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kNone:
      break;
    case ArchiveKind::kZip:
      lib->archive_read_support_format_zip(archive);
      break;
    case ArchiveKind::kLzh:
      lib->archive_read_support_format_lha(archive);
      // The library turns an LZH header's name into Unicode from a
      // character set (the locale's, where the header names none), and
      // refuses the header where it cannot: read as ISO-8859-1, every name
      // comes through, one code point for each of its bytes (MemberName).
      lib->archive_read_set_format_option(archive, "lha", "hdrcharset",
                                          "ISO-8859-1");
      break;
    case ArchiveKind::k7z:
      lib->archive_read_support_format_7zip(archive);
      break;
    case ArchiveKind::kTar:
      lib->archive_read_support_format_tar(archive);
      lib->archive_read_support_filter_gzip(archive);
      lib->archive_read_support_filter_xz(archive);
      lib->archive_read_support_filter_bzip2(archive);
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
    const la_ssize_t n = lib->archive_read_data(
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

// The name of the current entry as the archive holds it.  An LZH name was
// read as ISO-8859-1 (SupportKind), so that each code point is one of its
// bytes; where the header itself says in which character set its names
// are (UTF-16, or a code page), the library reads it so, a code point past
// 0xFF shows it, and the name is that text in UTF-8, the form every other
// kind gives for a name stored as Unicode.
std::string MemberName(struct archive_entry* entry, ArchiveKind kind) {
  const char* name = lib->archive_entry_pathname(entry);
  if (kind != ArchiveKind::kLzh) return name != nullptr ? name : "";
  const wchar_t* wide = lib->archive_entry_pathname_w(entry);
  if (wide == nullptr) return "";
  std::string bytes;
  for (const wchar_t* c = wide; *c != L'\0'; ++c) {
    if (static_cast<unsigned long>(*c) > 0xFF) {
      return name != nullptr ? name : "";
    }
    bytes.push_back(static_cast<char>(*c));
  }
  return bytes;
}

// Lets the calling thread convert names with a UTF-8 locale for as long as it
// lives, and gives it back its own locale afterwards.  libarchive converts
// names stored as Unicode (a zip's flagged UTF-8, 7z, pax) into the thread's
// locale, which in these programs is "C", where no character past ASCII
// converts: in C.UTF-8 every one does, and a name without a character set
// stays its own bytes.  Where the system has no C.UTF-8, or no locale
// objects (LC_CTYPE_MASK), nothing changes.
#ifdef LC_CTYPE_MASK
class Utf8Names {
 public:
  Utf8Names()
      : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (utf8_ != static_cast<locale_t>(0)) previous_ = uselocale(utf8_);
  }
  ~Utf8Names() {
    if (utf8_ == static_cast<locale_t>(0)) return;
    uselocale(previous_);
    freelocale(utf8_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t utf8_;
  locale_t previous_ = static_cast<locale_t>(0);
};
#else
struct Utf8Names {
  Utf8Names() {}
};
#endif

// Opens the member's bytes in `reader` under the member's name.
bool OpenInReader(const ArchiveMember& member, diskimage::D88Reader* reader) {
  std::FILE* stream = OpenMemoryStream(member.data.get(), member.size);
  return stream != nullptr && reader->OpenStream(stream, member.name.c_str());
}

// Reads the current entry as `member` (its name set): its stated size and
// state, and for a disk image its data, opened in `reader`; counts it in
// walk->image_members.  Returns false when the library can read nothing
// more of the archive.
bool ReadMember(struct archive* archive, struct archive_entry* entry,
                diskimage::D88Reader* reader, ArchiveMember* member,
                ArchiveWalk* walk) {
  member->stated_size = lib->archive_entry_size_is_set(entry)
                            ? lib->archive_entry_size(entry)
                            : -1;
  member->state = MemberState::kPassedOver;
  if (lib->archive_entry_filetype(entry) != AE_IFREG ||
      !IsDiskImageName(member->name)) {
    return true;
  }
  ++walk->image_members;
  bool readable = true;
  if (lib->archive_entry_is_data_encrypted(entry)) {
    member->state = MemberState::kEncrypted;
  } else {
    readable = ReadMemberData(archive, member);
  }
  if (member->state == MemberState::kImage && !OpenInReader(*member, reader)) {
    member->state = MemberState::kUnreadable;
    member->error = "cannot be held in memory";
  }
  return readable;
}

// The archive's bytes as the library asks for them: blocks of kReadChunk
// read from the stream the walk was given, and seeks and skips in it (a 7z
// archive is read from its end).
struct ArchiveSource {
  std::FILE* file;
  std::unique_ptr<uint8_t[]> block;
};

la_ssize_t ReadSource(struct archive*, void* data, const void** buffer) {
  ArchiveSource* source = static_cast<ArchiveSource*>(data);
  *buffer = source->block.get();
  const size_t got =
      std::fread(source->block.get(), 1, kReadChunk, source->file);
  if (got == 0 && std::ferror(source->file)) return ARCHIVE_FATAL;
  return static_cast<la_ssize_t>(got);
}

la_int64_t SeekSource(struct archive*, void* data, la_int64_t offset,
                      int whence) {
  std::FILE* file = static_cast<ArchiveSource*>(data)->file;
#ifdef _WIN32
  if (_fseeki64(file, offset, whence) != 0) return ARCHIVE_FATAL;
  return _ftelli64(file);
#else
  if (fseeko(file, static_cast<off_t>(offset), whence) != 0) {
    return ARCHIVE_FATAL;
  }
  return ftello(file);
#endif
}

// Skips `request` bytes of the stream by a seek, as the library skips data
// it does not need; 0, so that the library reads past them, where the
// stream cannot seek.
la_int64_t SkipSource(struct archive*, void* data, la_int64_t request) {
  std::FILE* file = static_cast<ArchiveSource*>(data)->file;
#ifdef _WIN32
  return _fseeki64(file, request, SEEK_CUR) == 0 ? request : 0;
#else
  return fseeko(file, static_cast<off_t>(request), SEEK_CUR) == 0 ? request : 0;
#endif
}

// A reader of the archive of `kind` in *source; null, with walk->damage
// set, when the library cannot start on it.
struct archive* OpenArchive(ArchiveSource* source, ArchiveKind kind,
                            ArchiveWalk* walk) {
  struct archive* archive = lib->archive_read_new();
  if (archive == nullptr) {
    walk->damage = "damaged archive: out of memory";
    return nullptr;
  }
  SupportKind(archive, kind);
  lib->archive_read_set_read_callback(archive, ReadSource);
  lib->archive_read_set_seek_callback(archive, SeekSource);
  lib->archive_read_set_skip_callback(archive, SkipSource);
  lib->archive_read_set_callback_data(archive, source);
  if (lib->archive_read_open1(archive) != ARCHIVE_OK) {
    walk->damage = "damaged archive: " + LibraryError(archive);
    lib->archive_read_free(archive);
    return nullptr;
  }
  return archive;
}

// Sets walk->damage to `text` and the name after it, which it names.
void DamageAfter(const std::string& text, const std::string& name,
                 const std::string& rest, ArchiveWalk* walk) {
  walk->damage = text;
  walk->damage_member_at = walk->damage.size();
  walk->damage_member = name;
  walk->damage += name + rest;
}

// Visits each member of `archive` in turn (see WalkArchiveFile), until its
// end or the damage that ends the walk.
void WalkMembers(struct archive* archive, ArchiveKind kind,
                 diskimage::D88Reader* reader,
                 const std::function<void(const ArchiveMember&)>& visit,
                 ArchiveWalk* walk) {
  std::string last_name;
  for (int index = 0;; ++index) {
    struct archive_entry* entry = nullptr;
    const int status = lib->archive_read_next_header(archive, &entry);
    if (status == ARCHIVE_EOF) return;
    // A warning (a name in a character set the locale cannot show, say)
    // leaves the entry usable; anything else (a retry too) ends the walk.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      if (index == 0) {
        walk->damage = "damaged archive: " + LibraryError(archive);
      } else {
        DamageAfter("damaged archive after ", last_name,
                    ": " + LibraryError(archive), walk);
      }
      return;
    }
    ArchiveMember member;
    member.name = MemberName(entry, kind);
    last_name = member.name;
    const bool readable = ReadMember(archive, entry, reader, &member, walk);
    visit(member);
    reader->Open(nullptr);
    if (!readable) {
      // The member's own message said what the library met.
      DamageAfter("damaged archive: nothing after ", last_name, " can be read",
                  walk);
      return;
    }
  }
}

}  // namespace

ArchiveWalk WalkArchiveFile(
    std::FILE* file, ArchiveKind kind, diskimage::D88Reader* reader,
    const std::function<void(const ArchiveMember&)>& visit) {
  ArchiveWalk walk;
  std::string load_error;
  lib = LoadLibArchive(&load_error);
  if (lib == nullptr) {
    walk.damage = kLibraryMissingText + load_error;
    std::fclose(file);
    return walk;
  }
  const Utf8Names utf8_names;
  ArchiveSource source = {
      file, std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kReadChunk])};
  struct archive* archive =
      source.block == nullptr ? nullptr : OpenArchive(&source, kind, &walk);
  if (source.block == nullptr) walk.damage = "damaged archive: out of memory";
  if (archive != nullptr) {
    WalkMembers(archive, kind, reader, visit, &walk);
    lib->archive_read_free(archive);
  }
  std::fclose(file);
  return walk;
}
