// The page in a real browser: Debian's Chromium, driven over its DevTools protocol by playwright-core,
// at a phone's viewport with touch. Plays the first build, reloads, kills the browser, and checks
// that the saves are the desktop's and survive. Run: node --test tests/web/ (after
// ./tools/build.sh web and ./tools/build.sh ci). Screenshots go to build/web-test/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, phone } from './chromium.mjs';
import { serve } from '../../web/serve.mjs';
import { decodePng, differingShare } from './png.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.join(root, 'build/web/site');
const shots = path.join(root, 'build/web-test');
const desktopExe = process.env.CW_CARWORKS_EXE || path.join(root, 'build/ci/carworks');
// Thirty game seconds at a fixed 1/30 s, in the page and on the desktop: long enough for the
// workers to walk the site and deliver.
const runFrames = 900;
const runDt = 1 / 30;
const facilityButton = 'Win_MainWindow/Root/Button/BtnFac';
const firstRowBuild = 'Win_FacilityWindow/Root/Scroll View/Viewport/Content/FacilityItem[0]/build button';
// Written by the wall clock or by the advertisement pacing, so not the same from run to run.
const timeKeys = new Set(['OfflineDate']);

let server, base;
const profiles = [];

before(async () => {
  assert.ok(existsSync(path.join(pageDir, 'carworks.wasm')), 'no page: run ./tools/build.sh web');
  mkdirSync(shots, { recursive: true });
  server = await serve(pageDir, 0, '127.0.0.1');
  base = `http://127.0.0.1:${server.address().port}/`;
});

after(() => {
  server?.close();
  for (const p of profiles) rmSync(p, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
});

function newProfile() {
  const dir = mkdtempSync(path.join(tmpdir(), 'cw-chromium-'));
  profiles.push(dir);
  return dir;
}

async function open(b, query = '', metrics = phone) {
  if (metrics !== phone) await b.cdp.send('Emulation.setDeviceMetricsOverride', metrics);
  await b.page.goto(base + query);
  await b.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 2, null, { timeout: 60000 });
}

const status = (b) => b.page.evaluate(() => {
  const { syncing, pending, synced, syncs } = Module.cwStorage;
  return { ...Module.cwStatus, sync: { syncing, pending, synced, syncs } };
});
const saves = async (b) => JSON.parse(await b.page.evaluate(() => UTF8ToString(Module._cw_save_export())));

