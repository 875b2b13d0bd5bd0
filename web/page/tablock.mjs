// One game per browser profile. The tab that plays holds the Web Lock "carworks-game"; a tab that
// finds it held shows the other-tab panel and plays only when the player asks to. Taking over asks
// the playing tab (BroadcastChannel "carworks") to stop: it stops its game, lets a save in flight
// end, says so, and only then releases the lock. A tab that does not answer (frozen, hung) has
// its lock stolen after a few seconds; the saves' writer token (saves.mjs) keeps its late writes
// out of storage all the same.
import { showPanel, hidePanel } from './panel.mjs';

const LOCK = 'carworks-game';
const CHANNEL = 'carworks';
const ANSWER_MS = 4000;
// A tab just closed or reloaded lets its lock go a moment after the new page starts: wait that
// long before telling the player another tab has the game.
const CLOSING_MS = 1500;

/// Resolves once this tab may play. `stop` is called (once) when another tab takes the game over:
/// it must stop the game and every write, and resolve when nothing is in flight any more.
export async function claimGame(stop) {
  if (!navigator.locks || typeof BroadcastChannel === 'undefined') return { exclusive: false };
  const channel = new BroadcastChannel(CHANNEL);
  let release;
  const held = new Promise((r) => { release = r; });
  let lost = false;
  const give = async () => {
    if (lost) return;
    lost = true;
    await stop();
    showPanel('taken');
    release();
  };
  const hold = (lock) => {
    if (!lock) return false;
    channel.onmessage = (e) => { if (e.data === 'take-over') give(); };
    return held;
  };
  const onStolen = (e) => { if (e && e.name === 'AbortError') give(); };
  // Waits up to `ms` for the lock; true once this tab holds it.
  const holdWithin = (ms) => new Promise((resolve) => {
    const timeout = new AbortController();
    const timer = setTimeout(() => timeout.abort(), ms);
    let got = false;
    navigator.locks.request(LOCK, { signal: timeout.signal }, (lock) => {
      got = true;
      clearTimeout(timer);
      resolve(true);
      return hold(lock);
    }).catch((e) => (got ? onStolen(e) : resolve(false)));
  });

  if (await holdWithin(CLOSING_MS)) return { exclusive: true };

  await new Promise((resolve) => showPanel('othertab', resolve));
  hidePanel();
  document.getElementById('loading')?.removeAttribute('hidden');
  channel.postMessage('take-over');
  const granted = await holdWithin(ANSWER_MS);
  if (!granted) {
    console.warn('carworks: the other tab did not answer; taking the game over');
    await new Promise((resolve) => {
      navigator.locks.request(LOCK, { steal: true }, (lock) => { resolve(); return hold(lock); }).catch(onStolen);
    });
  }
  return { exclusive: true, tookOver: true };
}
