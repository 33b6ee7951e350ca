// SPDX-License-Identifier: MIT
#include "tool/cut_output.h"

// Joins the two as plain text: "out" and "out/" with "PROG1" both give "out/PROG1".
std::string OutputPath(const char* directory, const std::string& path) {
  if (directory == nullptr) return path;
  std::string joined = directory;
#ifdef _WIN32
  const bool ends_in_separator =
      !joined.empty() && (joined.back() == '/' || joined.back() == '\\');
#else
  // back() is undefined on an empty string, so empty() is tested first.
  const bool ends_in_separator = !joined.empty() && joined.back() == '/';
#endif
  if (!ends_in_separator) joined += '/';
  return joined + path;
}
