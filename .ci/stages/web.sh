# SPDX-License-Identifier: MIT
# web: the web page in headless Chromium.  Builds the web page with
# Emscripten in build-web/ and runs its browser test: headless Chromium,
# driven by puppeteer-core from web/package-lock.json, against the site
# served on 127.0.0.1, compared with the native programs of build/ (built
# here where missing).  The test's two screenshots, of the page and of the
# sector map, are left in build-web/.  The web folder's npm files carry the
# version of project(), where they are tracked rather than generated.
stage_web() {
  # emcc's JavaScript optimizer loads acorn from Debian's node modules; the
  # screenshots need a font for the messages' Japanese.  npm comes with some
  # builds of Node.js (their nodejs package holds it, and Debian's npm
  # package would conflict with it): npm:npm installs it only where missing.
  need emscripten:emcc node-acorn chromium:chromium fonts-ipafont-gothic npm:npm
  export NODE_PATH=/usr/share/nodejs
  # Installed anew when the lock file changed since the last install.
  [ web/node_modules/.package-lock.json -nt web/package-lock.json ] ||
    npm ci --prefix web --no-audit --no-fund
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
    -DD88CUT_BUILD_TESTS=OFF -DD88CUT_WERROR=ON
  web_npm_version "$(project_version build-web)"
  cmake --build build-web -j"$jobs" --target site
  native d88cut d88info make_sample sample
  D88CUT_SCREENSHOT=build-web/screenshot.png \
    D88CUT_MAP_SCREENSHOT=build-web/map.png node --test web/test/
}

# web_npm_version VERSION: each of web/package.json and
# web/package-lock.json that is tracked states VERSION as the page's
# version (the lock file in both of its places).
web_npm_version() {
  local file versions
  for file in web/package.json web/package-lock.json; do
    [ -n "$(git ls-files -- "$file")" ] || continue
    versions="$(node -e '
      const json = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      console.log(json.version);
      if (json.packages) console.log(json.packages[""].version);' "$file")"
    if [ "$(sort -u <<<"$versions")" != "$1" ]; then
      echo "$file: version $(sort -u <<<"$versions" | tr '\n' ' ')is not $1, that of project()"
      return 1
    fi
    echo "$file: version $1, that of project()"
  done
}
