// SPDX-License-Identifier: MIT
// WalkArchive for a build without an archive library: every archive is
// refused as a whole (archive_input.h).

#include "tool/archive_input.h"

ArchiveWalk WalkArchiveFile(std::FILE* file, ArchiveKind, diskimage::D88Reader*,
                            const std::function<void(const ArchiveMember&)>&) {
  std::fclose(file);
  ArchiveWalk walk;
  walk.damage = kNoArchiveSupportText;
  return walk;
}
