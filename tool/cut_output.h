// SPDX-License-Identifier: MIT
// What d88cut says of each file it writes, and where it writes it: the
// same for the six files of a Disk A (tool/d88cut.cc) and for the files of
// a Hu-BASIC disk (tool/file_extract.h).

#ifndef TOOL_CUT_OUTPUT_H_
#define TOOL_CUT_OUTPUT_H_

#include <string>

#include "tool/console_text.h"

// These follow a written file's name on standard error, each stream getting
// them in its own form: some of its bytes are zeros that the disk did not
// give, it could not be written, some of its bytes come from sectors the
// dump marks unreadable.
constexpr JapaneseText kIncompleteMessage =
    MakeJapaneseText(u8" は不完全です.\n");
constexpr JapaneseText kCannotWriteMessage =
    MakeJapaneseText(u8" を書き込めません.\n");
constexpr JapaneseText kUnreadableMessage =
    MakeJapaneseText(u8" にはエラーのあるセクタがあります.\n");

// Where the file `path` goes: `directory`/`path`, with no second separator
// where DIR ends in one ('/', or '\\' too on Windows), or `path` itself
// where `directory` is null (the current directory).
std::string OutputPath(const char* directory, const std::string& path);

#endif  // TOOL_CUT_OUTPUT_H_
