// SPDX-License-Identifier: MIT
// End-to-end tests of what depends on the platform's files: a D88 file whose
// name no legacy code page holds, paths longer than Windows' 260 characters
// (the D88 file's, and -C into a directory that deep), and cut files that
// Windows refuses to replace.  The real
// binaries run in a fresh directory, as in the other end-to-end tests.

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

namespace fs = std::filesystem;

using d88test::ImageBuilder;
using d88test::RunResult;
using d88test::TempDir;

// "ディスクA (é).d88" in UTF-8: katakana, which code page 1252 lacks, and é,
// which code page 932 lacks, so only a program whose narrow strings are
// UTF-8 (or that uses the wide-character calls) opens it on every system.
// The blank and the parentheses must survive the command line.
const char kJapaneseName[] =
    "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF"
    "A (\xC3\xA9).d88";

std::string CuttingAll() {
  std::string out = d88test::kDiskAMessage;
  for (const d88test::Piece& piece : d88test::kPieces) {
    out += std::string("cutting ... ") + piece.name + "\n";
  }
  return out;
}

// Writes `bytes` to the file `path` (UTF-8), through the wide-character
// calls on Windows, so that the name on disk does not depend on this test
// program's code page.
void WriteNamed(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

class PlatformTest : public ::testing::Test {
 protected:
  // The files in the work directory, less the D88 file `input`.
  std::map<std::string, std::string> Outputs(const std::string& input) {
    std::map<std::string, std::string> files =
        d88test::DirContents(dir_.path());
    files.erase(input);
    return files;
  }

  TempDir dir_;
};

TEST_F(PlatformTest, FileNameInAnyScript) {
  const ImageBuilder disk = d88test::DiskAImage(21);
  ASSERT_NO_FATAL_FAILURE(WriteNamed(dir_ / kJapaneseName, disk.Build()));
  // The name on disk is the one meant, whatever this program's code page.
  bool found = false;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::u8path(dir_.path()))) {
    found = found || entry.path().filename() == fs::u8path(kJapaneseName);
  }
  ASSERT_TRUE(found);

  const RunResult cut =
      d88test::Run(D88CUT_BINARY, {"d88cut", kJapaneseName}, dir_.path());
  EXPECT_EQ(cut.exit_status, 0);
  EXPECT_EQ(cut.out, CuttingAll());
  EXPECT_EQ(cut.err, "");

  const RunResult info =
      d88test::Run(D88INFO_BINARY, {"d88info", kJapaneseName}, dir_.path());
  EXPECT_EQ(info.exit_status, 0);
  EXPECT_EQ(info.err, "");
  EXPECT_NE(info.out.find("\nimages: 1\n"), std::string::npos) << info.out;

  // d88info's listing lands beside the cuts only on standard output.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::u8path(dir_.path()))) {
    if (entry.path().filename() != fs::u8path(kJapaneseName)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().u8string()] = std::string(
          std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  EXPECT_EQ(files, d88test::PieceFiles(disk));
}

#ifdef _WIN32
// Whether the system's ANSI code page is 932 (the suite runs again under a
// Japanese Wine locale for this).
bool SystemCodePageIs932() {
  DWORD code_page = 0;
  GetLocaleInfoW(
      LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
      reinterpret_cast<LPWSTR>(&code_page), sizeof(code_page) / sizeof(WCHAR));
  return code_page == 932;
}

// Paths and names on pipes: a backslash is itself under every code page;
// under code page 932 a Japanese path is its Shift_JIS text and a Shift_JIS
// name follows its escaped form, with what the code page lacks escaped;
// under any other code page all that is escaped.
TEST_F(PlatformTest, PathsAndNamesInTheSystemCodePage) {
  // "ゲーム" in UTF-8, escaped and in Shift_JIS; "é" is not in code page 932.
  const std::string game = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
  const std::string escaped = "\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0";
  const std::string shift_jis = "\x83\x51\x81\x5B\x83\x80";
  const bool cp932 = SystemCodePageIs932();
  const std::string shown = cp932 ? shift_jis : escaped;
  ASSERT_TRUE(fs::create_directory(fs::u8path(dir_ / game)));
  ImageBuilder disk = d88test::DiskAImage(21);
  disk.SetName(shift_jis);
  const std::string path = game + "\\caf\xC3\xA9 " + game + ".d88";
  ASSERT_NO_FATAL_FAILURE(WriteNamed(dir_ / path, disk.Build()));
  const std::string path_shown = shown + "\\caf\\xC3\\xA9 " + shown + ".d88";

  const RunResult info =
      d88test::Run(D88INFO_BINARY, {"d88info", path}, dir_.path());
  EXPECT_EQ(info.exit_status, 0);
  EXPECT_EQ(info.out.substr(0, info.out.find('\n') + 1),
            "file: " + path_shown + "\n");
  const std::string name_line =
      "  name: \"\\x83Q\\x81[\\x83\\x80\"" +
      (cp932 ? " (" + shift_jis + ")" : std::string()) + "\n";
  EXPECT_NE(info.out.find(name_line), std::string::npos) << info.out;
  const RunResult missing =
      d88test::Run(D88INFO_BINARY, {"d88info", path + "x"}, dir_.path());
  EXPECT_EQ(missing.err, "d88info: cannot open " + path_shown + "x\n");
  const RunResult no_directory = d88test::Run(
      D88CUT_BINARY, {"d88cut", "-C", path + "x", path}, dir_.path());
  EXPECT_EQ(no_directory.err,
            "d88cut: " + path_shown + "x: no such directory\n");
  const RunResult json =
      d88test::Run(D88INFO_BINARY, {"d88info", "--json", path}, dir_.path());
  const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json.out.substr(0, 300);
  EXPECT_EQ(doc["files"][0]["path"]["text"],
            escaped + "\\caf\\xC3\\xA9 " + escaped + ".d88");
  EXPECT_EQ(doc["files"][0]["path"]["utf8"], path);
}
#endif  // _WIN32

