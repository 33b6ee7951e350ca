// SPDX-License-Identifier: MIT
#include "tool/command_line.h"

#include <cstring>

// Walks argv once, left to right: each Next call moves next_ past what it consumes and looks
// options up through FindLong or FindShort. The walk starts at 1, past the command's own name.
// Returned texts point into argv; nothing is copied.
CommandLine::CommandLine(int argc, char** argv, const OptionSpec* options,
                         int option_count)
    : argc_(argc),
      argv_(argv),
      options_(options),
      option_count_(option_count),
      next_(1),
      options_ended_(false) {}

const OptionSpec* CommandLine::FindLong(const char* name,
                                        int name_length) const {
  for (int i = 0; i < option_count_; ++i) {
    const char* known = options_[i].long_name;
    // The name may run on into "=VALUE", so its length decides: "--directory=out" compares 9
    // characters, and "--dir" matches nothing.
    if (known != nullptr &&
        std::strlen(known) == static_cast<size_t>(name_length) &&
        std::strncmp(known, name, static_cast<size_t>(name_length)) == 0) {
      return &options_[i];
    }
  }
  return nullptr;
}

const OptionSpec* CommandLine::FindShort(char name) const {
  for (int i = 0; i < option_count_; ++i) {
    if (options_[i].short_name != 0 && options_[i].short_name == name) {
      return &options_[i];
    }
  }
  return nullptr;
}

Argument CommandLine::Next() {
  while (next_ < argc_) {
    const char* arg = argv_[next_++];
    // An empty argument stops at the '-' test, so arg[1] is never read past its NUL.
    if (options_ended_ || arg[0] != '-' || arg[1] == '\0') {
      return {Argument::Kind::kOperand, -1, arg};
    }
    if (std::strcmp(arg, "--") == 0) {
      options_ended_ = true;
      continue;
    }
    const OptionSpec* option = nullptr;
    const char* value = nullptr;  // given within the argument
    if (arg[1] == '-') {
      const char* name = arg + 2;
      const char* equals = std::strchr(name, '=');
      const int length = static_cast<int>(
          equals != nullptr ? equals - name : std::strlen(name));
      option = FindLong(name, length);
      // "--directory=" yields an empty value, not null, so the next argument is left alone.
      if (equals != nullptr) value = equals + 1;
    } else {
      option = FindShort(arg[1]);
      if (arg[2] != '\0') value = arg + 2;
    }
    // The null test comes first; everything below dereferences option.
    if (option == nullptr || (value != nullptr && !option->takes_value)) {
      return {Argument::Kind::kUnknownOption, -1, arg};
    }
    if (option->takes_value && value == nullptr) {
      if (next_ == argc_) return {Argument::Kind::kMissingValue, -1, arg};
      // A "--" taken here is a value and does not set options_ended_.
      value = argv_[next_++];
    }
    return {Argument::Kind::kOption, option->id, value};
  }
  return {Argument::Kind::kEnd, -1, nullptr};
}