// Until `pred(saves)` holds and a finished sync has copied every commit so far to IndexedDB.
async function waitForSaves(b, pred, what) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const s = await saves(b);
    const st = await status(b);
    if (pred(s) && !st.sync.syncing && !st.sync.pending && st.sync.synced === st.commits) return s;
    if (Date.now() > deadline) assert.fail(`${what}: not reached; saves ${JSON.stringify(s)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

function withoutTimeKeys(s) {
  return Object.fromEntries(Object.entries(s).filter(([k]) => !timeKeys.has(k)));
}

// The page at the device's pixels (playwright's own capture would scale to CSS pixels here).
async function screenshot(b, file) {
  const { data } = await b.cdp.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(path.join(shots, file), Buffer.from(data, 'base64'));
}

async function setHidden(b, hidden) {
  await b.page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function touch(b, type, points) {
  await b.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}

// Where an interface control is on the page (CSS pixels), once it is on screen.
async function controlAt(b, uiPath) {
  const handle = await b.page.waitForFunction((p) => {
    const at = UTF8ToString(Module.ccall('cw_ui_point', 'number', ['string'], [p]));
    return at ? at.split(' ').map(Number) : null;
  }, uiPath, { timeout: 20000, polling: 100 });
  return handle.jsonValue();
}

async function tapControl(b, uiPath) {
  const [x, y] = await controlAt(b, uiPath);
  await touch(b, 'touchStart', [[x, y]]);
  await touch(b, 'touchEnd', []);
  await b.page.waitForTimeout(600);  // window animations end
}

test('the scripted first build gives the desktop\'s saves, and a reload continues it', async (t) => {
  const b = await launch(newProfile());
  try {
    // A small surface: software rendering at the phone's density would make this run slow.
    await open(b, `?script=first-build&seed=1&frames=${runFrames}&dt=${runDt}`, { ...phone, deviceScaleFactor: 1 });
    const first = await status(b);
    assert.equal(first.storage, 'browser');
    t.diagnostic(`first frame ${Math.round(first.firstFrameMs)} ms after navigation start`);
    // The bounded run ends as closing the game does: the quit's save request, then a sync.
    await b.page.waitForFunction(() => Module.cwStatus.quit, null, { timeout: 120000, polling: 250 });
    const played = await waitForSaves(b, (s) => 'CAR_RECORD_LIST' in s, 'the run ended');
    assert.equal(played.FACILITY_STATE_1002, 1, 'the metal cutter is being built');
    assert.ok(played.BuildData_Facility_1002_Metal > 0, 'the workers delivered metal');

    if (!existsSync(desktopExe)) t.skip(`no desktop build at ${desktopExe}`);
    else {
      const data = mkdtempSync(path.join(tmpdir(), 'cw-desktop-'));
      profiles.push(data);
      execFileSync(desktopExe, ['--headless', '--script', path.join(root, 'web/scripts/first-build.jsonl'),
        '--frames', String(runFrames), '--dt', String(runDt), '--seed', '1', '--data-dir', data], { stdio: 'ignore' });
      const desktop = JSON.parse(execFileSync(desktopExe, ['save', 'export', '--data-dir', data]).toString());
      assert.deepEqual(withoutTimeKeys(played), withoutTimeKeys(desktop), 'the same script gives the desktop\'s saves');
    }

    await b.page.reload();
    await b.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 2, null, { timeout: 60000 });
    const reloaded = await saves(b);
    for (const key of ['FACILITY_STATE_1002', 'BuildData_Facility_1002_Metal', 'FACILITY_RECORD_LIST'])
      assert.equal(reloaded[key], played[key], `a reload continues the same game (${key})`);

    // The page hidden is the phone's pause: the save request goes out and reaches storage, and
    // no frames are drawn until it shows again. Headless Chromium never hides a page, so the
    // test reports it as the browser would (visibilitychange).
    await setHidden(b, true);
    await b.page.waitForFunction(() => Module.cwStorage.synced === Module.cwStatus.commits && !Module.cwStorage.syncing,
      null, { timeout: 10000 });
    const frames = (await status(b)).frames;
    await b.page.waitForTimeout(300);
    assert.equal((await status(b)).frames, frames, 'a hidden page draws no frames');
    await setHidden(b, false);
    await b.page.waitForFunction((n) => Module.cwStatus.frames > n, frames, { timeout: 10000 });
    assert.deepEqual(b.errors, []);
  } finally {
    await b.browser.close().catch(() => {});
    b.proc.kill('SIGKILL');
  }
});

test('a session recorded in the page and downloaded replays on the desktop to the same save, byte for byte', async (t) => {
  if (!existsSync(desktopExe)) { t.skip(`no desktop build at ${desktopExe}`); return; }
  const downloads = newProfile();
  const b = await launch(newProfile());
  try {
    const cdp = await b.browser.newBrowserCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    await open(b, `?record=1&frames=${runFrames}&dt=${runDt}`, { ...phone, deviceScaleFactor: 1 });
    assert.equal((await status(b)).recording, 'recording');
    // A player's touches: the facility window, its first build, and a drag across the site.
    await tapControl(b, facilityButton);
    await tapControl(b, firstRowBuild);
    await touch(b, 'touchStart', [[200, 500]]);
    await touch(b, 'touchMove', [[150, 450]]);
    await touch(b, 'touchEnd', []);
    await screenshot(b, 'phone-recording.png');
    // The bounded run quits as closing the game does, which ends the recording.
    await b.page.waitForFunction(() => Module.cwStatus.quit && Module.cwStatus.recording === 'written', null, { timeout: 120000, polling: 250 });
    const played = await b.page.evaluate(() => UTF8ToString(Module._cw_save_export()));
    assert.ok(JSON.parse(played).FACILITY_STATE_1002 >= 1, 'the touches started the first build');

    await b.page.click('#recording');
    const file = path.join(downloads, 'carworks-recording.jsonl');
    const deadline = Date.now() + 20000;
    while (!existsSync(file) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    const recording = readFileSync(file, 'utf8');
    assert.match(recording, /"do": "Press"/);
    assert.match(recording, /"do": "Expect"/);

    const data = mkdtempSync(path.join(tmpdir(), 'cw-desktop-'));
    profiles.push(data);
    execFileSync(desktopExe, ['--headless', '--script', file, '--data-dir', data], { stdio: 'ignore' });
    const desktop = execFileSync(desktopExe, ['save', 'export', '--data-dir', data]).toString();
    assert.equal(desktop, played, 'the replay ends with the page\'s save');
    assert.deepEqual(b.errors, []);
  } finally {
    await b.browser.close().catch(() => {});
    // Gone before the profile folders are removed: a dying browser still writes into them.
    const exited = b.proc.exitCode !== null || b.proc.signalCode !== null ? null : new Promise((r) => b.proc.once('exit', r));
    b.proc.kill('SIGKILL');
    await exited;
  }
});

test('a finger starts the first build, and a killed browser keeps it', async () => {
  const profile = newProfile();
  const b = await launch(profile);
  let started;
  try {
    await open(b);
    // The canvas fills the phone's screen, at its pixel ratio up to 2.
    const canvas = await b.page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; });
    assert.deepEqual(canvas, [phone.width * 2, phone.height * 2]);

    // A second finger during a touch is ignored; the page never scrolls or zooms.
    const [fx, fy] = await controlAt(b, facilityButton);
    const presses = (await status(b)).presses;
    await touch(b, 'touchStart', [[fx, fy]]);
    await touch(b, 'touchStart', [[fx, fy], [20, 20]]);
    await touch(b, 'touchMove', [[fx, fy], [20, 300]]);
    await touch(b, 'touchEnd', []);
    await b.page.waitForTimeout(600);
    assert.equal((await status(b)).presses - presses, 1, 'one press for two fingers');
    assert.deepEqual(await b.page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport.scale })), { x: 0, y: 0, scale: 1 });

    // That touch was a tap on the facility button: the facility window is open; its first row's
    // Build starts the first build.
    await tapControl(b, firstRowBuild);
    started = await waitForSaves(b, (s) => s.Guide === 0 && Object.entries(s).some(([k, v]) => k.startsWith('FACILITY_STATE_') && v === 1),
      'the build started by touch');
    await screenshot(b, 'phone-build-started.png');
    assert.deepEqual(b.errors, []);
  } finally {
    // No pagehide, no unload: the process tree is killed as a phone's system would.
    b.proc.kill('SIGKILL');
    await new Promise((r) => b.proc.once('exit', r));
  }
  const again = await launch(profile);
  try {
    await open(again);
    const s = await saves(again);
    const building = Object.keys(started).filter((k) => k.startsWith('FACILITY_STATE_') && started[k] === 1);
    for (const k of building) assert.equal(s[k], 1, `${k}: the started build is still running`);
    assert.equal(s.Guide, 0, 'the first-build guide stays off');
    await again.page.waitForTimeout(1500);  // past the loading window
    await screenshot(again, 'phone-after-kill.png');

    // IndexedDB refused (as in some private modes): the game runs from memory and the notice shows.
    await again.page.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { get: () => null }); });
    await open(again);
    assert.equal((await status(again)).storage, 'memory');
    assert.ok(await again.page.isVisible('#notice'));
  } finally {
    await again.browser.close().catch(() => {});
    again.proc.kill('SIGKILL');
  }
});

// The desktop's frame of a template, drawn under a virtual display when there is no display.
function desktopShot(prefab, file) {
  const args = ['view', prefab, '--screenshot', file];
  if (process.env.DISPLAY) execFileSync(desktopExe, args, { stdio: 'ignore' });
  else execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', desktopExe, ...args], { stdio: 'ignore' });
  return decodePng(readFileSync(file));
}

test('WebGL 2 draws the desktop\'s frames', async (t) => {
  const b = await launch(newProfile());
  try {
    if (!existsSync(desktopExe)) t.skip(`no desktop build at ${desktopExe}`);
    else {
      for (const prefab of ['Prefab/Fixture/Site', 'ui/Fixture/Interface']) {
        const desktop = desktopShot(prefab, path.join(shots, 'desktop-view.png'));
        await open(b, '?view=' + prefab, { width: desktop.width, height: desktop.height, deviceScaleFactor: 1, mobile: false });
        const web = decodePng(await b.page.screenshot());
        // Rasterisers differ on edges and text anti-aliasing only.
        const share = differingShare(desktop, web, 16);
        t.diagnostic(`${prefab}: ${(share * 100).toFixed(2)} % of pixels differ`);
        assert.ok(share < 0.015, `${prefab}: ${(share * 100).toFixed(2)} % of pixels differ from the desktop's frame`);
      }
    }
  } finally {
    await b.browser.close().catch(() => {});
    b.proc.kill('SIGKILL');
  }
});

