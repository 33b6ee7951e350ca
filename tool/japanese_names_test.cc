// SPDX-License-Identifier: MIT
// Names in Shift_JIS end to end: d88info's report of an image whose name and
// boot label are Shift_JIS, of an X1 disk whose boot program and Hu-BASIC
// file have such names, and of the table of names every build reads
// alike, in each locale, on a pipe and on a pseudo-terminal; then archives
// with a Shift_JIS member name made by Debian's archivers (a zip without the
// UTF-8 flag, and LZH), in d88info's report and in both commands' messages,
// and an LZH file the test writes whose header gives the names in UTF-16.
// Each run is in a fresh directory; both streams and the exit status are
// compared.  Shift_JIS and UTF-8 are written as byte escapes.

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/shift_jis_names.h"
#include "testutil/test_files.h"
#include "testutil/x1_builder.h"

namespace {

using d88test::ImageBuilder;
using d88test::RunOptions;
using d88test::RunResult;
using d88test::TempDir;

// ｻﾝﾌﾟﾙ in the name, サンプル and eight blanks in the boot label.
const char kName[] = "\xBB\xDD\xCC\xDF\xD9";
const char kLabel[] = "\x83\x54\x83\x93\x83\x76\x83\x8B        ";
// The lines as the escaped form alone gives them.
const char kNameLine[] = "  name: \"\\xBB\\xDD\\xCC\\xDF\\xD9\"\n";
const char kLabelLine[] =
    "  boot label: \"\\x83T\\x83\\x93\\x83v\\x83\\x8B        \"\n";
// Their text, in UTF-8.
const char kNameText[] =
    "\xEF\xBD\xBB\xEF\xBE\x9D\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x99";
const char kLabelText[] =
    "\xE3\x82\xB5\xE3\x83\xB3\xE3\x83\x97\xE3\x83\xAB        ";

RunResult RunInfo(const TempDir& dir, const std::vector<std::string>& args,
                  const RunOptions& options = {}) {
  std::vector<std::string> argv = {"d88info"};
  argv.insert(argv.end(), args.begin(), args.end());
  return d88test::Run(D88INFO_BINARY, argv, dir.path(), options);
}

#ifndef _WIN32
// What follows a field's escaped form where the stream carries its text.
std::string Shown(const std::string& text) { return " (" + text + ")"; }

// `text` with `addition` put before the line end of its line `line`.
std::string WithText(std::string text, const std::string& line,
                     const std::string& addition) {
  const size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.insert(at + line.size() - 1, addition);
  return text;
}

// The locales and streams a report is written to, and whether each gets the
// decoded text.
struct ReportCase {
  const char* label;
  std::vector<std::string> environment;
  bool terminal;
  bool text;
};
const ReportCase kReportCases[] = {
    {"LC_ALL=C, pipe", {"LC_ALL=C"}, false, false},
    {"LC_ALL=C, terminal", {"LC_ALL=C"}, true, false},
    {"no locale, terminal", {}, true, false},
    {"LC_ALL=C over a UTF-8 LANG, pipe",
     {"LANG=C.UTF-8", "LC_ALL=C"},
     false,
     false},
    {"C.UTF-8, pipe", {"LC_ALL=C.UTF-8"}, false, true},
    {"C.UTF-8, terminal", {"LC_ALL=C.UTF-8"}, true, true},
    {"LC_CTYPE=C.UTF-8 under LANG=C, pipe",
     {"LANG=C", "LC_CTYPE=C.UTF-8"},
     false,
     true},
};

RunOptions ReportOptions(const ReportCase& c) {
  RunOptions options;
  options.use_environment = true;
  options.environment = c.environment;
  options.stdout_terminal = c.terminal;
  return options;
}
#endif  // !_WIN32

// The report as before wherever the stream cannot carry text; in a UTF-8
// locale the same bytes with the text after the name and after the label.
TEST(JapaneseNamesTest, ReportOfAnImage) {
  TempDir dir;
  ImageBuilder image = d88test::DiskAImage(50);
  image.SetName(kName).SetBootLabel(kLabel);
  ASSERT_TRUE(d88test::WriteFile(dir / "in.d88", image.Build()));
  // On a pipe with LC_ALL=C (the runner's own), as before: the escapes.
  const RunResult plain = RunInfo(dir, {"in.d88"});
  ASSERT_EQ(plain.exit_status, 0);
  EXPECT_NE(plain.out.find(kNameLine), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find(kLabelLine), std::string::npos) << plain.out;
  EXPECT_EQ(plain.err, "");
  // The JSON holds the text in every locale.
  using nlohmann::json;
  const json doc =
      json::parse(RunInfo(dir, {"--json", "in.d88"}).out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const json& shown = doc["files"][0]["images"][0];
  EXPECT_EQ(shown["name"], json({{"text", "\\xBB\\xDD\\xCC\\xDF\\xD9"},
                                 {"hex", "BBDDCCDFD9"},
                                 {"shift_jis", kNameText}}));
  EXPECT_EQ(shown["boot_record"]["label"]["shift_jis"], kLabelText);
#ifndef _WIN32
  const std::string with_text =
      WithText(WithText(plain.out, kNameLine, Shown(kNameText)), kLabelLine,
               Shown(kLabelText));
  for (const ReportCase& c : kReportCases) {
    const RunResult run = RunInfo(dir, {"in.d88"}, ReportOptions(c));
    EXPECT_EQ(run.exit_status, 0) << c.label;
    EXPECT_EQ(run.out, c.text ? with_text : plain.out) << c.label;
    EXPECT_EQ(run.err, "") << c.label;
  }
#endif
}

#ifndef _WIN32
// `text` with each line of `lines` made its second form.
std::string Replaced(
    std::string text,
    const std::vector<std::pair<std::string, std::string>>& lines) {
  for (const auto& [from, to] : lines) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}
#endif  // !_WIN32

// An X1 boot disk whose boot program is サンプル in Shift_JIS and whose
// Hu-BASIC disk holds ｻﾝﾌﾟﾙ.Bas and A.Bin (d88test::JapaneseX1Disk): in a
// UTF-8 locale the text follows the escaped form of the label (Shift_JIS)
// and of the first file's name (the X1's JIS X 0201), and the host name
// --files gives it is its text; the program's name, read as the X1 reads
// it, has none (0x83 is a graphic character there).  The JSON gives the
// texts in every locale.
TEST(JapaneseNamesTest, ReportOfAnX1Disk) {
  TempDir dir;
  ASSERT_TRUE(
      d88test::WriteFile(dir / "x1.d88", d88test::JapaneseX1Disk().Build()));
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"  boot label: \"\\x83T\\x83\\x93\\x83v\\x83\\x8B     Sys\"\n",
       "  boot label: \"\\x83T\\x83\\x93\\x83v\\x83\\x8B     Sys\" "
       "(\xE3\x82\xB5\xE3\x83\xB3\xE3\x83\x97\xE3\x83\xAB     Sys)\n"},
      {"    ----B- \"\\xBB\\xDD\\xCC\\xDF\\xD9.Bas\", 300 bytes, ",
       "    ----B- \"\\xBB\\xDD\\xCC\\xDF\\xD9.Bas\" (" +
           std::string(kNameText) + ".Bas), 300 bytes, "},
      {"; as \"\\xBB\\xDD\\xCC\\xDF\\xD9.Bas\", 300 bytes\n",
       "; as \"" + std::string(kNameText) + ".Bas\", 300 bytes\n"},
  };
  const RunResult plain = RunInfo(dir, {"x1.d88"});
  ASSERT_EQ(plain.exit_status, 0);
  EXPECT_EQ(plain.err, "");
  for (const auto& line : lines) {
    EXPECT_NE(plain.out.find(line.first), std::string::npos) << plain.out;
  }
  EXPECT_NE(plain.out.find("    -----X \"A.Bin\", 256 bytes, "),
            std::string::npos)
      << plain.out;
  using nlohmann::json;
  const json doc =
      json::parse(RunInfo(dir, {"--json", "x1.d88"}).out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const json& shown = doc["files"][0]["images"][0];
  EXPECT_EQ(shown["boot_program"]["name"],
            json({{"text", "\\x83T\\x83\\x93\\x83v\\x83\\x8B"},
                  {"hex", "835483938376838B"}}));
  EXPECT_EQ(shown["files"][0]["name"],
            json({{"text", "\\xBB\\xDD\\xCC\\xDF\\xD9.Bas"},
                  {"hex", "BBDDCCDFD92E426173"},
                  {"jis_x0201", std::string(kNameText) + ".Bas"}}));
  EXPECT_EQ(shown["files"][0]["host_name"], std::string(kNameText) + ".Bas");
  EXPECT_EQ(shown["files"][1]["name"],
            json({{"text", "A.Bin"}, {"hex", "412E42696E"}}));
#ifndef _WIN32
  const std::string with_text = Replaced(plain.out, lines);
  for (const ReportCase& c : kReportCases) {
    const RunResult run = RunInfo(dir, {"x1.d88"}, ReportOptions(c));
    EXPECT_EQ(run.exit_status, 0) << c.label;
    EXPECT_EQ(run.out, c.text ? with_text : plain.out) << c.label;
    EXPECT_EQ(run.err, "") << c.label;
  }
#endif
}

// Each name of the table as a boot label, filled with NULs: the label line
// in a UTF-8 locale is the line of the C locale with the name's text, where
// it has one.
TEST(JapaneseNamesTest, TheTableOfNamesAsLabels) {
  TempDir dir;
  std::string file;
  int seed = 60;
  for (const d88test::ShiftJisNameCase& c : d88test::kShiftJisNames) {
    std::string label = c.bytes;
    label.resize(16, '\0');
    file += ImageBuilder::Standard2D(seed++).SetBootLabel(label).Build();
  }
  ASSERT_TRUE(d88test::WriteFile(dir / "names.d88", file));
  const RunResult plain = RunInfo(dir, {"names.d88"});
  ASSERT_EQ(plain.exit_status, 0);
#ifdef _WIN32
  // A pipe gets the escapes alone: ASCII.
  for (const char c : plain.out) {
    ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << plain.out;
  }
#else
  RunOptions utf8;
  utf8.use_environment = true;
  utf8.environment = {"LC_ALL=C.UTF-8"};
  const RunResult text = RunInfo(dir, {"names.d88"}, utf8);
  ASSERT_EQ(text.exit_status, 0);
  const std::string key = "  boot label: ";
  size_t plain_at = 0;
  size_t text_at = 0;
  for (const d88test::ShiftJisNameCase& c : d88test::kShiftJisNames) {
    plain_at = plain.out.find(key, plain_at);
    text_at = text.out.find(key, text_at);
    ASSERT_NE(plain_at, std::string::npos) << c.label;
    ASSERT_NE(text_at, std::string::npos) << c.label;
    const size_t plain_end = plain.out.find('\n', plain_at);
    const size_t text_end = text.out.find('\n', text_at);
    const std::string shown = *c.text != '\0' ? Shown(c.text) : "";
    EXPECT_EQ(text.out.substr(text_at, text_end - text_at),
              plain.out.substr(plain_at, plain_end - plain_at) + shown)
        << c.label;
    plain_at = plain_end;
    text_at = text_end;
  }
#endif
}

#if D88CUT_READS_ARCHIVES && !defined(_WIN32)

// サンプル.d88 in Shift_JIS, the member's name in both archives, and the text
// a UTF-8 stream gets for it.
const char kMember[] = "\x83\x54\x83\x93\x83\x76\x83\x8B.d88";
const char kMemberLine[] = "member: \\x83T\\x83\\x93\\x83v\\x83\\x8B.d88\n";
const char kMemberText[] =
    "\xE3\x82\xB5\xE3\x83\xB3\xE3\x83\x97\xE3\x83\xAB.d88";

// Runs a shell command of the build machine in `dir`, failing the test when
// it fails.
void Shell(const TempDir& dir, const std::string& command) {
  RunOptions options;
  options.host_program = true;
  const RunResult result =
      d88test::Run("/bin/sh", {"sh", "-c", command}, dir.path(), options);
  ASSERT_EQ(result.exit_status, 0) << command << "\n" << result.err;
}

class JapaneseMemberTest : public ::testing::Test {
 protected:
  // The disk under its Shift_JIS name, for zip (in the C locale, which
  // stores the bytes as they are and sets no UTF-8 flag), and under its name
  // in UTF-8 for jlha, which writes a Japanese user's Shift_JIS into the
  // header (and cannot open a file whose name is not in the locale's
  // character set).
  void SetUp() override {
    const std::string disk = d88test::DiskAImage(51).Build();
    ASSERT_TRUE(d88test::WriteFile(dir_ / kMember, disk));
    ASSERT_TRUE(d88test::WriteFile(dir_ / kMemberText, disk));
  }

