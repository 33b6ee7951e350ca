// SPDX-License-Identifier: MIT
#include "tool/input_walk.h"

#include <cstdio>

#include "tool/archive_input.h"

namespace {

// The problem `what`, of `member` (null: of the archive), whose text after
// "PROG: FILE: " names the member `name` from byte name_at on.
InputProblem MakeProblem(const char* program, const char* path,
                         const std::string* member, const std::string& what,
                         const std::string& text, const std::string& name,
                         size_t name_at) {
  const std::string prefix = std::string(program) + ": " + path + ": ";
  return {member, what, prefix + text + "\n", name,
          name_at == std::string::npos ? name_at : prefix.size() + name_at};
}

// Walks the archive of `kind` open in `file` (which the walk closes).
InputEnd WalkMembers(const char* program, const char* path, std::FILE* file,
                     ArchiveKind kind, diskimage::D88Reader* reader,
                     const InputActions& actions) {
  bool all_read = true;
  const ArchiveWalk walk =
      WalkArchiveFile(file, kind, reader, [&](const ArchiveMember& member) {
        if (member.state == MemberState::kImage) {
          actions.image(&member.name);
        } else if (member.state == MemberState::kPassedOver) {
          if (actions.passed_over) actions.passed_over(member.name);
        } else {
          const std::string what = MemberProblem(member);
          actions.problem(MakeProblem(program, path, &member.name, what,
                                      member.name + ": " + what, member.name,
                                      0));
          all_read = false;
        }
      });
  const std::string what = ArchiveProblem(walk);
  if (!what.empty()) {
    actions.problem(MakeProblem(program, path, nullptr, what, what,
                                walk.damage_member, walk.damage_member_at));
    return InputEnd::kIncomplete;
  }
  return all_read ? InputEnd::kRead : InputEnd::kIncomplete;
}

}  // namespace

InputEnd WalkInput(const char* program, const char* path,
                   diskimage::D88Reader* reader, const InputActions& actions) {
  // A file whose name is no archive's is the reader's to open, as it is.
  if (ArchiveKindOfName(path) == ArchiveKind::kNone) {
    if (!reader->Open(path) || !actions.image(nullptr)) {
      return InputEnd::kNotOpened;
    }
    return InputEnd::kRead;
  }
  std::FILE* file = OpenUnbuffered(path);
  if (file == nullptr) {
    reader->Open(nullptr);  // as a failed Open leaves it: no file open
    return InputEnd::kNotOpened;
  }
  const ArchiveKind kind = ArchiveKindOfStream(path, file);
  if (kind != ArchiveKind::kNone) {
    return WalkMembers(program, path, file, kind, reader, actions);
  }
  if (!reader->OpenStream(file, path) || !actions.image(nullptr)) {
    return InputEnd::kNotOpened;
  }
  return InputEnd::kRead;
}
