// SPDX-License-Identifier: MIT
//
// ESLint's settings for the project's JavaScript: the web page's modules
// (web/*.js, run in the browser; tool_worker.js in a Web Worker) and the
// Node.js programs beside them (web/*.mjs, web/test/, bench/*.mjs, this
// file), whose callbacks to puppeteer's page.evaluate run in the page.
// ESLint comes from web/package-lock.json: `npm ci --prefix web`, then,
// from the top of the tree, `web/node_modules/.bin/eslint web bench`.

import {createRequire} from 'node:module';

// The packages are in web/node_modules, which Node.js does not look in for
// a file at the top of the tree: they are loaded as web/ would load them.
const require = createRequire(new URL('./web/package.json', import.meta.url));
const js = require('@eslint/js');
const globals = require('globals');

export default [
  // The build folders (build-web/site holds Emscripten's output too).
  {ignores: ['build*/']},
  js.configs.recommended,
  // A disabling comment that no longer disables anything is an error, so
  // that each one left stands for a finding.
  {linterOptions: {reportUnusedDisableDirectives: 'error'}},
  {
    files: ['web/*.js'],
    ignores: ['web/tool_worker.js'],
    languageOptions: {globals: globals.browser},
  },
  // The page's code, as all the project's production code: no function is
  // longer than 50 lines, its comments and blank lines counted.
  {
    files: ['web/*.js'],
    rules: {'max-lines-per-function': ['error', {max: 50}]},
  },
  {
    files: ['web/tool_worker.js'],
    languageOptions: {globals: globals.worker},
  },
  {
    files: ['*.mjs', 'web/*.mjs', 'web/test/**/*.mjs', 'bench/*.mjs'],
    languageOptions: {globals: {...globals.node, ...globals.browser}},
  },
];
