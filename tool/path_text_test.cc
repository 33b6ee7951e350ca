// SPDX-License-Identifier: MIT
// End-to-end tests of every message and report line that names a path or a
// member's name, on each kind of stream: a pipe and a terminal, in the C
// locale and in a UTF-8 one.  The C locale writes a path's own bytes in a
// message and its escaped form in the report, as it always has; a UTF-8
// terminal, and d88info's report in a UTF-8 locale, the path's text; a pipe
// in a UTF-8 locale, which carries d88cut's Japanese messages in Shift_JIS,
// the path in Shift_JIS too, so that no stream mixes two encodings.

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::RunOptions;
using d88test::RunResult;
using d88test::TempDir;

// "ゲーム" in UTF-8, escaped, and in Shift_JIS.
const std::string kGame = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
const std::string kGameEscaped =
    "\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0";
const std::string kGameShiftJis = "\x83\x51\x81\x5B\x83\x80";

// A path, and how each kind of stream shows it.
struct PathCase {
  const char* label;
  std::string folder;     // made in the test's directory; the file is in it
  std::string file;       // folder/name
  std::string escaped;    // the report in the C locale
  std::string utf8;       // a UTF-8 terminal; the report in a UTF-8 locale
  std::string shift_jis;  // a pipe in a UTF-8 locale
  bool valid_utf8;
};

const std::vector<PathCase>& PathCases() {
  static const std::vector<PathCase> cases = {
      {"ASCII", "dumps", "dumps/a.d88", "dumps/a.d88", "dumps/a.d88",
       "dumps/a.d88", true},
      {"a Japanese folder and name", kGame, kGame + "/" + kGame + ".d88",
       kGameEscaped + "/" + kGameEscaped + ".d88", kGame + "/" + kGame + ".d88",
       kGameShiftJis + "/" + kGameShiftJis + ".d88", true},
      {"an invalid UTF-8 byte", "a\xFF", "a\xFF/" + kGame + ".d88",
       "a\\xFF/" + kGameEscaped + ".d88", "a\\xFF/" + kGame + ".d88",
       "a\\xFF/" + kGameShiftJis + ".d88", false},
      {"a control character", "c\x01", "c\x01/b.d88", "c\\x01/b.d88",
       "c\\x01/b.d88", "c\\x01/b.d88", true},
      {"a backslash", "a\\b", "a\\b/b.d88", "a\\x5Cb/b.d88", "a\\x5Cb/b.d88",
       "a\\x5Cb/b.d88", true},
  };
  return cases;
}

// A kind of stream: both streams a pipe or a terminal, in a locale.
struct StreamCase {
  const char* label;
  bool terminal;
  bool utf8_locale;
};
const StreamCase kStreams[] = {
    {"pipes, C locale", false, false},
    {"terminals, C locale", true, false},
    {"pipes, UTF-8 locale", false, true},
    {"terminals, UTF-8 locale", true, true},
};

RunOptions StreamOptions(const StreamCase& s) {
  RunOptions options;
  options.use_environment = true;
  options.environment = {s.utf8_locale ? "LC_ALL=C.UTF-8" : "LC_ALL=C"};
  options.stdout_terminal = s.terminal;
  options.stderr_terminal = s.terminal;
  return options;
}

// How a message on `s` shows the path of `c`, with `tail` after it.
std::string InMessage(const StreamCase& s, const PathCase& c,
                      const std::string& tail) {
  if (!s.utf8_locale) return c.file + tail;  // the path's own bytes
  return (s.terminal ? c.utf8 : c.shift_jis) + tail;
}