  TempDir dir_;
};

// The member line of d88info's report, in the C locale and in C.UTF-8.
TEST_F(JapaneseMemberTest, ReportNamesTheMember) {
  struct Case {
    const char* archive;
    std::string command;
  };
  const Case cases[] = {
      {"sjis.zip", std::string("zip -q sjis.zip ") + kMember},
      {"sjis.lzh",
       std::string("LC_ALL=C.UTF-8 JAVA_TOOL_OPTIONS=-Duser.language=ja "
                   "lha -aq sjis.lzh ") +
           kMemberText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_NO_FATAL_FAILURE(Shell(dir_, c.command));
    const RunResult plain = RunInfo(dir_, {c.archive});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    EXPECT_EQ(
        plain.out.find(std::string("file: ") + c.archive + "\n" + kMemberLine),
        0u)
        << plain.out;
    EXPECT_EQ(plain.err, "");
    const std::string with_text =
        WithText(plain.out, kMemberLine, Shown(kMemberText));
    // The JSON holds the member's text in every locale.
    const nlohmann::json doc = nlohmann::json::parse(
        RunInfo(dir_, {"--json", c.archive}).out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["files"][0]["member"],
              nlohmann::json({{"text", "\\x83T\\x83\\x93\\x83v\\x83\\x8B.d88"},
                              {"hex", "835483938376838B2E643838"},
                              {"shift_jis", kMemberText}}));
    for (const ReportCase& rc : kReportCases) {
      const RunResult run = RunInfo(dir_, {c.archive}, ReportOptions(rc));
      EXPECT_EQ(run.exit_status, 0) << rc.label;
      EXPECT_EQ(run.out, rc.text ? with_text : plain.out) << rc.label;
      EXPECT_EQ(run.err, "") << rc.label;
    }
  }
}

// A name the archive stores as Unicode (7z, and 7-Zip's zip with its UTF-8
// flag) comes as UTF-8, which is no Shift_JIS: escaped in the C locale, its
// text in a UTF-8 one, as a path is, and in the JSON's "utf8" there.
TEST_F(JapaneseMemberTest, UnicodeNamesShownAsText) {
  const std::string seven_zip = std::string(
      "LC_ALL=C.UTF-8 $(command -v 7zz || command -v 7z) a -bd "
      "-bso0 ");
  struct Case {
    const char* archive;
    std::string command;
  };
  const Case cases[] = {
      {"utf8.7z", seven_zip + "utf8.7z " + kMemberText},
      {"utf8.zip", seven_zip + "-tzip utf8.zip " + kMemberText},
  };
  const std::string escaped =
      "\\xE3\\x82\\xB5\\xE3\\x83\\xB3\\xE3\\x83\\x97\\xE3\\x83\\xAB.d88";
  // "サンプル.d88" in UTF-8.
  const std::string text =
      "\xE3\x82\xB5\xE3\x83\xB3\xE3\x83\x97\xE3\x83\xAB.d88";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_NO_FATAL_FAILURE(Shell(dir_, c.command));
    const RunResult plain = RunInfo(dir_, {c.archive});
    EXPECT_EQ(plain.exit_status, 0) << plain.err;
    const std::string start = std::string("file: ") + c.archive + "\n";
    EXPECT_EQ(plain.out.find(start + "member: " + escaped + "\n"), 0u)
        << plain.out;
    RunOptions utf8;
    utf8.use_environment = true;
    utf8.environment = {"LC_ALL=C.UTF-8"};
    const RunResult shown = RunInfo(dir_, {c.archive}, utf8);
    EXPECT_EQ(shown.out, start + "member: " + text + "\n" +
                             plain.out.substr(plain.out.find("file size")));
    const nlohmann::json doc = nlohmann::json::parse(
        RunInfo(dir_, {"--json", c.archive}, utf8).out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["files"][0]["member"],
              nlohmann::json({{"text", escaped},
                              {"hex", "E382B5E383B3E38397E383AB2E643838"},
                              {"utf8", text}}));
  }
}

// The CRC of an LZH file: CRC-16 with the reflected polynomial 0xA001,
// from 0.
uint32_t LzhCrc(const std::string& bytes) {
  uint32_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
  }
  return crc;
}

