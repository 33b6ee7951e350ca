// SPDX-License-Identifier: MIT
#include "tool/file_extract.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "tool/cut_output.h"
#include "tool/cut_table.h"
#include "tool/replace_file.h"
#include "tool/x1_names.h"

namespace {

constexpr char kImageFolder[] = "image-";

// Printable ASCII as it is, every other byte and the backslash as \xNN: a
// name as d88info shows it.
std::string EscapedName(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b <= 0x7E && b != '\\') {
      text += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    }
  }
  return text;
}

// The host name of `file` itself, without the folders it lies in.
std::string OwnHostName(const HuFile& file) {
  const size_t slash = file.host_name.rfind('/');
  return slash == std::string::npos ? file.host_name
                                    : file.host_name.substr(slash + 1);
}

std::string InFolder(const std::string& folder, const std::string& path) {
  return folder.empty() ? path : folder + "/" + path;
}

}  // namespace

FileExtractor::FileExtractor(const char* file, const char* directory,
                             std::vector<const char*> names,
                             MessageStreams* messages)
    : file_(file),
      directory_(directory),
      directory_utf8_(directory == nullptr ? std::string()
                                           : SystemPathToUtf8(directory)),
      names_(std::move(names)),
      matched_(names_.size(), false),
      messages_(messages) {}

const char* FileExtractor::Directory() const {
  return directory_ == nullptr ? nullptr : directory_utf8_.c_str();
}

// A file is wanted when no NAME is given, or when a NAME is its name as
// d88info shows it (its bytes, their escaped form or their text), its host
// name or its path from its image's folder.
bool FileExtractor::Wanted(const HuFile& file) {
  if (names_.empty()) return true;
  const std::string name = HuFileName(file);
  const std::string forms[] = {name, EscapedName(name), X1NameText(name),
                               OwnHostName(file), file.host_name};
  bool wanted = false;
  for (size_t i = 0; i < names_.size(); ++i) {
    for (const std::string& form : forms) {
      if (!form.empty() && form == names_[i]) {
        matched_[i] = true;
        wanted = true;
      }
    }
  }
  return wanted;
}

// Makes the folders of `path` (relative to DIR) that lead to its last
// component; false when one cannot be made or is no folder of its own.
bool FileExtractor::MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (!MakeDirectory(OutputPath(Directory(), path.substr(0, slash)),
                       PathCoding::kUtf8)) {
      return false;
    }
  }
  return true;
}

void FileExtractor::WriteFile(const std::string& folder, const HuFile& file) {
  const std::string path = InFolder(folder, file.host_name);
  std::time_t mtime = 0;
  const bool dated = HuDateTime(file.date, &mtime);
  const bool written =
      (directory_ == nullptr || !directory_utf8_.empty()) &&
      MakeFolders(path) &&
      ReplaceFileWith(OutputPath(Directory(), path), file.bytes.data(),
                      file.bytes.size(), dated ? &mtime : nullptr,
                      PathCoding::kUtf8);
  const std::string bytes = HostNameShiftJis(path);
  messages_->WriteUtf8OrBytes(stdout, "cutting ... " + path + "\n",
                              "cutting ... " + bytes + "\n");
  const auto report = [&](const JapaneseText& message) {
    messages_->WriteUtf8OrBytes(stderr, path, bytes);
    messages_->Write(stderr, message);
  };
  if (!written) {
    report(kCannotWriteMessage);
    all_written_ = false;
    return;
  }
  if (file.incomplete) report(kIncompleteMessage);
  if (file.unreadable) report(kUnreadableMessage);
}

void FileExtractor::SayDirectoryStop(const std::string& folder,
                                     const HuFile& file) {
  const std::string path = InFolder(folder, file.host_name);
  const std::string text =
      file.stop == DirectoryStop::kLoop
          ? ": the directory leads into one read before it; its files are "
            "not taken\n"
          : ": the directory lies more than 8 levels deep; its files are "
            "not taken\n";
  const std::string head = std::string("d88cut: ") + file_ + ": ";
  messages_->WriteUtf8OrBytes(stderr, head + path + text,
                              head + HostNameShiftJis(path) + text);
}

void FileExtractor::ExtractImages(bool member) {
  const int count = g_reader.GetImageCount();
  for (int i = 0; i < count; ++i) {
    g_reader.SelectImage(i);
    ExtractImage(!member && count == 1);
  }
}

// Takes the files of the current image: straight into DIR, or into its
// image's folder.
void FileExtractor::ExtractImage(bool straight) {
  ++images_;
  HuBasicDisk disk;
  if (!WalkHuBasic(g_reader, &disk)) return;
  const std::string folder =
      straight ? std::string() : kImageFolder + std::to_string(images_);
  for (const HuFile& file : disk.files) {
    if ((file.mode & kHuModeDirectory) != 0) {
      if (file.stop != DirectoryStop::kNone) SayDirectoryStop(folder, file);
      continue;
    }
    ++files_;
    if (Wanted(file)) WriteFile(folder, file);
  }
}

bool FileExtractor::Finish() {
  if (files_ == 0) {
    std::fprintf(stderr, "d88cut: %s: no Hu-BASIC file to take\n", file_);
    return false;
  }
  bool all_matched = true;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (matched_[i]) continue;
    std::fprintf(stderr, "d88cut: %s: %s: no such file\n", file_, names_[i]);
    all_matched = false;
  }
  return all_matched && all_written_;
}
