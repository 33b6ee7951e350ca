# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154  # the globals of .ci/run and .ci/lib.sh
# web: the web page in headless Chromium.  Builds the web page with
# Emscripten in build-web/ (libarchive and its compression libraries from
# Debian's source packages, unpacked in build-debian-sources/) and its
# release, d88cut-VERSION-web.zip; unpacks the zip and runs the browser test
# against what it holds: headless Chromium, driven by puppeteer-core from
# web/package-lock.json, against the site served on 127.0.0.1, compared
# with the native programs of build/ (built here where missing), the table
# of archives among them.  The test's two screenshots, of the page and of
# the sector map as the release zip shows them, are written to
# web/screenshot.png and web/map.png, the README's pictures: a run leaves
# them changed where the page changed, to be committed.  The configure
# stops where
# web/package.json or its lock file gives another version than project()
# (cmake/web.cmake).
stage_web() {
  # emcc's JavaScript optimizer loads acorn from Debian's node modules; the
  # screenshots need a font for the messages' Japanese.  npm comes with some
  # builds of Node.js (their nodejs package holds it, and Debian's npm
  # package would conflict with it): npm:npm installs it only where missing.
  need emscripten:emcc node-acorn chromium:chromium fonts-ipafont-gothic npm:npm
  need_debian_sources
  scratch_dir
  export NODE_PATH=/usr/share/nodejs
  # Installed anew when the lock file changed since the last install.
  [ web/node_modules/.package-lock.json -nt web/package-lock.json ] ||
    npm ci --prefix web --no-audit --no-fund
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
    -DD88CUT_BUILD_TESTS=OFF -DD88CUT_WERROR=ON \
    -DD88CUT_DEBIAN_SOURCE_DIR="$debian_sources"
  cmake --build build-web -j"$jobs" --target site web_zip
  local zip
  zip="$root/build-web/d88cut-$(project_version build-web)-web.zip"
  mkdir "$work/site"
  (cd "$work/site" && cmake -E tar xf "$zip")
  diff <(ls "$work/site") <(ls build-web/site)
  native d88cut d88info make_sample sample
  D88CUT_SITE="$work/site" D88CUT_SCREENSHOT=web/screenshot.png \
    D88CUT_MAP_SCREENSHOT=web/map.png node --test web/test/
}
