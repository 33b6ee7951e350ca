// SPDX-License-Identifier: MIT
// End-to-end tests of d88cut writing to a terminal: the real binary runs in a
// fresh directory with standard output, standard error or both on a
// pseudo-terminal and a locale of the test's choosing, and both streams, the
// exit status and the files left are compared byte for byte.  Each stream
// that is a terminal of a UTF-8 locale gets the Japanese texts in UTF-8; every
// other stream gets the Shift_JIS bytes, as the pipe tests elsewhere pin.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunOptions;
using d88test::RunResult;
using d88test::TempDir;

// The messages in UTF-8: "Disk A を認識しました.\n" and the same for Disk B,
// " は不完全です.\n", " を書き込めません.\n",
// " にはエラーのあるセクタがあります.\n", "標準出力に書き込めません.\n" and
// "ファイルをオープンできません.\n".
const char kDiskAUtf8[] =
    "Disk A \xE3\x82\x92\xE8\xAA\x8D\xE8\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3"
    "\x81\x97\xE3\x81\x9F.\n";
const char kDiskBUtf8[] =
    "Disk B \xE3\x82\x92\xE8\xAA\x8D\xE8\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3"
    "\x81\x97\xE3\x81\x9F.\n";
const char kIncompleteUtf8[] =
    " \xE3\x81\xAF\xE4\xB8\x8D\xE5\xAE\x8C\xE5\x85\xA8\xE3\x81\xA7\xE3\x81\x99"
    ".\n";
const char kCannotWriteUtf8[] =
    " \xE3\x82\x92\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x82\x81\xE3\x81\xBE"
    "\xE3\x81\x9B\xE3\x82\x93.\n";
const char kUnreadableUtf8[] =
    " \xE3\x81\xAB\xE3\x81\xAF\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\xAE"
    "\xE3\x81\x82\xE3\x82\x8B\xE3\x82\xBB\xE3\x82\xAF\xE3\x82\xBF\xE3\x81\x8C"
    "\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x99.\n";
const char kCannotWriteStdoutUtf8[] =
    "\xE6\xA8\x99\xE6\xBA\x96\xE5\x87\xBA\xE5\x8A\x9B\xE3\x81\xAB\xE6\x9B\xB8"
    "\xE3\x81\x8D\xE8\xBE\xBC\xE3\x82\x81\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"
    ".\n";
const char kCannotOpenUtf8[] =
    "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE3\x82\xAA"
    "\xE3\x83\xBC\xE3\x83\x97\xE3\x83\xB3\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE"
    "\xE3\x81\x9B\xE3\x82\x93.\n";
