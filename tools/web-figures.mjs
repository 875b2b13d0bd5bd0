// Measures the page as a player meets it and takes the documentation's screenshots:
//   node tools/web-figures.mjs [OUT_DIR]     (after ./tools/build.sh web; default docs/images)
// Prints bytes on a first and a second visit, time to the first frame and to a usable main screen
// on localhost and on a throttled link (1.6 Mbit/s, 150 ms, through the DevTools protocol), frames
// per second at device ratio 3 drawn at ratio 3 and at the cap, and Chromium's installability
// verdict. Writes web-loading.png, web-second-tab.png, web-no-webgl.png and web-standalone.png at
// 390 x 844 CSS pixels (the landscape pictures: tools/web-landscape-shots.mjs).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../web/serve.mjs';
import { launch, phone } from '../tests/web/chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = path.resolve(process.argv[2] || path.join(root, 'docs/images'));
const server = await serve(path.join(root, 'build/web/site'), 0, '127.0.0.1');
const base = `http://127.0.0.1:${server.address().port}/`;
const throttled = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };
const facilityButton = 'Win_MainWindow/Root/Button/BtnFac';
const profiles = [];

async function browser(args = []) {
  const dir = mkdtempSync(path.join(tmpdir(), 'cw-figures-'));
  profiles.push(dir);
  const b = await launch(dir, args);
  await b.cdp.send('Network.enable');
  return b;
}
async function close(b) {
  await b.browser.close().catch(() => {});
  b.proc.kill('SIGKILL');
}
const shot = async (b, name) => {
  const { data } = await b.cdp.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(path.join(out, name), Buffer.from(data, 'base64'));
};
const uiPoint = (b, p) => b.page.evaluate((p) => globalThis.Module?._cw_ui_point ? UTF8ToString(Module.ccall('cw_ui_point', 'number', ['string'], [p])) : '', p);

// One visit: bytes over the network, ms from navigation start to the first frame and to the
// moment the facility button takes a press (the main screen is usable).
async function visit(b, { reload = false, onLoading } = {}) {
  let bytes = 0;
  const onDone = (e) => { bytes += e.encodedDataLength; };
  b.cdp.on('Network.loadingFinished', onDone);
  if (reload) await b.page.reload({ waitUntil: 'commit' }); else await b.page.goto(base, { waitUntil: 'commit' });
  if (onLoading) await onLoading();
  await b.page.waitForFunction(() => globalThis.Module?.cwStatus?.firstFrameMs > 0, null, { timeout: 120000, polling: 50 });
  const firstFrame = await b.page.evaluate(() => Module.cwStatus.firstFrameMs);
  for (;;) {
    if (await uiPoint(b, facilityButton)) break;
    await b.page.waitForTimeout(50);
  }
  const usable = await b.page.evaluate(() => performance.now());
  await b.page.evaluate(() => navigator.serviceWorker.ready);
  await b.page.waitForTimeout(1500);  // the worker's copies, then the counters settle
  b.cdp.off('Network.loadingFinished', onDone);
  return { bytes, firstFrame: Math.round(firstFrame), usable: Math.round(usable) };
}

try {
  for (const [name, conditions] of [['localhost', null], ['1.6 Mbit/s, 150 ms', throttled]]) {
    const b = await browser();
    if (conditions) await b.cdp.send('Network.emulateNetworkConditions', conditions);
    const onLoading = conditions ? async () => {
      await b.page.waitForFunction(() => (globalThis.cwPage?.status.downloaded || 0) > 0.35 * (globalThis.cwPage?.status.downloadTotal || 1e12),
        null, { timeout: 120000, polling: 50 });
      await shot(b, 'web-loading.png');
    } : undefined;
    const first = await visit(b, { onLoading });
    const second = await visit(b, { reload: true });
    console.log(`${name}: first visit ${first.bytes} bytes, first frame ${first.firstFrame} ms, usable ${first.usable} ms; ` +
      `second visit ${second.bytes} bytes, first frame ${second.firstFrame} ms, usable ${second.usable} ms`);
    if (!conditions) {
      const { installabilityErrors } = await b.cdp.send('Page.getInstallabilityErrors');
      console.log(`installability errors: ${JSON.stringify(installabilityErrors)}`);
      await b.cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'display-mode', value: 'standalone' }] });
      await b.page.waitForTimeout(500);
      await shot(b, 'web-standalone.png');
    }
    await close(b);
  }

  // Frames per second at device ratio 3: drawn at 3 (the old way) and at the cap.
  for (const [label, query] of [['ratio 3 drawn at 3', '?ratio=3'], ['ratio 3 drawn at the cap (2)', '']]) {
    const b = await browser();
    await b.page.goto(base + query);
    await b.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 60, null, { timeout: 120000 });
    const f0 = await b.page.evaluate(() => [Module.cwStatus.frames, performance.now()]);
    await b.page.waitForTimeout(5000);
    const f1 = await b.page.evaluate(() => [Module.cwStatus.frames, performance.now()]);
    console.log(`${label}: ${((f1[0] - f0[0]) * 1000 / (f1[1] - f0[1])).toFixed(1)} fps`);
    await close(b);
  }

  // The notices.
  const one = await browser();
  await one.page.goto(base);
  await one.page.waitForFunction(() => globalThis.Module?.cwStatus?.frames > 2, null, { timeout: 120000 });
  const tab = await one.context.newPage();
  const cdp = await one.context.newCDPSession(tab);
  await cdp.send('Emulation.setDeviceMetricsOverride', phone);
  await tab.goto(base);
  await tab.waitForFunction(() => !document.getElementById('panel').hidden, null, { timeout: 60000 });
  await shot({ cdp }, 'web-second-tab.png');
  await close(one);
  const noGl = await browser(['--disable-webgl2']);
  await noGl.page.goto(base);
  await noGl.page.waitForFunction(() => !document.getElementById('panel').hidden, null, { timeout: 60000 });
  await shot(noGl, 'web-no-webgl.png');
  await close(noGl);
} finally {
  server.close();
  for (const p of profiles) rmSync(p, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}
