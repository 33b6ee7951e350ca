// SPDX-License-Identifier: MIT
// Times two commands in paired runs: A, B, A, B, ... RUNS times each, every
// run started with posix_spawn in the current directory with standard input,
// output and error on /dev/null, from just before the spawn to the end of
// waitpid.  Pairing puts both commands under the same machine state (cache,
// frequency, load), so their ratio holds better than either time alone.
//
// Usage: bench_paired_time RUNS A-ARGS... -- B-ARGS...
// Prints "A_MEDIAN_US B_MEDIAN_US RATIO" (the ratio of the medians of A and
// B) on standard output; exits 1 when a command cannot be started or exits
// with a non-zero status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 +
         static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs argv once; returns its wall time in microseconds, or -1.
double RunOnce(char** argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                     fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  const double start = Now();
  pid_t pid;
  const int error =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const double end = Now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return end - start;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int split = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) split = i;
  }
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (runs < 1 || split < 3 || split == argc - 1) {
    std::fprintf(stderr, "usage: bench_paired_time RUNS A... -- B...\n");
    return 2;
  }
  std::vector<char*> a(argv + 2, argv + split);
  std::vector<char*> b(argv + split + 1, argv + argc);
  a.push_back(nullptr);
  b.push_back(nullptr);
  // One unmeasured run of each warms the page cache and the loader.
  if (RunOnce(a.data()) < 0 || RunOnce(b.data()) < 0) {
    std::fprintf(stderr, "bench_paired_time: a command failed\n");
    return 1;
  }
  std::vector<double> ta, tb;
  for (int i = 0; i < runs; ++i) {
    const double x = RunOnce(a.data());
    const double y = RunOnce(b.data());
    if (x < 0 || y < 0) {
      std::fprintf(stderr, "bench_paired_time: a command failed\n");
      return 1;
    }
    ta.push_back(x);
    tb.push_back(y);
  }
  const double ma = Median(ta);
  const double mb = Median(tb);
  std::printf("%.0f %.0f %.2f\n", ma, mb, ma / mb);
  return 0;
}
