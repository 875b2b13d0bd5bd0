// A static file server for the page (tools/serve.sh; the browser test starts it too). Serves only
// the files of one folder, with the types browsers insist on for modules and WebAssembly.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { gzip } from 'node:zlib';

const gzipAsync = promisify(gzip);

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png',
};

// Each file is compressed once per change (by modification time).
const gzipCache = new Map();
async function zipped(file, body) {
  const { mtimeMs } = await stat(file);
  const hit = gzipCache.get(file);
  if (hit && hit.mtimeMs === mtimeMs) return hit.data;
  const data = await gzipAsync(body);
  gzipCache.set(file, { mtimeMs, data });
  return data;
}

export function serve(folder, port, address) {
  const root = path.resolve(folder);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      // The page has no icon; browsers ask anyway.
      if (url.pathname === '/favicon.ico') { res.writeHead(204); res.end(); return; }
      let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
      // Nothing outside the folder, whatever the path says.
      if (file !== root && !file.startsWith(root + path.sep)) throw new Error('outside');
      if ((await stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const body = await readFile(file);
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      // Compressed as a phone's browser asks: the page is about a third of its size gzipped.
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        headers['Content-Encoding'] = 'gzip';
        res.writeHead(200, headers);
        res.end(await zipped(file, body));
      } else {
        res.writeHead(200, headers);
        res.end(body);
      }
    } catch {
      if (process.env.CW_SERVE_LOG) console.error('serve: 404 ' + req.url);
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
    }
  });
  return new Promise((resolve) => server.listen(port, address, () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '8080', address = '127.0.0.1'] = process.argv.slice(2);
  await serve(folder, Number(port), address);
}