test('a phone turned sideways: the game fills the screen and a finger plays it', async () => {
  const b = await launch(newProfile());
  try {
    await open(b, '', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
    const box = await b.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: [c.width, c.height] };
    });
    assert.deepEqual(box, { left: 0, top: 0, width: 844, height: 390, pixels: [1688, 780] });
    // The facility button holds the bottom left corner, within a thumb's reach of it.
    const [fx, fy] = await controlAt(b, facilityButton);
    assert.ok(fx < 844 / 4 && fy > 390 / 2, `the facility button at ${fx}, ${fy}`);
    await tapControl(b, facilityButton);
    await screenshot(b, 'landscape-facility-844x390.png');
    await tapControl(b, firstRowBuild);
    await waitForSaves(b, (s) => s.FACILITY_STATE_1002 === 1, 'the build started by a finger on the wide layout');
    assert.deepEqual(b.errors, []);
  } finally {
    await b.browser.close().catch(() => {});
    b.proc.kill('SIGKILL');
  }
});

// --- The page as a phone app ---------------------------------------------------------------------

// The page's wall clock, moved by the test: Date.now() runs `cw-test-clock` ms ahead (the game's
// clock, the page's leave record and the store all read it), so ten minutes away take no time.
const testClock = () => {
  const real = Date.now.bind(Date);
  Date.now = () => real() + Number(localStorage.getItem('cw-test-clock') || 0);
};
const advanceClock = (page, seconds) => page.evaluate((s) => {
  localStorage.setItem('cw-test-clock', String(Number(localStorage.getItem('cw-test-clock') || 0) + s * 1000));
}, seconds);

