// SPDX-License-Identifier: MIT
#include "tool/d88cut.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/command_line.h"
#include "tool/console_text.h"
#include "tool/cut_file.h"
#include "tool/cut_output.h"
#include "tool/cut_table.h"
#include "tool/disk_labels.h"
#include "tool/file_extract.h"
#include "tool/input_walk.h"
#include "tool/replace_file.h"
#include "tool/standard_output.h"
#include "tool/version.h"

namespace {

// The Japanese messages; each stream gets them in its own form
// (tool/console_text.h).
constexpr JapaneseText kCannotOpenMessage =
    MakeJapaneseText(u8"ファイルをオープンできません.\n");
constexpr JapaneseText kDiskAMessage =
    MakeJapaneseText(u8"Disk A を認識しました.\n");
constexpr JapaneseText kDiskBMessage =
    MakeJapaneseText(u8"Disk B を認識しました.\n");
constexpr JapaneseText kCannotWriteStdoutMessage =
    MakeJapaneseText(u8"標準出力に書き込めません.\n");

const char kHelpText[] =
    "Usage: d88cut [-C DIR] [--] FILE\n"
    "       d88cut --files [-C DIR] [--] FILE [NAME...]\n"
    "       d88cut --help | --version\n"
    "Recognises Disk A and Disk B in FILE, a D88 file, a raw 2D image, an\n"
    "ImageDisk file or an HFE file, and cuts the six data files of every\n"
    "Disk A into the current directory.\n"
    "FILE may be a zip, LZH, 7z or tar archive: its disk images in turn.\n"
    "With --files, takes instead the files of every Hu-BASIC disk in FILE\n"
    "(only those named NAME, where NAMEs are given).\n"
    "\n"
    "  -C DIR, -CDIR, --directory DIR, --directory=DIR\n"
    "                           write the cut files into DIR, which must "
    "exist\n"
    "  --files                  take the files of Hu-BASIC disks\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and exit\n"
    "  --                       end of the options: FILE may start with '-'\n";

// The name the usage message shows: the invocation name, or the tool's own
// name where the command line carries none.
const char* InvocationName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "d88cut";
  return argv[0];
}

// Writes `text` to standard error with the command-line text that stands in
// it from byte `at` on, `length` bytes, in the stream's form, as a path.
void WriteWithArgument(const std::string& text, size_t at, size_t length) {
  MessageStreams().WriteWithPath(stderr, text, at, length);
}

void PrintUsage(int argc, char** argv) {
  const std::string name = InvocationName(argc, argv);
  WriteWithArgument("Usage: " + name + " [d88file]\n", std::strlen("Usage: "),
                    name.size());
}

// What the command line asks for.
enum class Request { kCut, kHelp, kVersion, kError };

enum Option { kDirectory, kFilesOption, kHelpOption, kVersionOption };

const OptionSpec kOptions[] = {
    {kDirectory, "directory", 'C', true},
    {kFilesOption, "files", 0, false},
    {kHelpOption, "help", 0, false},
    {kVersionOption, "version", 0, false},
};

struct Invocation {
  Request request = Request::kCut;
  const char* file = nullptr;
  const char* directory = nullptr;  // null: the current directory
  bool files = false;               // --files
  std::vector<const char*> names;   // the NAMEs after FILE, with --files
};

// Reads the options and the one FILE.  The first --help or --version, or
// the first error, decides; on an error prints what is wrong and the usage
// line to standard error and returns kError.
Invocation ParseCommandLine(int argc, char** argv) {
  Invocation line;
  int operands = 0;
  CommandLine args(argc, argv, kOptions);
  for (Argument arg = args.Next(); arg.kind != Argument::Kind::kEnd;
       arg = args.Next()) {
    switch (arg.kind) {
      case Argument::Kind::kOperand:
        if (operands++ == 0) {
          line.file = arg.text;
        } else {
          line.names.push_back(arg.text);
        }
        break;
      case Argument::Kind::kOption:
        if (arg.id == kHelpOption) {
          line.request = Request::kHelp;
          return line;
        }
        if (arg.id == kVersionOption) {
          line.request = Request::kVersion;
          return line;
        }
        if (arg.id == kFilesOption) {
          line.files = true;
        } else {
          line.directory = arg.text;
        }
        break;
      case Argument::Kind::kMissingValue:
        std::fprintf(stderr, "d88cut: %s needs a directory\n", arg.text);
        PrintUsage(argc, argv);
        line.request = Request::kError;
        return line;
      case Argument::Kind::kUnknownOption:
        WriteWithArgument(
            std::string("d88cut: unknown option: ") + arg.text + "\n",
            std::strlen("d88cut: unknown option: "), std::strlen(arg.text));
        PrintUsage(argc, argv);
        line.request = Request::kError;
        return line;
      case Argument::Kind::kEnd:
        break;
    }
  }
  if (operands == 0 || (operands > 1 && !line.files)) {
    PrintUsage(argc, argv);
    line.request = Request::kError;
  }
  return line;
}