// "ファイルをオープンできません.\n" in Shift_JIS.
const char kCannotOpenShiftJis[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.\n";

// One encoding's messages, so that a row of the table names its streams'.
struct Messages {
  const char* disk_a;
  const char* disk_b;
  const char* incomplete;
  const char* cannot_write;
  const char* unreadable;
  const char* cannot_write_stdout;
  const char* cannot_open;
};
const Messages kUtf8 = {kDiskAUtf8,      kDiskBUtf8,
                        kIncompleteUtf8, kCannotWriteUtf8,
                        kUnreadableUtf8, kCannotWriteStdoutUtf8,
                        kCannotOpenUtf8};
const Messages kShiftJis = {
    d88test::kDiskAMessage,      d88test::kDiskBMessage,
    d88test::kIncompleteMessage, d88test::kCannotWriteMessage,
    d88test::kUnreadableMessage, d88test::kCannotWriteStdoutMessage,
    kCannotOpenShiftJis};

// The disks of the runs.
enum class Input {
  kSixCuts,       // Disk B, then a complete Disk A
  kEveryWarning,  // a Disk A whose cuts draw each warning d88cut has
  kMissing,       // no such file
};

// PROG2 holds an unreadable sector (track 68 R3, status 0xB0) and then
// breaks off (track 69 has no R1); a directory stands under SASURAI.
ImageBuilder EveryWarningDisk() {
  ImageBuilder image = d88test::DiskAImage(31);
  image.Track(68)[2].status = 0xB0;
  image.Track(69).erase(image.Track(69).begin());
  return image;
}

TEST(D88CutTerminalTest, EachStreamInItsOwnEncoding) {
  ImageBuilder disk_b = ImageBuilder::Standard2D(30);
  disk_b.SetBootLabel(d88test::kDiskBLabelBytes);
  const ImageBuilder six = d88test::DiskAImage(32);
  const ImageBuilder warnings = EveryWarningDisk();

  std::map<std::string, std::string> six_files = d88test::PieceFiles(six);
  six_files["in.d88"] = disk_b.Build() + six.Build();
  std::map<std::string, std::string> warning_files =
      d88test::PieceFiles(warnings);
  warning_files["in.d88"] = warnings.Build();
  // The 28 sectors of tracks 67 (R5 on) and 68, then zeros.
  warning_files["PROG2"] =
      d88test::PieceFile(warnings, d88test::kPieces[1], 28);
  warning_files["SASURAI"] = "<dir>";

  const auto six_out = [](const Messages& m) {
    return std::string(m.disk_b) + m.disk_a + d88test::kCuttingAll;
  };
  const auto warning_out = [](const Messages& m) {
    return std::string(m.disk_a) + d88test::kCuttingAll;
  };
  const auto warning_err = [](const Messages& m) {
    return std::string("PROG2") + m.incomplete + "PROG2" + m.unreadable +
           "SASURAI" + m.cannot_write;
  };

  struct Case {
    const char* label;
    std::vector<std::string> environment;
    bool stdout_terminal, stderr_terminal;
    std::string stdout_path;  // instead of capturing standard output
    Input input;
    int exit_status;
    std::string out, err;
  };
  const std::vector<std::string> utf8 = {"LANG=C.UTF-8"};
  const std::vector<Case> cases = {
      {"six cuts, both streams on a UTF-8 terminal", utf8, true, true, "",
       Input::kSixCuts, 0, six_out(kUtf8), ""},
      {"six cuts, LC_ALL=C over a UTF-8 LANG",
       {"LANG=C.UTF-8", "LC_ALL=C"},
       true,
       true,
       "",
       Input::kSixCuts,
       0,
       six_out(kShiftJis),
       ""},
      {"six cuts, no locale in the environment",
       {},
       true,
       true,
       "",
       Input::kSixCuts,
       0,
       six_out(kShiftJis),
       ""},
      {"six cuts, LC_CTYPE decides over LANG",
       {"LANG=C", "LC_CTYPE=C.UTF-8"},
       true,
       true,
       "",
       Input::kSixCuts,
       0,
       six_out(kUtf8),
       ""},
      {"six cuts, no other category counts",
       {"LANG=C", "LC_MESSAGES=C.UTF-8", "LC_NUMERIC=C.UTF-8"},
       true,
       true,
       "",
       Input::kSixCuts,
       0,
       six_out(kShiftJis),
       ""},
      {"six cuts, a locale that is not installed",
       {"LANG=xx_XX.UTF-8"},
       true,
       true,
       "",
       Input::kSixCuts,
       0,
       six_out(kShiftJis),
       ""},
      {"every warning, both streams on a UTF-8 terminal", utf8, true, true, "",
       Input::kEveryWarning, 1, warning_out(kUtf8), warning_err(kUtf8)},
      {"every warning, both streams on a terminal under LC_ALL=C",
       {"LC_ALL=C"},
       true,
       true,
       "",
       Input::kEveryWarning,
       1,
       warning_out(kShiftJis),
       warning_err(kShiftJis)},
      {"every warning, standard error a file", utf8, true, false, "",
       Input::kEveryWarning, 1, warning_out(kUtf8), warning_err(kShiftJis)},
      {"every warning, standard output a file", utf8, false, true, "",
       Input::kEveryWarning, 1, warning_out(kShiftJis), warning_err(kUtf8)},
      {"every warning, both streams files", utf8, false, false, "",
       Input::kEveryWarning, 1, warning_out(kShiftJis), warning_err(kShiftJis)},
      {"a file that cannot be opened", utf8, true, true, "", Input::kMissing, 1,
       "", kCannotOpenUtf8},
      {"a standard output that refuses every write", utf8, false, true,
       "/dev/full", Input::kSixCuts, 1, "", kCannotWriteStdoutUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::map<std::string, std::string> files;
    switch (c.input) {
      case Input::kSixCuts:
        files = six_files;
        break;
      case Input::kEveryWarning:
        files = warning_files;
        ASSERT_TRUE(std::filesystem::create_directory(dir / "SASURAI"));
        break;
      case Input::kMissing:
        break;
    }
    if (files.count("in.d88") != 0) {
      ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", files["in.d88"]));
    }
    RunOptions options;
    options.use_environment = true;
    options.environment = c.environment;
    options.stdout_terminal = c.stdout_terminal;
    options.stderr_terminal = c.stderr_terminal;
    options.stdout_path = c.stdout_path;
    const RunResult result =
        d88test::Run(D88CUT_BINARY, {"d88cut", "in.d88"}, dir.path(), options);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // The files are those of every other run: a terminal changes no byte.
    const std::map<std::string, std::string> left =
        d88test::DirContents(dir.path());
    for (const auto& [name, bytes] : files) {
      const auto it = left.find(name);
      ASSERT_NE(it, left.end()) << name;
      EXPECT_TRUE(it->second == bytes) << name;
    }
    EXPECT_EQ(left.size(), files.size());
  }
}

}  // namespace