// The last time away the game measured ("OffTime :N" in its log) after `from` log lines.
async function offTime(b, from) {
  const deadline = Date.now() + 45000;  // a page starting on a loaded machine
  for (;;) {
    const line = b.log.slice(from).find((l) => /OffTime :-?\d+/.test(l));
    if (line) return Number(/OffTime :(-?\d+)/.exec(line)[1]);
    if (Date.now() > deadline) assert.fail('no OffTime line');
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function mainScreen(b) {
  await controlAt(b, facilityButton);  // on screen and reachable: the loading window is gone
}

// Every entry of the page's save database as hashes, read in `page` (any tab of the profile).
const storedSaves = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const req = indexedDB.open('/data');
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const out = {};
    const tx = req.result.transaction(['FILE_DATA'], 'readonly');
    tx.objectStore('FILE_DATA').openCursor().onsuccess = async (e) => {
      const c = e.target.result;
      if (!c) return;
      const bytes = c.value.contents || new Uint8Array();
      let h = 0;
      for (const x of bytes) h = (h * 31 + x) >>> 0;
      out[c.key] = `${bytes.length}:${h}`;
      c.continue();
    };
    tx.oncomplete = () => { req.result.close(); resolve(out); };
  };
}));

const panelKind = (page) => page.evaluate(() => { const p = document.getElementById('panel'); return p.hidden ? '' : p.dataset.kind; });

