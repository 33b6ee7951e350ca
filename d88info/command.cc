// SPDX-License-Identifier: MIT
// d88info: shows what D88 files (raw 2D, ImageDisk and HFE images too)
// hold, as d88cut sees them, without writing anything.  For each file: its size
// and format; for each image listed: where it lies, its header fields, its boot
// label and which disk that makes it, the boot program of an X1 boot record,
// the tracks present, their deleted-data sectors, the files of a Hu-BASIC
// disk, the cuts of a Disk A and whether each reads in full, and every place
// where the image departs from its own usual layout.  As text, or as one JSON
// document for all the files.  Both formats are described in
// man/d88info.1; scripts may rely on them.
//
// This file holds the command line and what d88info does with each input
// that the one walk over a FILE hands it (tool/input_walk.h): the survey
// finds the facts (survey.h), the two reports write them.

#include <cstdio>
#include <string>
#include <vector>

#include "d88info/d88info.h"
#include "d88info/json_report.h"
#include "d88info/survey.h"
#include "d88info/text_report.h"
#include "tool/command_line.h"
#include "tool/console_text.h"
#include "tool/cut_table.h"
#include "tool/input_walk.h"
#include "tool/standard_output.h"
#include "tool/version.h"

namespace {

const char kUsage[] = "Usage: d88info [--json] FILE...\n";
const char kHelp[] =
    "Shows what each FILE, a D88 file, a raw 2D image, an ImageDisk file or\n"
    "an HFE file, holds, as d88cut sees it: its images, their header\n"
    "fields, boot labels and tracks, the sectors the dump marks as deleted or\n"
    "unreadable, the boot program of an X1 disk and the files of a Hu-BASIC\n"
    "disk, whether the six pieces of a Disk A read in full, and where an\n"
    "image departs from its own usual layout.\n"
    "An archive (zip, LZH, 7z, tar) is shown member by member.\n"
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
  CommandLine args(argc, argv, kOptions);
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

// Where the report goes: the JSON document when `json` is not null, else
// text; the problems go to standard error through `messages`.
struct Output {
  JsonReport* json = nullptr;
  TextReport text;
  MessageStreams messages;
};

// Reports the file g_reader has open, `path` or its archive member
// `member`, surveyed into `file`, and its images.
void ReportSurveyed(const char* path, const std::string* member,
                    const FileSurvey& file, Survey* survey, Output* out) {
  if (out->json != nullptr) {
    out->json->BeginFile(path, member, file);
  } else {
    out->text.BeginEntry(path, member);
    out->text.File(file);
  }
  ImageSurvey image;
  for (int i = 0; i < file.image_count; ++i) {
    survey->SurveyImage(i, &image);
    if (out->json != nullptr) {
      out->json->Image(image);
    } else {
      out->text.Image(image);
    }
  }
  if (out->json != nullptr) out->json->EndFile();
}

// Reports a member passed over by its name.
void ReportPassedOver(const char* path, const std::string& member,
                      Output* out) {
  if (out->json != nullptr) {
    out->json->PassedOver(path, member);
  } else {
    out->text.BeginEntry(path, &member);
    out->text.PassedOver();
  }
}

// Reports one file, or each member of an archive, on standard output, and
// each member or archive that could not be read on standard error and as an
// entry that was not opened in the JSON report.  Returns false when it
// cannot be opened, or an archive cannot be read in full.
bool ReportFile(const char* path, Survey* survey, Output* out) {
  InputActions actions;
  actions.image = [&](const std::string* member) {
    FileSurvey file;
    if (!survey->SurveyOpenFile(&file)) return false;
    ReportSurveyed(path, member, file, survey, out);
    return true;
  };
  actions.passed_over = [&](const std::string& member) {
    ReportPassedOver(path, member, out);
  };
  actions.problem = [&](const InputProblem& problem) {
    out->messages.WriteWithName(stderr, problem.line, problem.name,
                                problem.name_at);
    if (out->json != nullptr) {
      out->json->Problem(path, problem.member, problem.what);
    }
  };
  const InputEnd end = WalkInput("d88info", path, &g_reader, actions);
  if (end == InputEnd::kNotOpened) {
    std::fprintf(stderr, "d88info: cannot open %s\n", path);
    if (out->json != nullptr) out->json->Problem(path, nullptr, "cannot open");
  }
  return end == InputEnd::kRead;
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
    Output out;
    if (options.json) out.json = &report;
    if (out.json != nullptr) out.json->BeginDocument();
    for (const char* file : options.files) {
      if (!ReportFile(file, &survey, &out)) status = 1;
    }
    if (out.json != nullptr) out.json->EndDocument();
    g_reader.Open(nullptr);
  }
  if (!FinishStandardOutput()) {
    std::fputs("d88info: cannot write standard output\n", stderr);
    status = 1;
  }
  return status;
}
