// SPDX-License-Identifier: MIT
// Tests of the command-line parser: each row a command line, and what the
// parser hands out for it, in order.

#include "tool/command_line.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

enum { kDir = 7, kHelp = 8 };
const OptionSpec kOptions[] = {
    {kDir, "directory", 'C', true},
    {kHelp, "help", 0, false},
};

// What the parser hands out for `args` (argv[0] left out), one word each:
// "=TEXT" an operand, "dir=VALUE", "help", "?ARG" an unknown option,
// "!ARG" a missing value.
std::vector<std::string> Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "cmd");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  CommandLine line(static_cast<int>(argv.size()), argv.data(), kOptions);
  std::vector<std::string> got;
  for (Argument arg = line.Next(); arg.kind != Argument::Kind::kEnd;
       arg = line.Next()) {
    switch (arg.kind) {
      case Argument::Kind::kOperand:
        got.push_back(std::string("=") + arg.text);
        break;
      case Argument::Kind::kOption:
        got.push_back(arg.id == kDir        ? std::string("dir=") + arg.text
                      : arg.text == nullptr ? "help"
                                            : "help with a value");
        break;
      case Argument::Kind::kUnknownOption:
        got.push_back(std::string("?") + arg.text);
        break;
      case Argument::Kind::kMissingValue:
        got.push_back(std::string("!") + arg.text);
        break;
      case Argument::Kind::kEnd:
        break;
    }
  }
  // Once the arguments are handed out, the end stays the end.
  EXPECT_EQ(line.Next().kind, Argument::Kind::kEnd);
  return got;
}

TEST(CommandLineTest, WhatEachArgumentIs) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> got;
  };
  const Case cases[] = {
      {{}, {}},
      {{"a", "b"}, {"=a", "=b"}},
      {{"-", ""}, {"=-", "="}},  // "-" and the empty string are operands
      {{"--help", "f"}, {"help", "=f"}},
      {{"f", "--help"}, {"=f", "help"}},  // options after operands
      {{"-C", "out", "f"}, {"dir=out", "=f"}},
      {{"-Cout"}, {"dir=out"}},
      {{"--directory", "out"}, {"dir=out"}},
      {{"--directory=out"}, {"dir=out"}},
      {{"--directory="}, {"dir="}},
      {{"-C", "--help"}, {"dir=--help"}},  // the next argument, whatever it is
      {{"-C", "--"}, {"dir=--"}},
      {{"-C"}, {"!-C"}},
      {{"f", "--directory"}, {"=f", "!--directory"}},
      {{"--", "--help", "-C", "--"}, {"=--help", "=-C", "=--"}},
      {{"--dir=out", "--hel", "--Help"}, {"?--dir=out", "?--hel", "?--Help"}},
      {{"--help=yes", "-h", "-x", "--C"},
       {"?--help=yes", "?-h", "?-x", "?--C"}},
      {{"---", "-CC"}, {"?---", "dir=C"}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& arg : c.args) label += "[" + arg + "]";
    SCOPED_TRACE(label);
    EXPECT_EQ(Parse(c.args), c.got);
  }
}

}  // namespace
