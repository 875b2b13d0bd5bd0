// The page's start: checks what the game needs, downloads it with a progress bar, makes sure only
// one tab plays, loads the saves and starts the game (carworks.js, built from WebMain.cpp).
import * as nav from '../nav/core.mjs';
import createRecast from '../nav/recast-navigation.wasm.js';
import { createBackend } from '../nav/backend.mjs';
import { showPanel, showBanner, watchCrashes } from './panel.mjs';
import { startDownloads } from './loader.mjs';
import { claimGame } from './tablock.mjs';
import { openSaves } from './saves.mjs';
import { takeLeaveRecord, trackLeaving, stopTracking } from './away.mjs';
import { switchToNewBuild, registerWorker } from './install.mjs';
import { offerRecording } from './recording.mjs';

const started = performance.now();
const crash = watchCrashes();
const status = { startedMs: started };
globalThis.cwPage = { status };

function hasWebGL2() {
  try { return !!document.createElement('canvas').getContext('webgl2'); } catch { return false; }
}

function showProgress(got, total) {
  const share = total > 0 ? Math.min(1, got / total) : 0;
  document.getElementById('bar').style.width = (share * 100).toFixed(1) + '%';
  const mb = (n) => (n / 1e6).toFixed(1);
  document.getElementById('progress').textContent = total > 0 ? `${Math.round(share * 100)} %  ·  ${mb(got)} of ${mb(total)} MB` : '';
  status.downloaded = got;
  status.downloadTotal = total;
}

// The compiled module from bytes we already hold, for emscripten's instantiateWasm hook.
const instantiateFrom = (bytes) => (imports, receive) => {
  bytes.then((b) => WebAssembly.instantiate(b, imports)).then((r) => receive(r.instance, r.module), crash);
  return {};
};

async function start() {
  if (!hasWebGL2()) { showPanel('nowebgl'); status.stopped = 'nowebgl'; return; }
  await switchToNewBuild();
  const downloads = startDownloads(showProgress);
  const navReady = nav.init(() => createRecast({ instantiateWasm: instantiateFrom(downloads['nav/recast-navigation.wasm.wasm']) }));

  let saves = null;
  const lock = await claimGame(async () => {
    status.stopped = 'taken';
    stopTracking();
    if (globalThis.Module && Module._cw_web_suspend) Module._cw_web_suspend();
    if (saves) await saves.stop();
  });
  status.exclusive = lock.exclusive;
  saves = await openSaves({ onLost: () => showPanel('taken') });
  if (!saves.available) showBanner('This browser keeps no storage for this page: progress is lost when it closes.');
  if (navigator.storage && navigator.storage.persist) {
    // Asks the browser not to evict the saves under storage pressure; a refusal changes nothing else.
    navigator.storage.persist().then((granted) => { saves.persistent = granted; }, () => {});
  }
  const left = saves.available ? takeLeaveRecord() : null;

  let data, code;
  try {
    [data, code] = await Promise.all([downloads['carworks.data'], downloads['carworks.js'], downloads['carworks.wasm'], navReady]);
  } catch (e) {
    console.error('carworks: download failed: ' + e);
    showPanel('loadfailed');
    return;
  }
  globalThis.cwNav = createBackend(nav);
  document.getElementById('progress').textContent = 'Starting…';

  globalThis.Module = {
    canvas: document.getElementById('canvas'),
    cwStorage: saves,
    cwStatus: status,
    cwAway: { left },
    preRun: [() => saves.mount(FS)],
    instantiateWasm: instantiateFrom(downloads['carworks.wasm']),
    getPreloadedPackage: () => data,
    onRuntimeInitialized() {
      document.getElementById('loading').remove();
      if (saves.available) trackLeaving();
      registerWorker();
      offerRecording();
    },
    onAbort: (what) => crash('aborted: ' + what),
    print: (t) => console.log(t),
    // The engine's log arrives on stderr, one line per entry with its level after the time.
    printErr: (t) => (/^\S+ error /.test(t) ? console.error : /^\S+ warning /.test(t) ? console.warn : console.log)(t),
  };
  const script = document.createElement('script');
  script.textContent = new TextDecoder().decode(code);
  document.body.appendChild(script);
}

start().catch(crash);
