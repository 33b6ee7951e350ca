# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# lint: shellcheck on every shell script of the project, and ESLint on the
# JavaScript of web/ and bench/.  The scripts are the tracked files named
# *.sh or *.bash and those whose first line is a #! that runs sh or bash
# (.ci/run, say); the files .ci/run sources say their shell in a directive.
# ESLint is the one web/package-lock.json fixes, installed into
# web/node_modules as the web stage installs it, with the configuration
# eslint.config.mjs at the top of the checkout.  Both fail on any finding,
# warnings too; a rule is disabled only at its line, with the reason.
stage_lint() {
  need shellcheck:shellcheck
  lint_shell_scripts
  lint_javascript
}

# shell_scripts: the tracked shell scripts, one a line.
shell_scripts() {
  local file
  while IFS= read -r file; do
    case "$file" in
      *.sh | *.bash) echo "$file" ;;
      *) head -n 1 "$file" | grep -qE '^#!(/usr)?/bin/(env )?(ba)?sh( |$)' &&
           echo "$file" ;;
    esac
  done < <(git ls-files)
}

lint_shell_scripts() {
  echo "== shellcheck"
  local scripts=()
  mapfile -t scripts < <(shell_scripts)
  printf '  %s\n' "${scripts[@]}"
  # -x with the scripts' own folders: a script's source lines are followed
  # to the file they name (the directives say which).
  shellcheck -x -P SCRIPTDIR "${scripts[@]}"
  echo "shellcheck: ${#scripts[@]} scripts, no finding"
}

lint_javascript() {
  echo "== ESLint"
  # npm comes with some builds of Node.js; npm:npm installs Debian's only
  # where there is none (the web stage says why).
  need npm:npm
  # Installed anew when the lock file changed since the last install.
  [ web/node_modules/.package-lock.json -nt web/package-lock.json ] ||
    npm ci --prefix web --no-audit --no-fund
  web/node_modules/.bin/eslint --config eslint.config.mjs --max-warnings 0 \
    web/ bench/
  echo "ESLint: no finding"
}
