// The save folder's persistence: /data of the game's file system kept in IndexedDB, in the layout
// emscripten's IDBFS uses (database "/data", store "FILE_DATA", one entry per path with its
// timestamp, mode and contents), so saves of earlier builds load as they are.
//
// One tab writes. The tab that opens the game claims the database by writing its own token under
// WRITER_KEY in the same transaction that reads the saves; every later write checks the token in
// its own transaction first and writes nothing when another tab has claimed it since. So no write
// of a tab that lost the game reaches storage, whatever the tabs' timing.
const DB_NAME = '/data';
const DB_VERSION = 21;
const STORE = 'FILE_DATA';
const WRITER_KEY = '/data/.writer';
const FILE_MODE = 0o100644;

function openDb() {
  return new Promise((resolve, reject) => {
    let req;
    try { req = indexedDB.open(DB_NAME, DB_VERSION); } catch (e) { reject(e); return; }
    req.onupgradeneeded = () => {
      const tx = req.transaction;
      const store = req.result.objectStoreNames.contains(STORE) ? tx.objectStore(STORE) : req.result.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
    req.onblocked = () => reject(new Error('the save database is blocked by another tab'));
  });
}

const decoder = new TextDecoder();

/// Opens the saves for this tab and claims them. Resolves to the store object the game's host
/// uses as Module.cwStorage; `available` is false when the browser keeps no storage for the page.
export async function openSaves({ onLost } = {}) {
  const token = crypto.randomUUID ? crypto.randomUUID() : String(Math.random()).slice(2) + Date.now();
  const st = {
    available: false, syncs: 0, synced: 0, syncing: false, pending: false, pendingUpTo: 0,
    lost: false, stopped: false, lastSyncMs: 0, error: '',
  };
  let db;
  let loaded = new Map();  // path -> entry, as read at the claim
  const known = new Map();  // path -> timestamp (ms) of what IndexedDB holds, as far as we wrote it
  try {
    if (typeof indexedDB === 'undefined' || indexedDB === null) throw new Error('no IndexedDB');
    db = await openDb();
    loaded = await new Promise((resolve, reject) => {
      const tx = db.transaction([STORE], 'readwrite');
      const store = tx.objectStore(STORE);
      const entries = new Map();
      store.openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        if (c.key !== WRITER_KEY) entries.set(c.key, c.value);
        c.continue();
      };
      store.put({ timestamp: new Date(), mode: FILE_MODE, contents: new TextEncoder().encode(token) }, WRITER_KEY);
      tx.oncomplete = () => resolve(entries);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('aborted'));
    });
    st.available = true;
  } catch (e) {
    st.error = String(e && e.message || e);
    console.error('carworks: browser storage unavailable: ' + st.error);
  }

  // Before main (Module.preRun): the saves into the game's file system.
  st.mount = (FS) => {
    FS.mkdir('/data');
    for (const [path, entry] of [...loaded].sort(([a], [b]) => a.length - b.length)) {
      if (!path.startsWith('/data/')) continue;
      try {
        if (FS.isDir(entry.mode)) FS.mkdirTree(path);
        else if (FS.isFile(entry.mode)) FS.writeFile(path, entry.contents, { canOwn: true });
        else continue;
        FS.utime(path, entry.timestamp, entry.timestamp);
        known.set(path, entry.timestamp.getTime());
      } catch (e) {
        console.error(`carworks: could not load ${path} from browser storage: ${e}`);
      }
    }
    loaded = null;
  };

  // Every file under /data with its modification time.
  function localFiles(FS) {
    const out = new Map();
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const s = FS.stat(path);
        if (FS.isDir(s.mode)) walk(path);
        else if (FS.isFile(s.mode)) out.set(path, s.mtime);
      }
    };
    walk('/data');
    return out;
  }

  function finish(upTo, ok, started) {
    st.syncing = false;
    if (ok) { st.syncs += 1; st.synced = upTo; st.lastSyncMs = performance.now() - started; }
    if (st.pending && !st.stopped && !st.lost) {
      st.pending = false;
      st.requestSync(st.pendingUpTo);
    } else {
      st.pending = false;
      for (const f of waiters.splice(0)) f();
    }
  }

  const waiters = [];
  // One copy at a time; requests while one runs are merged into one more after it.
  st.requestSync = (upTo) => {
    if (!st.available || st.stopped || st.lost) return;
    if (st.syncing) { st.pending = true; st.pendingUpTo = Math.max(st.pendingUpTo, upTo); return; }
    const FS = globalThis.FS;
    const started = performance.now();
    const local = localFiles(FS);
    const changed = [...local].filter(([p, t]) => known.get(p) !== t.getTime());
    const removed = [...known.keys()].filter((p) => !local.has(p));
    if (!changed.length && !removed.length) { st.synced = upTo; return; }
    st.syncing = true;
    const tx = db.transaction([STORE], 'readwrite');
    const store = tx.objectStore(STORE);
    const written = [];
    store.get(WRITER_KEY).onsuccess = (e) => {
      const w = e.target.result;
      if (!w || decoder.decode(w.contents) !== token) {
        // Another tab has the game now: nothing of ours may land.
        tx.abort();
        return;
      }
      for (const [path, mtime] of changed) {
        store.put({ timestamp: mtime, mode: FILE_MODE, contents: FS.readFile(path) }, path);
        written.push([path, mtime.getTime()]);
      }
      for (const path of removed) store.delete(path);
    };
    tx.oncomplete = () => {
      for (const [p, t] of written) known.set(p, t);
      for (const p of removed) known.delete(p);
      finish(upTo, true, started);
    };
    tx.onabort = () => {
      if (!tx.error) {
        st.lost = true;
        console.warn('carworks: another tab has the game; this tab saves nothing more');
        if (onLost) onLost();
      } else {
        console.error('carworks: saving to browser storage failed: ' + tx.error);
      }
      finish(upTo, false, started);
    };
  };

  /// No more writes from this tab; resolves once a copy in flight has ended.
  st.stop = () => {
    st.stopped = true;
    return st.syncing ? new Promise((r) => waiters.push(r)) : Promise.resolve();
  };
  return st;
}
