// A static file server for the page (tools/serve.sh; the browser tests start it too). It serves
// the files of one folder and nothing else: no path, link or encoding trick reaches a file outside
// it (the build tree around the page holds CMakeCache.txt, build.ninja and links into src/).
// Every answer carries a strong ETag, so a browser that already has a file gets a 304 of a few
// hundred bytes; `no-cache` makes it ask every time, so a new build is seen at once.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, realpath, stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { gzip } from 'node:zlib';

const gzipAsync = promisify(gzip);

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};
// Already compressed, or too small to gain: sent as they are.
const incompressible = new Set(['.png']);

// What a file's bytes turn into, computed once per change (size and modification time).
const cache = new Map();
async function entry(file, info) {
  const hit = cache.get(file);
  if (hit && hit.mtimeMs === info.mtimeMs && hit.size === info.size) return hit;
  const body = await readFile(file);
  const tag = createHash('sha256').update(body).digest('base64url').slice(0, 22);
  const e = { mtimeMs: info.mtimeMs, size: info.size, body, tag, zipped: null };
  cache.set(file, e);
  return e;
}

// The file a request names inside `root` (already a real path), or null. Names with a segment
// starting with '.' are refused; links are followed only when they land inside the folder.
export async function resolveInside(root, urlPath) {
  let decoded;
  try { decoded = decodeURIComponent(urlPath); } catch { return null; }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  const segments = decoded.split('/').filter((s) => s !== '');
  if (segments.some((s) => s.startsWith('.'))) return null;
  let file = path.join(root, ...segments);
  try {
    file = await realpath(file);
    if (file !== root && !file.startsWith(root + path.sep)) return null;
    let info = await stat(file);
    if (info.isDirectory()) {
      file = await realpath(path.join(file, 'index.html'));
      if (!file.startsWith(root + path.sep)) return null;
      info = await stat(file);
    }
    return info.isFile() ? { file, info } : null;
  } catch {
    return null;
  }
}

function matches(ifNoneMatch, tag) {
  if (!ifNoneMatch) return false;
  return ifNoneMatch.split(',').some((t) => { t = t.trim(); return t === '*' || t === tag || t === 'W/' + tag; });
}

export async function serve(folder, port, address) {
  const root = await realpath(path.resolve(folder));
  const server = createServer(async (req, res) => {
    const head = req.method === 'HEAD';
    if (req.method !== 'GET' && !head) {
      res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' });
      res.end('method not allowed');
      return;
    }
    try {
      const url = new URL(req.url, 'http://localhost');
      // The page's icons live in the manifest; browsers ask for this one anyway.
      if (url.pathname === '/favicon.ico') { res.writeHead(204); res.end(); return; }
      const found = await resolveInside(root, url.pathname);
      if (!found) throw new Error('not found');
      const e = await entry(found.file, found.info);
      const ext = path.extname(found.file);
      const zip = !incompressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      // A strong validator per representation: the compressed bytes are another entity.
      const tag = `"${e.tag}${zip ? '-gz' : ''}"`;
      const headers = {
        'Content-Type': types[ext] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: tag,
        Vary: 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      if (matches(req.headers['if-none-match'], tag)) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      let body = e.body;
      if (zip) {
        e.zipped ??= await gzipAsync(e.body, { level: 9 });
        body = e.zipped;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(head ? undefined : body);
    } catch {
      if (process.env.CW_SERVE_LOG) console.error('serve: 404 ' + req.url);
      res.writeHead(404, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-cache' });
      res.end(head ? undefined : 'not found');
    }
  });
  return new Promise((resolve) => server.listen(port, address, () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '8080', address = '127.0.0.1'] = process.argv.slice(2);
  const server = await serve(folder, Number(port), address);
  console.log(`serve: http://${address}:${server.address().port}/`);
}
