// SPDX-License-Identifier: MIT
//
// A small static file server for the built site, on 127.0.0.1 only.
//
//   node web/serve.mjs [SITE_DIR [PORT]]     (defaults: build-web/site, 8000)
//
// The browser test imports startServer and runs it on a free port.

import {createReadStream, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the files under `root` on 127.0.0.1:`port` (0: any free port).
// Resolves to {server, url} once it listens.
export function startServer(root, port = 0) {
  const base = resolve(root);
  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(join(base, path));
    let stat = null;
    try {
      stat = statSync(file);
    } catch {
      // answered below
    }
    if (!file.startsWith(base + sep) || stat === null || !stat.isFile()) {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') {
      response.end();
    } else {
      createReadStream(file).pipe(response);
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const {port: bound} = server.address();
      resolvePromise({server, url: `http://127.0.0.1:${bound}/`});
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] ?? 'build-web/site';
  const port = Number(process.argv[3] ?? 8000);
  const {url} = await startServer(root, port);
  console.log(`serving ${root} at ${url} (Ctrl-C stops)`);
}
