// Takes the page's landscape pictures for the documentation: a phone turned sideways (844 x 390 CSS
// pixels at device ratio 2, touch), playing web/scripts/landscape-tour.jsonl.
//   node tools/web-landscape-shots.mjs [OUT_DIR]     (after ./tools/build.sh web; default docs/images)
// Writes web-landscape-main.png, web-landscape-facility.png, web-landscape-car.png and
// web-landscape-showcase.png, each once its screen takes presses and its opening animation is over.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../web/serve.mjs';
import { launch } from '../tests/web/chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = path.resolve(process.argv[2] || path.join(root, 'docs/images'));
const server = await serve(path.join(root, 'build/web/site'), 0, '127.0.0.1');
const base = `http://127.0.0.1:${server.address().port}/`;
const profile = mkdtempSync(path.join(tmpdir(), 'cw-landscape-'));

// Each picture waits for a control of its screen to take presses (the script gets there by itself).
const screens = [
  ['web-landscape-main.png', 'Win_MainWindow/Root/ADRewardTime/Extra Worker'],
  ['web-landscape-facility.png', 'Win_FacilityWindow/Root/Scroll View/Viewport/Content/FacilityItem[0]/build button'],
  ['web-landscape-car.png', 'Win_CarWindow/Root/Airplane/Top/btnClose'],
  ['web-landscape-showcase.png', 'Win_GameOverWindow/Root/win/btnNext'],
];

const b = await launch(profile);
try {
  await b.cdp.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
  await b.page.goto(base + '?script=landscape-tour&seed=1');
  for (const [file, control] of screens) {
    // The export is there before the runtime is: a call that early throws, and counts as not yet.
    await b.page.waitForFunction((p) => {
      try {
        return globalThis.Module?._cw_ui_point && UTF8ToString(Module.ccall('cw_ui_point', 'number', ['string'], [p]));
      } catch {
        return false;
      }
    }, control, { timeout: 120000, polling: 100 });
    await b.page.waitForTimeout(1200);
    const { data } = await b.cdp.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(path.join(out, file), Buffer.from(data, 'base64'));
    console.log(`wrote ${path.join(out, file)}`);
  }
} finally {
  await b.browser.close().catch(() => {});
  b.proc.kill('SIGKILL');
  server.close();
  // Chromium's last writes into its profile may still land after it is killed: a folder left in
  // the temporary directory is no reason to fail once the pictures are written.
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  } catch (e) {
    console.warn(`left ${profile}: ${e.code}`);
  }
}
