// Page-side helpers of the web host, linked into carworks.js (emscripten --js-library). The page's
// own modules (web/page/) set Module.cwStorage before main: the save folder's persistence
// (page/saves.mjs: available, requestSync, syncs).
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

  // Copies the save folder to IndexedDB; the page merges requests made while a copy runs.
  cw_web_storage_sync: function(upTo) {
    var st = Module['cwStorage'];
    if (st && st.available && st.requestSync) st.requestSync(upTo);
  },
});
