// Page-side helpers of the web host, linked into carworks.js (emscripten --js-library). The page
// (index.html) mounts the save folder before main and sets Module.cwStorage = {available: bool}.
mergeInto(LibraryManager.library, {
  // The quit notification: pagehide is the last event a page is sure to get (a phone's browser
  // may kill a hidden tab without unload).
  cw_web_on_pagehide: function(callback, user) {
    window.addEventListener('pagehide', function() {
      {{{ makeDynCall('vi', 'callback') }}}(user);
    }, {once: true});
  },

  cw_web_storage_available: function() {
    return Module['cwStorage'] && Module['cwStorage'].available ? 1 : 0;
  },

  cw_web_storage_syncs_done: function() {
    return Module['cwStorage'] ? (Module['cwStorage'].syncs | 0) : 0;
  },

  // One FS.syncfs at a time; requests during a sync are merged into one sync after it.
  cw_web_storage_sync: function(upTo) {
    var st = Module['cwStorage'];
    if (!st || !st.available) return;
    if (st.syncing) { st.pending = true; st.pendingUpTo = Math.max(st.pendingUpTo || 0, upTo); return; }
    st.syncing = true;
    var started = performance.now();
    FS.syncfs(false, function(err) {
      st.syncing = false;
      if (err) console.error('carworks: saving to browser storage failed: ' + err);
      else { st.syncs = (st.syncs | 0) + 1; st.synced = upTo; st.lastSyncMs = performance.now() - started; }
      if (st.pending) { st.pending = false; _cw_web_storage_sync(st.pendingUpTo); }
    });
  },
  cw_web_storage_sync__deps: ['$FS'],
});
