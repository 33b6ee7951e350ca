// SPDX-License-Identifier: MIT
#include "tool/d88cut.h"
#include "tool/wildcards.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // cmd passes wildcards on as typed: they are expanded here, as a POSIX
  // shell would have.
  ExpandedArguments args(argc, argv, true);
  return RunD88Cut(args.argc(), args.argv());
#else
  return RunD88Cut(argc, argv);
#endif
}
