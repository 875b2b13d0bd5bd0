// The page's service worker: keeps a copy of every file of one build so the game starts offline,
// and hands out exactly that build's files until a new one takes over. The build writes the table
// below (tools/web-precache.py): each file's path and the hash of its content. A new build means a
// new table, so the browser installs a new worker; it fetches only the files whose hash changed,
// checks every one against its hash, and waits: the page switches to it at its next start.
const FILES = /*FILES*/{};
const CACHE = 'carworks-files';
const key = (path) => `${path}?v=${FILES[path]}`;

async function hashOf(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  let bin = '';
  for (const b of digest) bin += String.fromCharCode(b);
  return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '').slice(0, 22);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const path of Object.keys(FILES)) {
      if (await cache.match(key(path))) continue;  // unchanged since an earlier build
      // Asks the server (a 304 when the page just fetched it), never the HTTP cache blindly.
      const res = await fetch(path, { cache: 'no-cache' });
      if (!res.ok) throw new Error(`${path}: ${res.status}`);
      const body = await res.arrayBuffer();
      if (await hashOf(body) !== FILES[path]) throw new Error(`${path}: not the content this build lists`);
      await cache.put(key(path), new Response(body, { headers: { 'Content-Type': res.headers.get('Content-Type') || '' } }));
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // Drops the files no build in use lists any more.
    const cache = await caches.open(CACHE);
    const keep = new Set(Object.keys(FILES).map((p) => new URL(key(p), self.registration.scope).href));
    for (const req of await cache.keys()) if (!keep.has(req.url)) await cache.delete(req);
  })());
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let path = url.pathname.slice(scope.pathname.length);
  if (req.mode === 'navigate' || path === '') path = 'index.html';
  if (!(path in FILES)) return;
  event.respondWith((async () => {
    const hit = await (await caches.open(CACHE)).match(key(path));
    return hit || fetch(req);
  })());
});
