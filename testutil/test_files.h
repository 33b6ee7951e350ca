// SPDX-License-Identifier: MIT
// Scratch directories, whole-file I/O and running a program, for tests.

#ifndef TESTUTIL_TEST_FILES_H_
#define TESTUTIL_TEST_FILES_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace d88test {

// A fresh, empty directory, removed with all its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

// Writes `bytes` to the file `path`, replacing it.  On failure records a
// test failure naming the path and returns false: call it as
// ASSERT_TRUE(WriteFile(...)) so that the test stops there.
[[nodiscard]] bool WriteFile(const std::string& path, const std::string& bytes);
// Writes `bytes` to the file `name` in `dir` and returns its path; on
// failure an empty path (WriteFile has recorded the test failure), which
// stops a caller at its ASSERT on opening it.
std::string WriteIn(const TempDir& dir, const std::string& name,
                    const std::string& bytes);
// Makes `path` a file of `size` bytes, zeros but for `pieces`, each written
// at its offset: a hole where the file system has them, so that a file of
// gigabytes takes a few blocks.  On failure records a test failure naming
// the path and returns false.
[[nodiscard]] bool WriteSparseFile(
    const std::string& path, int64_t size,
    const std::vector<std::pair<int64_t, std::string>>& pieces);
// The whole file; an empty string when it cannot be read.
std::string ReadFile(const std::string& path);

// Names and contents of the regular files in `dir`, and "->" followed by the
// target for symbolic links, "<dir>" for directories.
std::map<std::string, std::string> DirContents(const std::string& dir);

struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// What a child is run under, beyond the defaults.  POSIX only: on Windows
// Run refuses any of them with a test failure.
struct RunOptions {
  // Bytes a file written by the child may hold (RLIMIT_FSIZE), with SIGXFSZ
  // ignored, so that writes past it fail with EFBIG; -1 for no limit.  The
  // captured output streams count too: keep it above what they receive.
  int64_t file_size_limit = -1;
  // The child's umask; -1 to inherit the caller's.
  int umask = -1;
  // A path that standard output is opened on instead of being captured
  // ("/dev/full", for one); empty to capture it.
  std::string stdout_path;
  // Standard output, or standard error, on the slave side of a pseudo-
  // terminal of its own, captured from the master side as it arrives.  The
  // terminal's output processing is off, so the bytes are the child's own
  // (a "\n" stays "\n").  Takes precedence over stdout_path.
  bool stdout_terminal = false;
  bool stderr_terminal = false;
  // Standard output on the terminal side of a pseudo-terminal whose other
  // side is closed, as a terminal window left behind: the stream is line
  // buffered, and every write fails (EIO).  Takes precedence over
  // stdout_path; excludes stdout_terminal.
  bool stdout_hung_up_terminal = false;
  // The child's whole environment, "NAME=VALUE" each, instead of the
  // caller's; ignored when use_environment is false.  Without it the child
  // gets the caller's environment with LC_ALL=C, so that what d88info
  // writes does not depend on the locale of whoever runs the tests.
  bool use_environment = false;
  std::vector<std::string> environment;
  // The program is one of the build machine's (an archiver, an ImageDisk
  // converter), not of this build: a cross-build's emulator does not start
  // it.
  bool host_program = false;
};

// Runs `program` with the argument vector `argv` (argv[0] included; may be
// empty) in the working directory `cwd`, with standard input empty, and
// captures both output streams.
//
// In a cross-build whose programs run under an emulator (qemu-user), the
// program is started through it, unless options.host_program; an empty
// argv then gives the child an empty argv[0], as the emulator cannot start
// a program without one.
//
// On Windows the child is started with CreateProcessW (strings are UTF-8);
// argv[0] is its command line's first word, and an empty argv still gives
// the child its own path as argv[0].  The child's console streams are text
// streams there, so every line must end in CR LF: Run fails the test on a
// line that ends in a bare LF, and returns the streams with LF line ends.
// An exit by an exception (a status of 0xC0000000 or more) is -1.
RunResult Run(const std::string& program, const std::vector<std::string>& argv,
              const std::string& cwd, const RunOptions& options = {});

}  // namespace d88test

#endif  // TESTUTIL_TEST_FILES_H_
