// The page's record of when the player left, kept in localStorage because it is written at once:
// a save sync started as the page hides or closes may never finish, this record always does. The
// game reads it at start-up (WebMain.cpp) to measure the time away.
//   { at: ms since 1970, clean: true }   the page was hidden or closed at `at`
//   { at, clean: false }                 still playing at `at` (refreshed every few seconds), so
//                                        a killed browser left at about that time
const KEY = 'carworks-left';
const HEARTBEAT_MS = 5000;

let enabled = false;
let timer = 0;
let away = false;  // the record says the player left; only coming back changes that

function write(clean) {
  if (!enabled) return;
  try { localStorage.setItem(KEY, JSON.stringify({ at: Date.now(), clean })); } catch { /* no storage: the store's date serves */ }
}

/// The record the last session left, removed so it is read once. null when there is none.
export function takeLeaveRecord() {
  try {
    const text = localStorage.getItem(KEY);
    localStorage.removeItem(KEY);
    const r = JSON.parse(text);
    return r && Number.isFinite(r.at) && r.at > 0 ? { at: r.at, clean: !!r.clean } : null;
  } catch {
    return null;
  }
}

/// Keeps the record while this tab plays: hidden -> left now; shown -> playing; closed while
/// shown -> left now; closed while hidden -> left when it was hidden.
export function trackLeaving() {
  enabled = true;
  const leave = () => { if (!away) { away = true; write(true); } };
  const beat = () => { if (!away) write(false); };
  away = document.visibilityState !== 'visible';
  if (away) write(true); else beat();
  timer = setInterval(beat, HEARTBEAT_MS);
  // A page may be reported hidden more than once (and once more as it closes): the first time counts.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') { away = false; write(false); } else leave();
  });
  addEventListener('pagehide', leave);
}

/// This tab no longer plays (another took over): it writes no more records.
export function stopTracking() {
  enabled = false;
  clearInterval(timer);
}
