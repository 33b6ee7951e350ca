// SPDX-License-Identifier: MIT
// d88info: shows what D88 files (and raw 2D images) hold, as d88cut sees
// them, without writing anything.  For each file: its size and format; for
// each image listed: where it lies, its header fields, its boot label and
// which disk that makes it, the tracks present, their deleted-data sectors,
// the cuts of a Disk A and whether each reads in full, and every place where
// the image departs from its own usual layout.  As text, or as one JSON
// document for all the files.  Both formats are described in
// man/d88info.1; scripts may rely on them.
//
// This file holds the command line and the walk over the files: the survey
// finds the facts (survey.h), the two reports write them.

#include <cstdio>
#include <vector>

#include "d88info/d88info.h"
#include "d88info/json_report.h"
#include "d88info/survey.h"
#include "d88info/text_report.h"
#include "tool/command_line.h"
#include "tool/cut_table.h"
#include "tool/standard_output.h"
#include "tool/version.h"

namespace {

const char kUsage[] = "Usage: d88info [--json] FILE...\n";
const char kHelp[] =
    "Shows what each D88 file or raw 2D image holds, as d88cut sees it: its\n"
    "images, their header fields, boot labels and tracks, the sectors the\n"
    "dump marks as deleted or unreadable, whether the six pieces of a Disk A\n"
    "read in full, and where an image departs from its own usual layout.\n"
    "Writes nothing but the report.\n"
    "\n"
    "  --json     one JSON document for all the files\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of the options\n";
enum Option { kJson, kHelpOption, kVersionOption };

const OptionSpec kOptions[] = {
    {kJson, "json", 0, false},
    {kHelpOption, "help", 0, false},
    {kVersionOption, "version", 0, false},
};

struct Options {
  bool json = false;
  bool help = false;
  bool version = false;
  const char* unknown = nullptr;  // the first unknown option
  std::vector<const char*> files;
};

// Every argument counts, in any order: an unknown option anywhere is an
// error, and --help goes before --version.
Options ParseOptions(int argc, char** argv) {
  Options options;
  CommandLine args(argc, argv, kOptions,
                   static_cast<int>(sizeof(kOptions) / sizeof(kOptions[0])));
  for (Argument arg = args.Next(); arg.kind != Argument::Kind::kEnd;
       arg = args.Next()) {
    switch (arg.kind) {
      case Argument::Kind::kOperand:
        options.files.push_back(arg.text);
        break;
      case Argument::Kind::kOption:
        if (arg.id == kJson) options.json = true;
        if (arg.id == kHelpOption) options.help = true;
        if (arg.id == kVersionOption) options.version = true;
        break;
      case Argument::Kind::kUnknownOption:
      case Argument::Kind::kMissingValue:  // no option of d88info takes one
        if (options.unknown == nullptr) options.unknown = arg.text;
        break;
      case Argument::Kind::kEnd:
        break;
    }
  }
  return options;
}

// Reports one file on standard output: as text, or into the JSON document
// when `json` is not null.  Returns false when it cannot be opened.
bool ReportFile(const char* path, bool first, Survey* survey,
                JsonReport* json) {
  FileSurvey file;
  if (!survey->SurveyFile(path, &file)) {
    std::fprintf(stderr, "d88info: cannot open %s\n", path);
    if (json != nullptr) json->UnopenedFile(path);
    return false;
  }
  if (json != nullptr) {
    json->BeginFile(path, file);
  } else {
    PutFile(path, file, first);
  }
  ImageSurvey image;
  for (int i = 0; i < file.image_count; ++i) {
    survey->SurveyImage(i, &image);
    if (json != nullptr) {
      json->Image(image);
    } else {
      PutImage(image, file.format);
    }
  }
  if (json != nullptr) json->EndFile();
  return true;
}

}  // namespace

int RunD88Info(int argc, char** argv) {
  BeginStandardOutput();
  const Options options = ParseOptions(argc, argv);
  if (options.unknown != nullptr) {
    std::fprintf(stderr, "d88info: unknown option: %s\n", options.unknown);
    std::fputs(kUsage, stderr);
    return 1;
  }
  int status = 0;
  if (options.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
  } else if (options.version) {
    std::puts("d88info " D88CUT_VERSION);
  } else if (options.files.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  } else {
    Survey survey;
    JsonReport report;
    JsonReport* json = options.json ? &report : nullptr;
    if (json != nullptr) json->BeginDocument();
    for (size_t i = 0; i < options.files.size(); ++i) {
      if (!ReportFile(options.files[i], i == 0, &survey, json)) status = 1;
    }
    if (json != nullptr) json->EndDocument();
    g_reader.Open(nullptr);
  }
  if (!FinishStandardOutput()) {
    std::fputs("d88info: cannot write standard output\n", stderr);
    status = 1;
  }
  return status;
}