async function secondTab(b) {
  const tab = await b.context.newPage();
  b.watch(tab);
  const cdp = await b.context.newCDPSession(tab);
  await cdp.send('Emulation.setDeviceMetricsOverride', phone);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await tab.goto(base);
  return { ...b, page: tab, cdp };
}

// Bytes the page's own requests took from the network during `run` (service-worker answers cost 0).
async function bytesDuring(b, run) {
  await b.cdp.send('Network.enable');
  let total = 0;
  const onDone = (e) => { total += e.encodedDataLength; };
  b.cdp.on('Network.loadingFinished', onDone);
  await run();
  b.cdp.off('Network.loadingFinished', onDone);
  return total;
}

const appCases = [
  ['a reload after 75 s of play pays no time away', async (b, t) => {
    await open(b);
    await mainScreen(b);
    await advanceClock(b.page, 75);
    await b.page.waitForTimeout(500);
    const from = b.log.length;
    await b.page.reload();
    const away = await offTime(b, from);
    t.diagnostic(`time away after the reload: ${away} s`);
    assert.ok(away < 60, `paid ${away} s for a reload`);
  }],
  ['hidden 10 game minutes, then closed: 10 minutes are paid', async (b, t) => {
    await open(b);
    await mainScreen(b);
    await setHidden(b, true);
    await b.page.waitForFunction(() => Module.cwStorage.synced === Module.cwStatus.commits && !Module.cwStorage.syncing);
    await advanceClock(b.page, 600);
    const tab = await b.context.newPage();
    b.watch(tab);
    // pagehide while hidden; with unload handlers, close() does not wait for the page to go.
    const closed = new Promise((r) => b.page.once('close', r));
    await b.page.close({ runBeforeUnload: true });
    await closed;
    const from = b.log.length;
    await tab.goto(base);
    const again = { ...b, page: tab };
    const away = await offTime(again, from);
    t.diagnostic(`time away: ${away} s`);
    assert.ok(away >= 600 && away < 630, `paid ${away} s for 600 s away`);
  }],
  ['a second tab shows the notice, never touches the saves, and takes over when asked', async (b) => {
    await open(b);
    await tapControl(b, facilityButton);
    await tapControl(b, firstRowBuild);
    await waitForSaves(b, (s) => s.Guide === 0, 'the build started');
    // The first tab rests (hidden: no frames, its saves synced) so storage holds still.
    await setHidden(b, true);
    await b.page.waitForFunction(() => Module.cwStorage.synced === Module.cwStatus.commits && !Module.cwStorage.syncing);
    const played = await saves(b);
    const before = await storedSaves(b.page);
    const two = await secondTab(b);
    await two.page.waitForFunction(() => !document.getElementById('panel').hidden, null, { timeout: 30000 });
    assert.equal(await panelKind(two.page), 'othertab');
    assert.match(await two.page.textContent('#panel h1'), /Carworks is open in another tab/);
    await screenshot(two, 'web-second-tab.png');
    await two.page.waitForTimeout(1500);
    assert.deepEqual(await storedSaves(two.page), before, 'the second tab wrote nothing');
    assert.deepEqual(withoutTimeKeys(await saves(b)), withoutTimeKeys(played), 'the first tab plays on');

    // Take-over: the first tab stops and says so; the second plays the same factory.
    await two.page.click('#panel button');
    await two.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 2, null, { timeout: 60000 });
    await b.page.waitForFunction(() => document.getElementById('panel').dataset.kind === 'taken' && !document.getElementById('panel').hidden);
    const moved = await saves(two);
    for (const k of Object.keys(played).filter((k) => k.startsWith('FACILITY_STATE_')))
      assert.equal(moved[k], played[k], `${k} moved with the game`);
    // Even a write forced past the stop never lands: the writer token fences it.
    await waitForSaves(two, () => true, 'the second tab synced');
    const after = await storedSaves(two.page);
    await b.page.evaluate(() => {
      const st = Module.cwStorage;
      st.stopped = false;
      FS.writeFile('/data/forced.txt', 'late');
      st.requestSync(1e9);
    });
    await b.page.waitForFunction(() => Module.cwStorage.lost);
    assert.deepEqual(await storedSaves(two.page), after, 'the stopped tab wrote nothing');
  }],
  ['a lost WebGL context comes back with the same game and picture', async (b) => {
    // A bounded run: the game stands still after it, so the pictures can be compared.
    await open(b, `?seed=1&frames=240&dt=${runDt}`, { ...phone, deviceScaleFactor: 1 });
    await b.page.waitForFunction(() => Module.cwStatus.quit, null, { timeout: 60000, polling: 250 });
    await b.page.waitForTimeout(300);
    const keys = await saves(b);
    const shotBefore = decodePng(await b.page.screenshot());
    await b.page.evaluate(() => new Promise((resolve) => {
      const canvas = document.getElementById('canvas');
      const ext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
      canvas.addEventListener('webglcontextlost', () => setTimeout(() => ext.restoreContext(), 200), { once: true });
      canvas.addEventListener('webglcontextrestored', () => resolve(), { once: true });
      ext.loseContext();
    }));
    await b.page.waitForFunction(() => Module.cwStatus.contextRestores === 1, null, { timeout: 10000 });
    await b.page.waitForTimeout(500);
    const shotAfter = decodePng(await b.page.screenshot());
    const share = differingShare(shotBefore, shotAfter, 16);
    assert.ok(share < 0.01, `${(share * 100).toFixed(2)} % of pixels differ after the restore`);
    assert.deepEqual(await saves(b), keys);
    assert.ok(!b.log.some((l) => /gl: .*failed|GL error/.test(l)), 'no GL errors after the restore');
  }],
  ['without WebGL 2 the page says so', async (b) => {
    await b.page.goto(base);
    await b.page.waitForFunction(() => !document.getElementById('panel').hidden, null, { timeout: 30000 });
    assert.equal(await panelKind(b.page), 'nowebgl');
    assert.match(await b.page.textContent('#panel'), /WebGL 2/);
    await screenshot(b, 'web-no-webgl.png');
  }, ['--disable-webgl2']],
  ['an uncaught error shows the crash panel with a reload button', async (b) => {
    await open(b);
    await b.page.evaluate(() => setTimeout(() => { throw new Error('a fault in play'); }));
    await b.page.waitForFunction(() => !document.getElementById('panel').hidden);
    assert.equal(await panelKind(b.page), 'crash');
    assert.match(await b.page.textContent('#panel'), /Something went wrong/);
    assert.equal(await b.page.textContent('#panel button'), 'Reload');
    b.errors.splice(0);  // the fault itself
  }],
  ['offline after the first visit, a reload starts the game and continues the save', async (b) => {
    await open(b);
    await tapControl(b, facilityButton);
    await tapControl(b, firstRowBuild);
    const played = await waitForSaves(b, (s) => s.Guide === 0, 'the build started');
    await b.page.evaluate(() => navigator.serviceWorker.ready);
    const first = await bytesDuring(b, async () => { await b.page.reload(); await b.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 2, null, { timeout: 60000 }); });
    await b.context.setOffline(true);
    await b.page.reload();
    await b.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 2, null, { timeout: 60000 });
    const s = await saves(b);
    assert.equal(s.Guide, 0);
    for (const k of Object.keys(played).filter((k) => k.startsWith('FACILITY_STATE_'))) assert.equal(s[k], played[k], k);
    await b.context.setOffline(false);
    assert.ok(first < 50000, `a second visit took ${first} bytes`);
  }],
  ['a hidden page suspends its AudioContext, and shown again resumes it once the player has touched it', async (b, t) => {
    // At device ratio 1: software drawing at 3 would keep the touch waiting on the main thread.
    await open(b, '', { ...phone, deviceScaleFactor: 1 });
    await mainScreen(b);
    const audio = () => b.page.evaluate(() => globalThis.cwFeedback?.audio());
    const state = async (want, what) => {
      await b.page.waitForFunction((w) => globalThis.cwFeedback?.audio()?.state === w, want, { timeout: 10000, polling: 50 })
        .catch(async () => assert.fail(`${what}: the context is ${(await audio())?.state}, not ${want}`));
    };
    // Hidden before any touch it is suspended, and shown again it waits for the player's first
    // touch (whether this browser let it start on its own or not).
    await setHidden(b, true);
    await state('suspended', 'hidden before a touch');
    await setHidden(b, false);
    await b.page.waitForTimeout(500);
    assert.equal((await audio()).state, 'suspended', 'shown again before a touch, it waits for one');

    await b.page.evaluate(() => document.addEventListener('touchend', (e) => { globalThis.cwTouchEnd = e.timeStamp; }, { capture: true }));
    await tapControl(b, facilityButton);
    await state('running', 'after the first touch');
    // The finger's lift to the tap's start, then Web Audio's own buffering to the output.
    const { played, lifted, base, output } = await b.page.evaluate(() => {
      const f = globalThis.cwFeedback;
      const i = f.cues.lastIndexOf('tap');
      const a = f.audio();
      return { played: f.cueTimes[i], lifted: globalThis.cwTouchEnd, base: a.baseLatency, output: a.outputLatency };
    });
    assert.ok(played >= lifted, 'the tap is heard after the finger lifts');
    t.diagnostic(`touch to play ${(played - lifted).toFixed(1)} ms; baseLatency ${(base * 1000).toFixed(1)} ms, ` +
      `outputLatency ${(output * 1000).toFixed(1)} ms: ${(played - lifted + (base + output) * 1000).toFixed(1)} ms from the touch to the output`);

    await setHidden(b, true);
    await state('suspended', 'hidden');
    await setHidden(b, false);
    await state('running', 'shown again');
  }, ['--autoplay-policy=user-gesture-required']],
];