void ReportFile(MessageStreams* messages, const char* name,
                const JapaneseText& message) {
  std::fputs(name, stderr);
  messages->Write(stderr, message);
}

// Cuts every row of kCutTable out of the current image into `directory`,
// printing what each cut did.  Returns false when a file could not be
// written.
bool CutDiskA(const char* directory, MessageStreams* messages) {
  bool all_written = true;
  for (const CutEntry* row = kCutTable; row->length != 0; ++row) {
    const SpanStart start = CutStart(*row);
    const CutResult result =
        CutFile(OutputPath(directory, row->name).c_str(), start.track, start.c,
                start.h, start.r, start.n, 0, row->length);
    if (result != CutResult::kSkipped) {
      std::printf("cutting ... %s\n", row->name);
    }
    switch (result) {
      case CutResult::kSkipped:
      case CutResult::kCut:
        break;
      case CutResult::kCutBrokenOff:
        ReportFile(messages, row->name, kIncompleteMessage);
        break;
      case CutResult::kCutUnreadable:
        ReportFile(messages, row->name, kUnreadableMessage);
        break;
      case CutResult::kCutBrokenOffUnreadable:
        ReportFile(messages, row->name, kIncompleteMessage);
        ReportFile(messages, row->name, kUnreadableMessage);
        break;
      case CutResult::kWriteFailed:
        ReportFile(messages, row->name, kCannotWriteMessage);
        all_written = false;
        break;
    }
  }
  return all_written;
}

// Recognises every image of the file open in g_reader, in file order, and
// cuts every Disk A.  Returns false when a cut file could not be written.
bool CutImages(const char* directory, MessageStreams* messages) {
  bool all_written = true;
  const int count = g_reader.GetImageCount();
  for (int i = 0; i < count; ++i) {
    g_reader.SelectImage(i);
    diskimage::SpanReport boot;
    if (ReadBootRecord(&boot) == 0) continue;
    switch (RecognizeDisk(g_diskBuffer)) {
      case Disk::kDiskA:
        messages->Write(stdout, kDiskAMessage);
        if (!CutDiskA(directory, messages)) all_written = false;
        break;
      case Disk::kDiskB:
        messages->Write(stdout, kDiskBMessage);
        break;
      case Disk::kNeither:
        break;
    }
  }
  return all_written;
}

// Cuts every Disk A of the FILE of `line`, or of each disk-image member of
// it; with `files`, hands each image to it instead.  Reports each member and
// archive that could not be read.  *all_written becomes false when a cut
// file could not be written.
InputEnd CutInput(const Invocation& line, MessageStreams* messages,
                  FileExtractor* files, bool* all_written) {
  InputActions actions;
  actions.image = [&](const std::string* member) {
    if (files != nullptr) {
      files->ExtractImages(member != nullptr);
    } else if (!CutImages(line.directory, messages)) {
      *all_written = false;
    }
    return true;
  };
  actions.problem = [&](const InputProblem& problem) {
    messages->WriteWithPath(stderr, problem.line, problem.path_at,
                            problem.path_length, problem.name, problem.name_at);
  };
  return WalkInput("d88cut", line.file, &g_reader, actions);
}

// Flushes standard output; when it failed, now or earlier in this run,
// reports it on standard error and returns false.
bool EndStandardOutput(MessageStreams* messages) {
  if (FinishStandardOutput()) return true;
  messages->Write(stderr, kCannotWriteStdoutMessage);
  return false;
}

}  // namespace

int RunD88Cut(int argc, char** argv) {
  BeginStandardOutput();
  MessageStreams messages;
  const Invocation line = ParseCommandLine(argc, argv);
  switch (line.request) {
    case Request::kError:
      return 1;
    case Request::kHelp:
      std::fputs(kHelpText, stdout);
      return EndStandardOutput(&messages) ? 0 : 1;
    case Request::kVersion:
      std::fputs("d88cut " D88CUT_VERSION "\n", stdout);
      return EndStandardOutput(&messages) ? 0 : 1;
    case Request::kCut:
      break;
  }
  if (line.directory != nullptr && !IsDirectory(line.directory)) {
    const std::string directory = line.directory;
    messages.WriteWithPath(stderr,
                           "d88cut: " + directory + ": no such directory\n",
                           std::strlen("d88cut: "), directory.size());
    return 1;
  }
  bool all_written = true;
  FileExtractor extractor(line.file, line.directory, line.names, &messages);
  FileExtractor* files = line.files ? &extractor : nullptr;
  const InputEnd end = CutInput(line, &messages, files, &all_written);
  if (end == InputEnd::kNotOpened) {
    messages.Write(stderr, kCannotOpenMessage);
    return 1;
  }
  if (files != nullptr && !files->Finish()) all_written = false;
  // Lines that did not reach standard output are reported once, at the end,
  // after every file has been cut.
  const bool output_written = EndStandardOutput(&messages);
  return all_written && end == InputEnd::kRead && output_written ? 0 : 1;
}
