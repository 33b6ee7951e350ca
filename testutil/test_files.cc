// SPDX-License-Identifier: MIT
#include "testutil/test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gtest/gtest.h"

namespace d88test {

namespace fs = std::filesystem;

// TempDir and Run for Windows are in test_files_windows.cc.
#ifndef _WIN32
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
      "/d88test.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}
#endif  // !_WIN32

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out.good()) return true;
  ADD_FAILURE() << "cannot write " << path;
  return false;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> DirContents(const std::string& dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      contents[name] = "->" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      contents[name] = "<dir>";
    } else {
      contents[name] = ReadFile(entry.path().string());
    }
  }
  return contents;
}

#ifndef _WIN32
RunResult Run(const std::string& program, const std::vector<std::string>& argv,
              const std::string& cwd, const RunOptions& options) {
  RunResult result;
  TempDir streams;
  const std::string out_path = streams / "stdout";
  const std::string err_path = streams / "stderr";

  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // The terminal side stays open for the child; the other side is closed
  // before the child starts.
  int terminal = -1;
  if (options.stdout_hung_up_terminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    const char* name =
        master < 0 || grantpt(master) != 0 || unlockpt(master) != 0
            ? nullptr
            : ptsname(master);
    if (name != nullptr) terminal = open(name, O_WRONLY | O_NOCTTY);
    if (master >= 0) close(master);
    if (terminal < 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return result;
    }
  }

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    if (terminal >= 0) close(terminal);
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out =
        terminal >= 0 ? terminal
        : options.stdout_path.empty()
            ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
            : open(options.stdout_path.c_str(), O_WRONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0) {
      _exit(127);
    }
    if (options.umask >= 0) umask(static_cast<mode_t>(options.umask));
    if (options.file_size_limit >= 0) {
      const struct rlimit limit = {
          static_cast<rlim_t>(options.file_size_limit),
          static_cast<rlim_t>(options.file_size_limit)};
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
          setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        _exit(127);
      }
    }
    execv(program.c_str(), args.data());
    _exit(127);
  }
  if (terminal >= 0) close(terminal);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "waitpid failed";
    return result;
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}
#endif  // !_WIN32

}  // namespace d88test