for (const [name, run, args] of appCases) {
  test(name, async (t) => {
    const b = await launch(newProfile(), args);
    await b.context.addInitScript(testClock);
    try {
      await run(b, t);
      assert.deepEqual(b.errors.filter((e) => !/another tab has the game/.test(e)), []);
    } finally {
      await b.browser.close().catch(() => {});
      b.proc.kill('SIGKILL');
      if (b.proc.exitCode === null) await new Promise((r) => b.proc.once('exit', r));
    }
  });
}

// --- Sound and the settings window ---------------------------------------------------------------

// --- Language -----------------------------------------------------------------------------------

// The browser's own language (navigator.language, set by --accept-lang) picks the texts; ?lang=
// wins over it. The game says which it chose ("strings: texts in zh-Hans") only when it leaves
// English.
test('the browser\'s language picks the texts, and ?lang= overrides it', async () => {
  const cases = [
    [['--accept-lang=zh-CN'], '', 'zh-Hans'],
    [['--accept-lang=zh-CN'], '?lang=en', 'en'],
    [['--accept-lang=en-US'], '?lang=zh-Hans', 'zh-Hans'],
    [['--accept-lang=fr-FR'], '', 'en'],
  ];
  for (const [args, query, language] of cases) {
    const b = await launch(newProfile(), args);
    try {
      await open(b, query);
      const chose = b.log.map((l) => /strings: texts in (\S+)/.exec(l)?.[1]).filter(Boolean);
      assert.deepEqual(chose, language === 'en' ? [] : [language], `${args} ${query}`);
    } finally {
      await b.browser.close().catch(() => {});
      b.proc.kill('SIGKILL');
      if (b.proc.exitCode === null) await new Promise((r) => b.proc.once('exit', r));
    }
  }
});

