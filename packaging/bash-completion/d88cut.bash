# SPDX-License-Identifier: MIT
# bash completion for d88cut and d88info: their options, a directory after
# d88cut's -C and --directory, and files for FILE.  Installed under both
# commands' names in share/bash-completion/completions/, where
# bash-completion loads it when either command is first completed; it
# defines the completion of both.

# Sets COMPREPLY to the files (or, with -d, the directories) whose names
# start with $1, quoted as file names.
_d88cut_paths() {
  local kind=-f
  if [[ $1 == -d ]]; then
    kind=-d
    shift
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$kind" -- "$1")
}

# _d88cut_complete OPTION...: completes the current word of a command whose
# options are those given; every other word is a FILE.
_d88cut_complete() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _d88cut_paths "$cur"
      return
    fi
  done
  # bash splits "--directory=DIR" at the '=' (COMP_WORDBREAKS).
  if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --directory ]] ||
     [[ $prev == -C || $prev == --directory ]]; then
    [[ " $* " == *" -C "* ]] && { _d88cut_paths -d "$cur"; return; }
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$*" -- "$cur")
    return
  fi
  _d88cut_paths "$cur"
}

_d88cut() { _d88cut_complete -C --directory --files --help --version --; }
_d88info() { _d88cut_complete --json --help --version --; }

complete -F _d88cut d88cut
complete -F _d88info d88info
