// SPDX-License-Identifier: MIT
#include "tool/wildcards.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The length of the UTF-8 character whose first byte is `lead`; 1 for a
// byte that starts none.
size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  // A byte of 0xF5 or more fails the test above and counts as one byte here; 0x80 to 0xC1, which
  // begin no character, reach the last return.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Matches `pattern` from byte `p` against `name` from byte `n`, both to their ends. Only a `*`
// recurses, so the depth is bounded by the number of stars.
bool MatchFrom(const std::string& pattern, size_t p, const std::string& name,
               size_t n) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      // Tries every end of the run, the empty one first and the whole rest last: in "a*b*c"
      // against "aXXbYYc" the stars end at bytes 3 and 6.
      for (size_t at = n; at <= name.size(); ++at) {
        if (MatchFrom(pattern, p + 1, name, at)) return true;
      }
      return false;
    }
    // Only a `*` can stand for nothing, so "disk?" does not match "disk".
    if (n >= name.size()) return false;
    if (pattern[p] == '?') {
      // The cap keeps `n` from passing the end when the name breaks off inside a character.
      n += std::min(CharacterLength(static_cast<unsigned char>(name[n])),
                    name.size() - n);
      ++p;
      continue;
    }
    if (pattern[p] != name[n]) return false;
    ++p;
    ++n;
  }
  return n == name.size();
}

bool HasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

// The names in the directory `directory` (UTF-8; empty for the current
// one) that `part` matches, sorted by their bytes.
std::vector<std::string> MatchingNames(const std::string& directory,
                                       const std::string& part) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path where = fs::u8path(directory.empty() ? "." : directory);
  // A directory that cannot be opened gives no names, and a failed step ends the list with those
  // found so far; neither throws.
  for (fs::directory_iterator it(where, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().u8string();
    if (WildcardMatch(part, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Expands the parts of `pattern` from byte `from` on after the path `done`
// (the parts before, as matched) into `out`.
void ExpandFrom(const std::string& pattern, size_t from,
                const std::string& done, const char* separators,
                std::vector<std::string>* out) {
  const size_t end = pattern.find_first_of(separators, from);
  // Without a separator `end` is npos, and substr cuts the oversized count to the rest of the
  // pattern.
  const std::string part = pattern.substr(from, end - from);
  const std::string separator =
      end == std::string::npos ? std::string() : pattern.substr(end, 1);
  // A part without a wildcard is not looked up by itself; existence is tested once, at the last
  // part. A leading "/" is an empty part here, which makes `done` "/".
  if (!HasWildcard(part)) {
    const std::string path = done + part + separator;
    if (end == std::string::npos) {
      std::error_code error;
      if (fs::exists(fs::u8path(path), error)) out->push_back(path);
    } else {
      ExpandFrom(pattern, end + 1, path, separators, out);
    }
    return;
  }
  for (const std::string& name : MatchingNames(done, part)) {
    if (end == std::string::npos) {
      out->push_back(done + name);
      continue;
    }
    std::error_code error;
    // More parts follow, so a matched name that is no directory is dropped.
    if (fs::is_directory(fs::u8path(done + name), error)) {
      ExpandFrom(pattern, end + 1, done + name + separator, separators, out);
    }
  }
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (!name.empty() && name[0] == '.' &&
      (pattern.empty() || pattern[0] != '.')) {
    return false;
  }
  return MatchFrom(pattern, 0, name, 0);
}

std::vector<std::string> ExpandWildcards(const std::string& pattern,
                                         bool backslash_separates) {
  if (!HasWildcard(pattern)) return {pattern};
  std::vector<std::string> paths;
  ExpandFrom(pattern, 0, "", backslash_separates ? "/\\" : "/", &paths);
  if (paths.empty()) paths.push_back(pattern);
  return paths;
}

ExpandedArguments::ExpandedArguments(int argc, char** argv,
                                     bool backslash_separates) {
  if (argc > 0) strings_.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    for (std::string& path : ExpandWildcards(argv[i], backslash_separates)) {
      strings_.push_back(std::move(path));
    }
  }
  // Taken only once `strings_` is complete: growing the vector may move the strings and leave
  // earlier pointers dangling.
  for (std::string& s : strings_) pointers_.push_back(&s[0]);
  pointers_.push_back(nullptr);
}
