// SPDX-License-Identifier: MIT
// The wildcards the Windows programs expand: the match of one name, the
// expansion of a pattern over a directory made by the test, and on Windows
// both commands given patterns, as cmd passes them on.

#include "tool/wildcards.h"

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testutil/cut_pieces.h"
#include "testutil/d88_builder.h"
#include "testutil/test_files.h"

namespace {

using d88test::RunResult;
using d88test::TempDir;

// "ゲーム" in UTF-8.
const std::string kGame = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";

TEST(WildcardsTest, MatchOfOneName) {
  struct Case {
    const char* pattern;
    std::string name;
    bool matches;
  };
  const Case cases[] = {
      {"*.d88", "a.d88", true},
      {"*.d88", "a.d88x", false},
      {"*.d88", "a.D88", false},  // case counts, as in a POSIX shell
      {"*", "", true},
      {"*.d88", ".d88", false},  // a leading dot is matched only by a dot
      {".*", ".hidden", true},
      {"?.d88", "a.d88", true},
      {"?.d88", "ab.d88", false},
      {"?.d88", "\xE3\x82\xB2.d88", true},  // one character, three bytes
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"disk?", "disk", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
        << c.pattern << " " << c.name;
  }
}

class WildcardExpandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name :
         {std::string("b.d88"), std::string("a.d88"), kGame + ".d88",
          std::string("Z.d88"), std::string("notes.txt")}) {
      ASSERT_TRUE(d88test::WriteFile(dir_ / name, "x"));
    }
    ASSERT_TRUE(std::filesystem::create_directory(dir_ / "sub"));
    ASSERT_TRUE(d88test::WriteFile(dir_ / "sub/c.d88", "x"));
  }

  TempDir dir_;
};

TEST_F(WildcardExpandTest, InTheOrderOfTheirBytes) {
  const std::string at = dir_.path() + "/";
  EXPECT_EQ(ExpandWildcards(at + "*.d88", false),
            (std::vector<std::string>{at + "Z.d88", at + "a.d88", at + "b.d88",
                                      at + kGame + ".d88"}));
  EXPECT_EQ(ExpandWildcards(at + "s*/*.d88", false),
            (std::vector<std::string>{at + "sub/c.d88"}));
  EXPECT_EQ(ExpandWildcards(at + "?.txt", false),
            (std::vector<std::string>{at + "?.txt"}));  // no match: kept
  EXPECT_EQ(ExpandWildcards(at + "none", false),
            (std::vector<std::string>{at + "none"}));
  // The argument vector: argv[0] as it is, each other argument expanded.
  const std::string pattern = at + "?.d88";
  std::vector<std::string> given = {"d88info", "--json", pattern};
  std::vector<char*> argv;
  for (std::string& s : given) argv.push_back(&s[0]);
  ExpandedArguments args(static_cast<int>(argv.size()), argv.data(), false);
  ASSERT_EQ(args.argc(), 5);
  EXPECT_STREQ(args.argv()[0], "d88info");
  EXPECT_STREQ(args.argv()[1], "--json");
  EXPECT_EQ(args.argv()[2], at + "Z.d88");
  EXPECT_EQ(args.argv()[4], at + "b.d88");
  EXPECT_EQ(args.argv()[5], nullptr);
}

// A program started with no argument at all, not even its own name.
TEST(WildcardsTest, NoArguments) {
  char* argv[] = {nullptr};
  ExpandedArguments args(0, argv, false);
  EXPECT_EQ(args.argc(), 0);
  EXPECT_EQ(args.argv()[0], nullptr);
}

#ifdef _WIN32
// The programs themselves, given the pattern as cmd passes it on.
TEST_F(WildcardExpandTest, BothCommandsOnWindows) {
  const std::string disk = d88test::DiskAImage(7).Build();
  for (const char* name : {"b.d88", "a.d88"}) {
    ASSERT_TRUE(d88test::WriteFile(dir_ / name, disk));
  }
  const RunResult info = d88test::Run(
      D88INFO_BINARY, {"d88info", "sub\\*.d88", "?.d88"}, dir_.path());
  EXPECT_EQ(info.exit_status, 0);
  size_t at = 0;
  for (const char* line :
       {"file: sub\\c.d88\n", "file: a.d88\n", "file: b.d88\n"}) {
    at = info.out.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << info.out;
  }
  const RunResult none =
      d88test::Run(D88INFO_BINARY, {"d88info", "*.imd"}, dir_.path());
  EXPECT_EQ(none.exit_status, 1);
  EXPECT_EQ(none.err, "d88info: cannot open *.imd\n");
  const RunResult cut =
      d88test::Run(D88CUT_BINARY, {"d88cut", "?.d88"}, dir_.path());
  EXPECT_EQ(cut.exit_status, 1);
  EXPECT_EQ(cut.err, "Usage: d88cut [d88file]\n");
}
#endif  // _WIN32

}  // namespace
