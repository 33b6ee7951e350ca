# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# fresh-root: the README's commands on a clean Debian 12.  Makes a minimal
# Debian 12 root with mmdebstrap (--variant=apt, with Recommends, as a
# user's apt-get install would bring them) that holds only the packages of
# the README's install line and git, clones the committed project into it
# (into a directory named "d88 cut.x+é", as any-path does), and runs the
# README's two commands there as written.
# The commands are read from the README: the one line that is
# "sudo apt-get install PACKAGE...", and the two lines that start with
# "cmake -S . -B build", each indented as a code block.
stage_fresh_root() {
  need mmdebstrap:mmdebstrap
  scratch_dir
  local packages
  packages="$(readme_packages | paste -sd ' ')"
  grep -x '    cmake -S \. -B build .*' README.md | sed 's/^    //' >"$work/commands"
  [ "$(wc -l <"$work/commands")" -eq 2 ] ||
    { echo "README.md: not two commands that start with 'cmake -S . -B build'"; return 1; }
  echo "the README's packages: $packages"
  cat "$work/commands"

  git bundle create "$work/d88cut.bundle" HEAD
  fresh_root_script <"$work/commands" >"$work/readme.sh"
  # shellcheck disable=SC2016  # the hook's $1 is mmdebstrap's: the new root
  mmdebstrap --variant=apt --aptopt='APT::Install-Recommends "true"' \
    --include="${packages// /,},git" \
    --customize-hook="cp '$work/d88cut.bundle' '$work/readme.sh' \"\$1/srv/\"" \
    --customize-hook='chroot "$1" bash /srv/readme.sh' \
    bookworm "$work/root"
}

# fresh_root_script <COMMANDS: the script run as root in the new root, in
# the clone: each command of COMMANDS (one a line) as one bash -c, whose
# status is that of its && list.
fresh_root_script() {
  echo 'set -eu'
  echo 'git clone -q /srv/d88cut.bundle "/srv/d88 cut.x+é/d88cut"'
  echo 'cd "/srv/d88 cut.x+é/d88cut"'
  local command
  while IFS= read -r command; do
    printf 'echo %q\n' "+ $command"
    printf 'bash -c %q || { echo "the README command above failed"; exit 1; }\n' \
      "$command"
  done
}
