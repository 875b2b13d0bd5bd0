// The page in a real browser: Debian's Chromium, driven over its DevTools protocol by playwright-core,
// at a phone's viewport with touch. Plays the first build, reloads, kills the browser, and checks
// that the saves are the desktop's and survive. Run: node --test tests/web/ (after
// ./tools/build.sh web and ./tools/build.sh ci). Screenshots go to build/web-test/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '../../web/node_modules/playwright-core/index.mjs';
import { serve } from '../../web/serve.mjs';
import { decodePng, differingShare } from './png.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.join(root, 'build/web');
const shots = path.join(root, 'build/web-test');
const desktopExe = process.env.CW_CARWORKS_EXE || path.join(root, 'build/ci/carworks');
const chromiumExe = process.env.CW_CHROMIUM || '/usr/bin/chromium';
const phone = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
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
  for (const p of profiles) rmSync(p, { recursive: true, force: true });
});

function newProfile() {
  const dir = mkdtempSync(path.join(tmpdir(), 'cw-chromium-'));
  profiles.push(dir);
  return dir;
}

// Chromium as a phone would run it: one process tree we can kill, with the profile on disk.
async function launch(profile) {
  const proc = spawn(chromiumExe, [
    '--headless=new', '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-gpu-sandbox',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe'] });
  const ws = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start: ' + text)), 30000);
    proc.stderr.on('data', (d) => {
      text += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.on('exit', (code) => reject(new Error(`chromium exited (${code}): ${text}`)));
  });
  const browser = await chromium.connectOverCDP(ws);
  // The default context is the profile on disk (a new context would be an incognito one).
  const context = browser.contexts()[0];
  const page = context.pages()[0] || await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', phone);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  // The page's own failures; the game's log lines are the desktop's too and are judged there.
  const engineLine = /^\d\d:\d\d:\d\d\.\d+ (info|warning|error) /;
  page.on('console', (m) => { if (m.type() === 'error' && !engineLine.test(m.text())) errors.push(m.text()); });
  return { proc, browser, page, cdp, errors };
}

async function open(b, query = '', metrics = phone) {
  if (metrics !== phone) await b.cdp.send('Emulation.setDeviceMetricsOverride', metrics);
  await b.page.goto(base + query);
  await b.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 2, null, { timeout: 60000 });
}

const status = (b) => b.page.evaluate(() => ({ ...Module.cwStatus, sync: { ...Module.cwStorage } }));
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

test('a finger starts the first build, and a killed browser keeps it', async () => {
  const profile = newProfile();
  const b = await launch(profile);
  let started;
  try {
    await open(b);
    // The canvas fills the phone's screen at its pixel ratio.
    const canvas = await b.page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; });
    assert.deepEqual(canvas, [phone.width * 3, phone.height * 3]);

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

test('WebGL 2 draws the desktop\'s frames, and a landscape screen gets a portrait column', async (t) => {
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
    await open(b, '', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
    const box = await b.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { left: Math.round(r.left), width: Math.round(r.width), height: Math.round(r.height), pixels: [c.width, c.height] };
    });
    assert.deepEqual(box, { left: Math.round((844 - 390 * 9 / 16) / 2), width: Math.round(390 * 9 / 16), height: 390,
      pixels: [Math.round(390 * 9 / 16 * 2), 780] });
  } finally {
    await b.browser.close().catch(() => {});
    b.proc.kill('SIGKILL');
  }
});
