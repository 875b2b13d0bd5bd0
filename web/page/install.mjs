// The page as an installed app: its service worker (sw.js) keeps the page's files for offline
// starts. A new build is installed in the background and waits; it takes over at the next start,
// before anything of the game loads, never while a game runs.
const supported = () => 'serviceWorker' in navigator && isSecureContext;

/// At start-up: when a new build is waiting, switches to it and reloads (the page does not return).
export async function switchToNewBuild() {
  if (!supported()) return;
  const reg = await navigator.serviceWorker.getRegistration();
  if (!reg || !reg.waiting || !navigator.serviceWorker.controller) return;
  await new Promise((resolve) => {
    navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
    reg.waiting.postMessage('activate');
    setTimeout(resolve, 3000);
  });
  location.reload();
  await new Promise(() => {});
}

/// After the game's files arrived (so the worker's copies come from the browser's cache, not the
/// network again): registers the worker, or lets the browser look for a new build.
export function registerWorker() {
  if (!supported()) return;
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('carworks: no offline copy: ' + e));
}