// A member of an LZH file stored as it is (-lh0-), under a level-2 header
// that holds a header CRC extension and a UTF-16 name extension of
// `utf16_name` (UTF-16LE bytes).
std::string LzhMember(const std::string& utf16_name, const std::string& data) {
  std::string header(26, '\0');
  header.replace(2, 5, "-lh0-");
  d88test::PutLe32(&header, 7, static_cast<uint32_t>(data.size()));
  d88test::PutLe32(&header, 11, static_cast<uint32_t>(data.size()));
  header[19] = 0x20;  // attribute
  header[20] = 2;     // header level
  d88test::PutLe16(&header, 21, LzhCrc(data));
  header[23] = 'U';  // made on Unix
  // Each extension: its type, its data, the size of the next one (0 after
  // the last); a size counts all three.
  d88test::PutLe16(&header, 24, 5);
  header += std::string(3, '\0');  // type 0x00: the header CRC, set below
  header += std::string(2, '\0');
  d88test::PutLe16(&header, header.size() - 2,
                   static_cast<uint32_t>(utf16_name.size() + 3));
  header += "\x44" + utf16_name + std::string(2, '\0');  // type 0x44: name
  d88test::PutLe16(&header, 0, static_cast<uint32_t>(header.size()));
  d88test::PutLe16(&header, 27, LzhCrc(header));
  return header + data;
}

