// SPDX-License-Identifier: MIT
// The wildcards of a command line, expanded as a POSIX shell expands them:
// for the Windows programs, whose command line reaches them as typed (cmd
// expands no wildcard).

#ifndef TOOL_WILDCARDS_H_
#define TOOL_WILDCARDS_H_

#include <string>
#include <vector>

// Whether the name `name` (UTF-8) matches the pattern `pattern` (UTF-8):
// `*` stands for any run of characters, `?` for one character, every other
// character for itself, case counting.  A name that begins with "." matches
// only a pattern that begins with "." too.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The paths that `pattern` (UTF-8; its parts apart by "/", and by "\" where
// `backslash_separates`) matches, as a POSIX shell gives them: each part
// with a `*` or `?` matched against the names of the directory before it,
// in the order of their bytes, each spelt as the file system spells it, the
// parts without a wildcard as written.  A pattern without a wildcard, or
// one that matches nothing, is itself alone.
std::vector<std::string> ExpandWildcards(const std::string& pattern,
                                         bool backslash_separates);

// The arguments argv[1] to argv[argc - 1], each expanded by ExpandWildcards,
// after argv[0]: the argument vector a POSIX shell would have passed.  Holds
// the strings; argv() stays valid for the object's life.
class ExpandedArguments {
 public:
  ExpandedArguments(int argc, char** argv, bool backslash_separates);

  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;  // into strings_, then a null
};

#endif  // TOOL_WILDCARDS_H_