test('a touch is heard, the settings window switches the effects off, and a hidden page is silent', async () => {
  // Chromium's phone rule: audio may start only after a gesture on the page.
  const b = await launch(newProfile(), ['--autoplay-policy=user-gesture-required']);
  const cues = () => b.page.evaluate(() => [...(globalThis.cwFeedback?.cues || [])]);
  try {
    await open(b);
    await tapControl(b, 'Win_MainWindow/Root/BtnSettings');
    let heard = await cues();
    assert.ok(heard.includes('site_loop'), `the music plays: ${heard}`);
    assert.ok(heard.includes('tap') && heard.includes('window_open'), `the tap and the window are heard: ${heard}`);
    await screenshot(b, 'settings-390x844.png');

    await tapControl(b, 'Win_SettingsWindow/Root/Rows/Effects/btnToggle');
    assert.equal((await saves(b)).SETTINGS_SOUND_EFFECTS, 0);
    const before = (await cues()).length;
    await tapControl(b, 'Win_SettingsWindow/Root/Top/btnClose');
    assert.equal((await cues()).length, before, 'with the effects off a tap and a closing window are silent');
    await tapControl(b, 'Win_MainWindow/Root/BtnSettings');
    await tapControl(b, 'Win_SettingsWindow/Root/Rows/Effects/btnToggle');
    assert.equal((await saves(b)).SETTINGS_SOUND_EFFECTS, 1);

    // Hidden, the page plays nothing: a tap reaches the game (the button is pressed) but no cue.
    await setHidden(b, true);
    const hidden = (await cues()).length;
    await tapControl(b, 'Win_SettingsWindow/Root/Rows/Music/btnToggle');
    assert.equal((await saves(b)).SETTINGS_MUSIC, 0);
    assert.equal((await cues()).length, hidden, 'a hidden page is silent');
    await setHidden(b, false);
    await tapControl(b, 'Win_SettingsWindow/Root/Rows/Music/btnToggle');
    heard = await cues();
    assert.equal(heard[heard.length - 1], 'tap', 'back on screen, taps are heard again');
  } finally {
    await b.browser.close().catch(() => {});
    b.proc.kill('SIGKILL');
  }
});

