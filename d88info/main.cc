// SPDX-License-Identifier: MIT
#include "d88info/d88info.h"
#include "tool/wildcards.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // cmd passes wildcards on as typed: they are expanded here, as a POSIX
  // shell would have.
  ExpandedArguments args(argc, argv, true);
  return RunD88Info(args.argc(), args.argv());
#else
  return RunD88Info(argc, argv);
#endif
}
