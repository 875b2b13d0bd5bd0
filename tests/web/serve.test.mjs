// The page's file server (web/serve.mjs, tools/serve.sh): only the page's own files, never the
// build tree around them or a file a link points out to, and validators so a second visit costs
// almost nothing. Run: node --test tests/web/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync, existsSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { serve } from '../../web/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
let dir, server, port;

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), 'cw-serve-'));
  const site = path.join(dir, 'site');
  mkdirSync(path.join(site, 'sub'), { recursive: true });
  mkdirSync(path.join(dir, 'outside'));
  writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>page</title>');
  writeFileSync(path.join(site, 'game.js'), 'console.log("game");'.repeat(200));
  writeFileSync(path.join(site, 'sub', 'note.txt'), 'inside');
  writeFileSync(path.join(site, '.env'), 'SECRET=1');
  writeFileSync(path.join(dir, 'outside', 'secret.txt'), 'outside');
  writeFileSync(path.join(dir, 'CMakeCache.txt'), 'cache');
  symlinkSync(path.join(dir, 'outside', 'secret.txt'), path.join(site, 'link-out.txt'));
  symlinkSync(path.join(dir, 'outside'), path.join(site, 'dir-out'));
  symlinkSync('game.js', path.join(site, 'link-in.js'));
  server = await serve(site, 0, '127.0.0.1');
  port = server.address().port;
});

after(() => {
  server?.close();
  rmSync(dir, { recursive: true, force: true });
});

// A raw request (no URL normalisation on our side), answered as { status, headers, body }.
function get(p, { method = 'GET', headers = {}, to = port } = {}) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: to, path: p, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('only files inside the folder are served', async () => {
  const cases = [
    ['/', 200, '<!doctype html><title>page</title>'],
    ['/sub/note.txt', 200, 'inside'],
    ['/link-in.js', 200, null],  // a link that stays inside
    ['/link-out.txt', 404],
    ['/dir-out/secret.txt', 404],
    ['/../outside/secret.txt', 404],
    ['/%2e%2e/outside/secret.txt', 404],
    ['/sub/..%2f..%2fCMakeCache.txt', 404],
    ['/..%5cCMakeCache.txt', 404],
    ['/CMakeCache.txt', 404],
    ['/.env', 404],
    ['/sub/', 404],  // a folder without a page
    ['/game.js%00.html', 404],
    ['/%E0%A4%A', 404],  // malformed escape
  ];
  for (const [p, status, body] of cases) {
    const r = await get(p);
    assert.equal(r.status, status, p);
    if (body) assert.equal(r.body.toString(), body, p);
    if (status === 404) assert.ok(!/outside|cache|SECRET/.test(r.body.toString()), p);
  }
  assert.equal((await get('/', { method: 'POST' })).status, 405);
  assert.equal((await get('/', { method: 'HEAD' })).body.length, 0);
});

test('validators: a file the browser has costs a 304, compressed and plain are separate entities', async () => {
  const plain = await get('/game.js');
  const zipped = await get('/game.js', { headers: { 'accept-encoding': 'gzip, br' } });
  assert.equal(plain.status, 200);
  assert.match(plain.headers.etag, /^"[A-Za-z0-9_-]+"$/);
  assert.notEqual(plain.headers.etag, zipped.headers.etag);
  assert.equal(zipped.headers['content-encoding'], 'gzip');
  assert.equal(gunzipSync(zipped.body).toString(), plain.body.toString());
  assert.equal(plain.headers['cache-control'], 'no-cache');
  for (const [first, headers] of [[plain, {}], [zipped, { 'accept-encoding': 'gzip' }]]) {
    const again = await get('/game.js', { headers: { ...headers, 'if-none-match': first.headers.etag } });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
  }
  // A changed file is a new entity.
  writeFileSync(path.join(dir, 'site', 'game.js'), 'changed');
  const changed = await get('/game.js', { headers: { 'if-none-match': plain.headers.etag } });
  assert.equal(changed.status, 200);
  assert.equal(changed.body.toString(), 'changed');
});

test('tools/serve.sh serves the page, not the build tree around it', { skip: !existsSync(path.join(root, 'build/web/site/index.html')) && 'no web build' }, async () => {
  const p = 20000 + Math.floor(Math.random() * 20000);
  const proc = spawn(path.join(root, 'tools/serve.sh'), [String(p)], { stdio: 'ignore' });
  try {
    // Until it listens.
    for (let i = 0; ; ++i) {
      try { await get('/', { to: p }); break; } catch (e) {
        if (i > 100 || proc.exitCode !== null) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    assert.equal((await get('/', { to: p })).status, 200);
    assert.equal((await get('/carworks.wasm', { method: 'HEAD', to: p })).status, 200);
    for (const leak of ['/CMakeCache.txt', '/build.ninja', '/compile_commands.json', '/../CMakeCache.txt',
      '/%2e%2e/build.ninja', '/layers/ui/ui/AdsWindow.cpp', '/third_party/sqlite/sqlite3.c'])
      assert.equal((await get(leak, { to: p })).status, 404, leak);
  } finally {
    proc.kill();
  }
});
