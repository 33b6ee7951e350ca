// SPDX-License-Identifier: MIT
#include "d88info/d88info.h"

// Hands the command line to RunD88Info and exits with its result.
int main(int argc, char** argv) { return RunD88Info(argc, argv); }
