// The page's side of sound and vibration, linked into carworks.js (emscripten --js-library).
// What the game played and the vibrations it asked for are kept, the last 200 of each, in
// window.cwFeedback = {cues: [names], cueTimes: [performance.now() ms of each start], vibrations:
// [ms], audio(): the AudioContext's {state, baseLatency, outputLatency}}: the page's tests read
// them there. The sound's AudioContext follows the page: suspended while it is hidden, resumed when
// it is shown again once the player has touched it (before that the browser would refuse).
mergeInto(LibraryManager.library, {
  $cwFeedbackLog: function() {
    var log = globalThis.cwFeedback;
    if (!log) log = globalThis.cwFeedback = {cues: [], cueTimes: [], vibrations: [], audio: function() { return null; }};
    return log;
  },

  cw_feedback_cue__deps: ['$cwFeedbackLog'],
  cw_feedback_cue: function(name, length) {
    var log = cwFeedbackLog();
    log.cues.push(UTF8ToString(name, length));
    log.cueTimes.push(performance.now());
    if (log.cues.length > 200) { log.cues.shift(); log.cueTimes.shift(); }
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

  // Called once the OpenAL context exists. A suspended AudioContext releases the output and its
  // audio thread, which the game's own silence (every voice stopped or paused) does not.
  cw_audio_follow_page__deps: ['$cwFeedbackLog', '$AL'],
  cw_audio_follow_page: function() {
    if (typeof document === 'undefined') return;
    var contexts = function() {
      var out = [];
      for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].audioCtx) out.push(AL.contexts[id].audioCtx);
      return out;
    };
    // Only the player's own input counts (registered with emscripten's own resume on the first
    // touch, so neither misses one): a script's activation is not a touch.
    var touched = false;
    ['pointerdown', 'touchstart', 'mousedown', 'keydown'].forEach(function(type) {
      document.addEventListener(type, function() { touched = true; }, {capture: true, passive: true});
    });
    document.addEventListener('visibilitychange', function() {
      var hidden = document.visibilityState === 'hidden';
      // Unconditional: a suspend still on its way when the page comes back is undone in order.
      contexts().forEach(function(ac) {
        if (ac.state === 'closed') return;
        if (hidden) ac.suspend().catch(function() {});
        else if (touched) ac.resume().catch(function() {});
      });
    });
    cwFeedbackLog().audio = function() {
      var ac = contexts()[0];
      return ac ? {state: ac.state, baseLatency: ac.baseLatency || 0, outputLatency: ac.outputLatency || 0} : null;
    };
  },
});