TEST_F(PlatformTest, LongPathToTheD88File) {
#ifdef _WIN32
  // Windows opens such a path only where long paths are enabled (the
  // programs' manifest declares that they handle them); Wine always does.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const bool wine = GetProcAddress(ntdll, "wine_get_version") != nullptr;
  using Query = BOOLEAN(WINAPI*)();
  const auto enabled = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlAreLongPathsEnabled")));
  if (!wine && (enabled == nullptr || !enabled())) {
    GTEST_SKIP() << "long paths are not enabled on this system";
  }
#endif
  // Five directories of 60 characters: over 300 characters in all.
  TempDir root;
  std::string deep = root.path();
  for (int i = 0; i < 5; ++i) deep += "/" + std::string(60, 'a' + i);
  std::error_code error;
  fs::create_directories(fs::u8path(deep), error);
  ASSERT_FALSE(error) << error.message();
  const std::string input = deep + "/disk.d88";
  ASSERT_GT(input.size(), 300u);
  const ImageBuilder disk = d88test::DiskAImage(22);
  ASSERT_NO_FATAL_FAILURE(WriteNamed(input, disk.Build()));

  const RunResult cut =
      d88test::Run(D88CUT_BINARY, {"d88cut", input}, dir_.path());
  EXPECT_EQ(cut.exit_status, 0);
  EXPECT_EQ(cut.out, CuttingAll());
  EXPECT_EQ(cut.err, "");
  EXPECT_EQ(Outputs(""), d88test::PieceFiles(disk));

  // -C into that directory: the cut file paths are longer still.
  const RunResult into =
      d88test::Run(D88CUT_BINARY, {"d88cut", "-C", deep, input}, dir_.path());
  EXPECT_EQ(into.exit_status, 0);
  EXPECT_EQ(into.out, CuttingAll());
  EXPECT_EQ(into.err, "");
  // (Each file by its name: the C++ library cannot list so deep a
  // directory on Windows.)
  for (const auto& [name, bytes] : d88test::PieceFiles(disk)) {
    std::ifstream in(fs::u8path(deep + "/" + name), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in),
                          std::istreambuf_iterator<char>()),
              bytes)
        << name;
  }
}

// On Windows a read-only file cannot be replaced, nor a directory, nor a
// file another program holds open without letting it be deleted (an editor
// showing it, say): each is a cut file that cannot be written and keeps
// what it held, no scratch file is left, the others are cut, and the exit
// status is 1.  (On POSIX systems a file's own mode does not guard it
// against replacement, nor against root, and an open file is replaced:
// the test is Windows' alone, and the POSIX cases are in d88cut_test.cc.)
#ifdef _WIN32
TEST_F(PlatformTest, WhatWindowsWillNotReplace) {
  const ImageBuilder disk = d88test::DiskAImage(23);
  ASSERT_TRUE(d88test::WriteFile(dir_ / "in.d88", disk.Build()));
  ASSERT_TRUE(d88test::WriteFile(dir_ / "PROG2", "kept"));
  const std::wstring prog2 = fs::u8path(dir_ / "PROG2").wstring();
  ASSERT_TRUE(SetFileAttributesW(prog2.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(fs::create_directory(fs::u8path(dir_ / "OPMDRV")));
  ASSERT_TRUE(d88test::WriteFile(dir_ / "NORMAL", "held"));
  const HANDLE held =
      CreateFileW(fs::u8path(dir_ / "NORMAL").wstring().c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const RunResult cut =
      d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, dir_.path());
  CloseHandle(held);
  EXPECT_EQ(cut.exit_status, 1);
  EXPECT_EQ(cut.out, CuttingAll());
  EXPECT_EQ(cut.err, std::string("PROG2") + d88test::kCannotWriteMessage +
                         "OPMDRV" + d88test::kCannotWriteMessage + "NORMAL" +
                         d88test::kCannotWriteMessage);
  std::map<std::string, std::string> expected = d88test::PieceFiles(disk);
  expected["PROG2"] = "kept";
  expected["OPMDRV"] = "<dir>";
  expected["NORMAL"] = "held";
  EXPECT_EQ(Outputs("in.d88"), expected);
  const DWORD attributes = GetFileAttributesW(prog2.c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
}
#endif  // _WIN32

}  // namespace