TEST(PathTextTest, ReportLinesAndMessagesOnEachStream) {
  const std::string disk = d88test::DiskAImage(32).Build();
  for (const PathCase& c : PathCases()) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir / c.folder));
    ASSERT_TRUE(d88test::WriteFile(dir / c.file, disk));
    for (const StreamCase& s : kStreams) {
      SCOPED_TRACE(s.label);
      const RunOptions options = StreamOptions(s);
      // The report's first line follows the locale alone.
      const RunResult report = d88test::Run(D88INFO_BINARY, {"d88info", c.file},
                                            dir.path(), options);
      EXPECT_EQ(report.exit_status, 0);
      EXPECT_EQ(report.out.substr(0, report.out.find('\n') + 1),
                "file: " + (s.utf8_locale ? c.utf8 : c.escaped) + "\n");
      const RunResult missing = d88test::Run(
          D88INFO_BINARY, {"d88info", c.file + "x"}, dir.path(), options);
      EXPECT_EQ(missing.exit_status, 1);
      EXPECT_EQ(missing.err, "d88info: cannot open " + InMessage(s, c, "x\n"));
      const RunResult no_directory =
          d88test::Run(D88CUT_BINARY, {"d88cut", "-C", c.file + "x", c.file},
                       dir.path(), options);
      EXPECT_EQ(no_directory.exit_status, 1);
      EXPECT_EQ(no_directory.err,
                "d88cut: " + InMessage(s, c, "x: no such directory\n"));
      EXPECT_EQ(no_directory.out, "");
      // Any other text of the command line: an unknown option, the name it
      // was invoked by.
      const RunResult unknown = d88test::Run(
          D88INFO_BINARY, {"d88info", "-" + c.file}, dir.path(), options);
      EXPECT_EQ(unknown.err, "d88info: unknown option: -" +
                                 InMessage(s, c, "\n") +
                                 "Usage: d88info [--json] FILE...\n");
      const RunResult usage =
          d88test::Run(D88CUT_BINARY, {c.file}, dir.path(), options);
      EXPECT_EQ(usage.err, "Usage: " + InMessage(s, c, " [d88file]\n"));
    }
  }
}

// The JSON's "utf8" holds the path where the host holds its text: valid
// UTF-8 in a UTF-8 locale, ASCII in the C locale.
TEST(PathTextTest, JsonTextOfEachPath) {
  const std::string disk = d88test::DiskAImage(32).Build();
  for (const PathCase& c : PathCases()) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir / c.folder));
    ASSERT_TRUE(d88test::WriteFile(dir / c.file, disk));
    bool ascii = true;
    for (const char b : c.file) ascii = ascii && (b & 0x80) == 0;
    for (const bool utf8_locale : {false, true}) {
      RunOptions options;
      options.use_environment = true;
      options.environment = {utf8_locale ? "LC_ALL=C.UTF-8" : "LC_ALL=C"};
      const RunResult run = d88test::Run(
          D88INFO_BINARY, {"d88info", "--json", c.file}, dir.path(), options);
      const nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
      ASSERT_FALSE(doc.is_discarded()) << run.out.substr(0, 200);
      const nlohmann::json& path = doc["files"][0]["path"];
      EXPECT_EQ(path["text"], c.escaped);
      const bool has_text = utf8_locale ? c.valid_utf8 : ascii;
      EXPECT_EQ(path.contains("utf8"), has_text) << utf8_locale;
      if (has_text) {
        EXPECT_EQ(path["utf8"].get<std::string>(), c.file);
      }
    }
  }
}

#if D88CUT_READS_ARCHIVES && D88CUT_MAKES_ARCHIVES

// A problem of an archive's member names the archive's path and the
// member's name: both in the stream's form.
TEST(PathTextTest, MemberProblemOnEachStream) {
  TempDir dir;
  const std::string member = kGame + ".d88";
  ASSERT_TRUE(
      d88test::WriteFile(dir / member, d88test::DiskAImage(32).Build()));
  RunOptions host;
  host.host_program = true;
  const RunResult zip =
      d88test::Run("/bin/sh", {"sh", "-c", "zip -q -P secret e.zip " + member},
                   dir.path(), host);
  ASSERT_EQ(zip.exit_status, 0) << zip.err;
  const std::string archive = d88test::ReadFile(dir / "e.zip");
  for (const PathCase& c : PathCases()) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(std::filesystem::create_directories(dir / c.folder) ||
                std::filesystem::is_directory(dir / c.folder));
    ASSERT_TRUE(d88test::WriteFile(dir / c.file + ".zip", archive));
    for (const StreamCase& s : kStreams) {
      SCOPED_TRACE(s.label);
      const std::string name = !s.utf8_locale ? member
                               : s.terminal   ? member
                                              : kGameShiftJis + ".d88";
      const std::string tail =
          InMessage(s, c, ".zip: " + name + ": encrypted; not read\n");
      for (const char* program : {"d88info", "d88cut"}) {
        const RunResult run = d88test::Run(
            std::string(program) == "d88cut" ? D88CUT_BINARY : D88INFO_BINARY,
            {program, c.file + ".zip"}, dir.path(), StreamOptions(s));
        EXPECT_EQ(run.exit_status, 1) << program;
        EXPECT_EQ(run.err, std::string(program) + ": " + tail) << program;
      }
    }
  }
}

#endif  // D88CUT_READS_ARCHIVES && D88CUT_MAKES_ARCHIVES

}  // namespace
