// SPDX-License-Identifier: MIT
#include "testutil/test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string WriteIn(const TempDir& dir, const std::string& name,
                    const std::string& bytes) {
  const std::string path = dir / name;
  return WriteFile(path, bytes) ? path : std::string();
}

bool WriteSparseFile(
    const std::string& path, int64_t size,
    const std::vector<std::pair<int64_t, std::string>>& pieces) {
  std::error_code error;
  if (WriteFile(path, "")) {
    fs::resize_file(path, static_cast<std::uintmax_t>(size), error);
  }
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [offset, bytes] : pieces) {
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  file.close();
  if (!error && file.good() &&
      fs::file_size(path, error) == static_cast<std::uintmax_t>(size)) {
    return true;
  }
  ADD_FAILURE() << "cannot write the sparse file " << path;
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
namespace {

// The words that start one of this build's programs before its own path:
// the emulator of a cross-build and its options (cmake/cross-tests.cmake),
// none where the programs run as they are.
#ifndef D88CUT_TEST_EMULATOR
#define D88CUT_TEST_EMULATOR
#endif
const std::vector<std::string> kEmulator = {D88CUT_TEST_EMULATOR};

// What a child executes: the file, and the argument vector it gets.
struct Command {
  std::string file;
  std::vector<std::string> argv;
};

// `program` with `argv`, through the emulator unless `host_program`; qemu
// takes the program's argv[0] as "-0 NAME".
Command StartCommand(const std::string& program,
                     const std::vector<std::string>& argv, bool host_program) {
  if (host_program || kEmulator.empty()) return {program, argv};
  Command command{kEmulator[0], kEmulator};
  command.argv.push_back("-0");
  command.argv.push_back(argv.empty() ? std::string() : argv[0]);
  command.argv.push_back(program);
  if (!argv.empty()) {
    command.argv.insert(command.argv.end(), argv.begin() + 1, argv.end());
  }
  return command;
}

// A pseudo-terminal whose output processing is off, so that the master side
// reads exactly the bytes written to the slave side.  Both descriptors are
// -1 when it cannot be had (a test failure is recorded).
struct Terminal {
  int master = -1;
  int slave = -1;
};

Terminal OpenTerminal() {
  Terminal terminal;
  struct termios settings;
  if (openpty(&terminal.master, &terminal.slave, nullptr, nullptr, nullptr) !=
          0 ||
      tcgetattr(terminal.slave, &settings) != 0) {
    ADD_FAILURE() << "openpty failed";
    return terminal;
  }
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  if (tcsetattr(terminal.slave, TCSANOW, &settings) != 0) {
    ADD_FAILURE() << "tcsetattr failed";
  }
  return terminal;
}

// Reads the master sides in `masters` until each has reported the end (the
// slave closed in every process: EIO on Linux, or end of file), appending
// what each delivers to the string beside it.
void DrainTerminals(std::vector<std::pair<int, std::string*>> masters) {
  while (!masters.empty()) {
    std::vector<struct pollfd> polls;
    for (const auto& master : masters)
      polls.push_back({master.first, POLLIN, 0});
    if (poll(polls.data(), polls.size(), 10000) <= 0) {
      ADD_FAILURE() << "no end of a terminal's output within 10 s";
      return;
    }
    for (size_t i = polls.size(); i-- > 0;) {
      if (polls[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(polls[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        masters[i].second->append(buffer, static_cast<size_t>(got));
      } else {
        masters.erase(masters.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
}

}  // namespace

RunResult Run(const std::string& program, const std::vector<std::string>& argv,
              const std::string& cwd, const RunOptions& options) {
  RunResult result;
  TempDir streams;
  const std::string out_path = streams / "stdout";
  const std::string err_path = streams / "stderr";
  // A hung-up terminal is one whose master side is closed before the child
  // starts: the slave side stays open for the child, and its writes fail.
  const bool out_on_terminal =
      options.stdout_terminal || options.stdout_hung_up_terminal;
  Terminal out_terminal = out_on_terminal ? OpenTerminal() : Terminal();
  Terminal err_terminal = options.stderr_terminal ? OpenTerminal() : Terminal();
  if (options.stdout_hung_up_terminal && out_terminal.master >= 0) {
    close(out_terminal.master);
    out_terminal.master = -1;
  }
  if ((out_on_terminal && out_terminal.slave < 0) ||
      (options.stderr_terminal && err_terminal.slave < 0)) {
    for (const Terminal& terminal : {out_terminal, err_terminal}) {
      if (terminal.master >= 0) close(terminal.master);
      if (terminal.slave >= 0) close(terminal.slave);
    }
    return result;
  }

  const Command command = StartCommand(program, argv, options.host_program);
  std::vector<char*> args;
  for (const std::string& arg : command.argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The caller's environment but for LC_ALL, or the one the options give.
  std::vector<std::string> variables = options.environment;
  if (!options.use_environment) {
    variables = {"LC_ALL=C"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (std::strncmp(*variable, "LC_ALL=", 7) != 0) {
        variables.push_back(*variable);
      }
    }
  }
  std::vector<char*> environment;
  for (const std::string& variable : variables)
    environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out =
        out_on_terminal ? out_terminal.slave
        : options.stdout_path.empty()
            ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
            : open(options.stdout_path.c_str(), O_WRONLY);
    const int err =
        options.stderr_terminal
            ? err_terminal.slave
            : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0) {
      _exit(127);
    }
    // Only the standard streams stay open on the terminals.
    for (const Terminal& terminal : {out_terminal, err_terminal}) {
      if (terminal.master >= 0) close(terminal.master);
      if (terminal.slave > 2) close(terminal.slave);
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
    execve(command.file.c_str(), args.data(), environment.data());
    _exit(127);
  }
  // The child holds the slave sides now; the master sides read what it
  // writes until it has closed them, so that it never waits on a full
  // terminal.
  std::vector<std::pair<int, std::string*>> masters;
  for (const auto& [terminal, text] :
       {std::make_pair(out_terminal, &result.out),
        std::make_pair(err_terminal, &result.err)}) {
    if (terminal.slave >= 0) close(terminal.slave);
    if (terminal.master >= 0) masters.push_back({terminal.master, text});
  }
  DrainTerminals(masters);
  for (const auto& master : masters) close(master.first);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "waitpid failed";
    return result;
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (!out_on_terminal) result.out = ReadFile(out_path);
  if (!options.stderr_terminal) result.err = ReadFile(err_path);
  return result;
}
#endif  // !_WIN32

}  // namespace d88test