// The UTF-16LE bytes of an ASCII text.
std::string Utf16(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// An LZH file whose header gives each name in UTF-16: a name with a
// character past 0xFF comes as UTF-8, one without as the bytes of its
// characters, as a name read in ISO-8859-1 does.
TEST_F(JapaneseMemberTest, LzhNamesInUtf16) {
  std::string image(688, '\0');  // a header alone, disk size 688
  d88test::PutLe32(&image, 28, 688);
  const std::string sample = "\xB5\x30\xF3\x30\xD7\x30\xEB\x30";  // サンプル
  const std::string y_umlaut("\xFF\x00", 2);                      // U+00FF
  const std::string a_macron("\x00\x01", 2);                      // U+0100
  ASSERT_TRUE(d88test::WriteFile(
      dir_ / "utf16.lzh",
      LzhMember(sample + Utf16(".d88"), image) +
          LzhMember(y_umlaut + Utf16(".d88"), image) +
          LzhMember(y_umlaut + a_macron + Utf16(".d88"), image) +
          std::string(1, '\0')));  // the end of the file
  const RunResult run = RunInfo(dir_, {"utf16.lzh"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  std::string members;
  for (size_t at = run.out.find("member: "); at != std::string::npos;
       at = run.out.find("member: ", at + 1)) {
    members += run.out.substr(at, run.out.find('\n', at) + 1 - at);
  }
  EXPECT_EQ(members,
            "member: \\xE3\\x82\\xB5\\xE3\\x83\\xB3\\xE3\\x83\\x97\\xE3\\x83"
            "\\xAB.d88\n"
            "member: \\xFF.d88\n"
            "member: \\xC3\\xBF\\xC4\\x80.d88\n");
}

// The messages that name a member: its text on a terminal of a UTF-8 locale,
// its own bytes on every other stream, from d88cut and d88info alike.
TEST_F(JapaneseMemberTest, MessagesNameTheMember) {
  // The member encrypted; then, in a zip written to a pipe whose central
  // directory is cut off, the member and the damage after it.
  ASSERT_NO_FATAL_FAILURE(Shell(
      dir_, std::string("zip -q -P secret enc.zip ") + kMember +
                " && zip -q - " + kMember +
                " > piped.zip && head -c $(tail -c 6 piped.zip | head -c 4 | "
                "od -An -tu4) piped.zip > nocd.zip"));
  struct Case {
    const char* label;
    std::vector<std::string> environment;
    bool terminal;
    bool text;
  };
  const Case cases[] = {
      {"C.UTF-8, terminal", {"LC_ALL=C.UTF-8"}, true, true},
      {"C.UTF-8, pipe", {"LC_ALL=C.UTF-8"}, false, false},
      {"LC_ALL=C, terminal", {"LC_ALL=C"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunOptions options;
    options.use_environment = true;
    options.environment = c.environment;
    options.stderr_terminal = c.terminal;
    const std::string name = c.text ? kMemberText : kMember;
    for (const char* program : {"d88cut", "d88info"}) {
      SCOPED_TRACE(program);
      const RunResult enc = d88test::Run(
          std::string(program) == "d88cut" ? D88CUT_BINARY : D88INFO_BINARY,
          {program, "enc.zip"}, dir_.path(), options);
      EXPECT_EQ(enc.exit_status, 1);
      EXPECT_EQ(enc.err, std::string(program) + ": enc.zip: " + name +
                             ": encrypted; not read\n");
    }
    const RunResult nocd = d88test::Run(D88CUT_BINARY, {"d88cut", "nocd.zip"},
                                        dir_.path(), options);
    EXPECT_EQ(nocd.exit_status, 1);
    EXPECT_EQ(nocd.out,
              std::string(d88test::kDiskAMessage) + d88test::kCuttingAll);
    const std::string after =
        "d88cut: nocd.zip: damaged archive after " + name + ": ";
    EXPECT_EQ(nocd.err.substr(0, after.size()), after) << nocd.err;
    Shell(dir_, "rm -f PROG1 PROG2 OPMDRV NORMAL SASURAI POCO");
    const RunResult info = d88test::Run(D88INFO_BINARY, {"d88info", "nocd.zip"},
                                        dir_.path(), options);
    EXPECT_EQ(info.exit_status, 1);
    const std::string info_after =
        "d88info: nocd.zip: damaged archive after " + name + ": ";
    EXPECT_EQ(info.err.substr(0, info_after.size()), info_after) << info.err;
  }
  // In JSON the message, which holds the name's bytes, is escaped as the
  // name is.
  const nlohmann::json doc = nlohmann::json::parse(
      RunInfo(dir_, {"--json", "nocd.zip"}).out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  const std::string error = doc["files"].back()["error"].get<std::string>();
  const std::string escaped =
      "damaged archive after \\x83T\\x83\\x93\\x83v\\x83\\x8B.d88: ";
  EXPECT_EQ(error.substr(0, escaped.size()), escaped) << error;
}

#endif  // D88CUT_READS_ARCHIVES && !_WIN32

}  // namespace
