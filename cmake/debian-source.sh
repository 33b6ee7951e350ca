#!/bin/sh
# SPDX-License-Identifier: MIT
#
# debian-source.sh PACKAGE DIR: DIR/PACKAGE becomes the source of Debian's
# source package PACKAGE, as Debian builds it (its patches applied).
#
# The package's files (.dsc, tarballs) are fetched into DIR with
# `apt-get source --download-only`, which checks them against the signed
# lists apt keeps: the system needs a deb-src entry for Debian 12 in its apt
# sources.  Where DIR already holds a .dsc of the package nothing is
# fetched, and a DIR/PACKAGE already there is left as it is, so that a
# second build, or a build tree of another target given the same DIR, only
# reads them.  The version is the newest that apt knows and can fetch: a
# mirror may lack the files of the newest, and the one before is taken.
set -eu
package="$1"
dir="$2"
[ -d "$dir/$package" ] && exit 0
mkdir -p "$dir"
cd "$dir"

# The newest .dsc of the package in DIR, or nothing.
newest_dsc() {
  # shellcheck disable=SC2012  # Debian's file names: no blank, no newline
  ls "${package}"_*.dsc 2>/dev/null | sort -rV | head -n 1
}

if [ -z "$(newest_dsc)" ]; then
  versions="$(apt-cache showsrc --only-source "$package" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u | sort -rV)"
  if [ -z "$versions" ]; then
    echo "apt knows no source package $package: add a deb-src entry for" \
      "Debian 12 to apt's sources and run apt-get update" >&2
    exit 1
  fi
  for version in $versions; do
    if apt-get source --download-only --only-source "$package=$version"; then
      break
    fi
    echo "$package $version could not be fetched; trying the version before" >&2
  done
fi
dsc="$(newest_dsc)"
[ -n "$dsc" ] || { echo "no source package of $package could be fetched" >&2; exit 1; }
rm -rf "$package.unpacking"
dpkg-source -x "$dsc" "$package.unpacking" >/dev/null
mv "$package.unpacking" "$package"
echo "$package: $dsc unpacked"
