// The page's side of sound and vibration, linked into carworks.js (emscripten --js-library).
// What the game played and the vibrations it asked for are kept, the last 200 of each, in
// window.cwFeedback = {cues: [names], vibrations: [ms]}: the page's tests read them there.
mergeInto(LibraryManager.library, {
  $cwFeedbackLog: function() {
    var log = globalThis.cwFeedback;
    if (!log) log = globalThis.cwFeedback = {cues: [], vibrations: []};
    return log;
  },

  cw_feedback_cue__deps: ['$cwFeedbackLog'],
  cw_feedback_cue: function(name, length) {
    var cues = cwFeedbackLog().cues;
    cues.push(UTF8ToString(name, length));
    if (cues.length > 200) cues.shift();
  },

  // A short buzz where the browser has navigator.vibrate (phones' Chrome and Firefox; not
  // Safari): elsewhere nothing happens.
  cw_feedback_vibrate__deps: ['$cwFeedbackLog'],
  cw_feedback_vibrate: function(ms) {
    var v = cwFeedbackLog().vibrations;
    v.push(ms);
    if (v.length > 200) v.shift();
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') {
      try { navigator.vibrate(ms); } catch (e) {}
    }
  },
});
