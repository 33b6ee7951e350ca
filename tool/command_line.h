// SPDX-License-Identifier: MIT
// The command-line parser of both commands: hands out a command's arguments
// one at a time, each as an operand or as one of the options the command
// knows, so that each command decides what an option does, in which order
// they count and what it says about an error.
//
// The rules, the same for every command:
// - An argument that does not start with '-', and "-" alone, is an operand;
//   so is every argument after "--", which is not handed out itself.
//   Options and operands may come in any order.
// - "--NAME" is the long option NAME, spelt in full; "--NAME=VALUE" gives it
//   VALUE.  An option that takes a value and has no "=" takes the next
//   argument, whatever it is.
// - "-X" is the short option X; one that takes a value takes the rest of
//   the argument ("-CDIR") or, when nothing follows X, the next argument.
//   Short options do not combine ("-ab" is not "-a -b").
// - Anything else that starts with '-' is an unknown option, and so is an
//   option that takes no value given one ("--help=x").
//
// The parser keeps its whole state in the object: nothing global is read or
// changed, so a command may run several times in one process.

#ifndef TOOL_COMMAND_LINE_H_
#define TOOL_COMMAND_LINE_H_

// An option a command knows.
struct OptionSpec {
  int id;                 // what Next reports for it
  const char* long_name;  // "directory" for --directory; null for none
  char short_name;        // 'C' for -C; 0 for none
  bool takes_value;
};

struct Argument {
  enum class Kind {
    kOperand,        // text: the operand
    kOption,         // id: the option; text: its value, null when it takes none
    kUnknownOption,  // text: the argument as given
    kMissingValue,   // text: the last argument, an option that takes a value
    kEnd,            // no argument is left
  };
  Kind kind;
  int id;  // -1 unless kind is kOption
  const char* text;
};

class CommandLine {
 public:
  // Parses argv[1] to argv[argc - 1] against the `option_count` options at
  // `options`.  The caller keeps argv and the options alive while it calls
  // Next.
  CommandLine(int argc, char** argv, const OptionSpec* options,
              int option_count);
  // The same for a command's table of options.
  template <int N>
  CommandLine(int argc, char** argv, const OptionSpec (&options)[N])
      : CommandLine(argc, argv, options, N) {}

  // The next argument, in command-line order; kEnd once all are handed out,
  // and on every call after that.
  Argument Next();

 private:
  const OptionSpec* FindLong(const char* name, int name_length) const;
  const OptionSpec* FindShort(char name) const;

  int argc_;
  char** argv_;
  const OptionSpec* options_;
  int option_count_;
  int next_;
  bool options_ended_;
};

#endif  // TOOL_COMMAND_LINE_H_
