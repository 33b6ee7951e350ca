# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# licence: SPDX lines.  Every tracked source file (C++, CMake, shell, manual
# pages, JavaScript, CSS, HTML, resource scripts, and any file that starts
# with #!) carries the line SPDX-License-Identifier: MIT among its first
# three lines.
stage_licence() {
  local missing=0 file
  while IFS= read -r file; do
    case "$file" in
      *.cc | *.h | *.c | *.h.in | *.cmake | *.cmake.in | *CMakeLists.txt | \
        *.sh | *.[1-9] | *.js | *.mjs | *.cjs | *.css | *.html | *.rc) ;;
      *) [[ "$(head -c 2 "$file")" == '#!' ]] || continue ;;
    esac
    if [[ "$(head -n 3 "$file")" != *"SPDX-License-Identifier: MIT"* ]]; then
      echo "no SPDX-License-Identifier line: $file"
      missing=1
    fi
  done < <(git ls-files)
  [ "$missing" -eq 0 ]
}