test('?debug=1 draws the debug panel: a finger on it is the panel\'s, beside it the game\'s, and F1 hides it', async () => {
  const b = await launch(newProfile());
  try {
    await open(b, '?debug=1&seed=1', { ...phone, deviceScaleFactor: 1 });
    assert.ok(b.log.some((l) => l.includes('debug panel: on')), 'the panel is on');
    await b.page.waitForTimeout(1500);  // past the loading window
    await screenshot(b, 'debug-panel-390x844.png');
    const presses = async () => (await status(b)).presses;
    const tap = async (x, y) => {
      await touch(b, 'touchStart', [[x, y]]);
      await touch(b, 'touchEnd', []);
      await b.page.waitForTimeout(300);
    };
    const start = await presses();
    await tap(60, 12);  // the panel's title bar
    assert.equal(await presses(), start, 'a touch on the panel does not reach the game');
    await tap(370, 820);  // beside the panel
    assert.equal(await presses(), start + 1, 'a touch beside the panel does');
    // Its Deliver button runs the scripts' debug action, logged as theirs is.
    await tap(62, 503);
    assert.ok(b.log.some((l) => l.includes('debug action: Deliver 1 Glass to facility 1000')), 'the panel\'s button ran Deliver');
    assert.equal(await presses(), start + 1, 'the button\'s touch stayed the panel\'s');
    await b.page.keyboard.press('F1');
    await tap(60, 12);
    assert.equal(await presses(), start + 2, 'hidden, the panel leaves that spot to the game');
  } finally {
    await b.browser.close().catch(() => {});
    // Gone before the profile is removed: the last test's browser must not still be writing it.
    const gone = new Promise((resolve) => b.proc.once('exit', resolve));
    b.proc.kill('SIGKILL');
    await gone;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
});
