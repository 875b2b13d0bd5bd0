// Debian's Chromium, headless, driven over its DevTools protocol by playwright-core, at a phone's
// viewport with touch: shared by the browser tests and tools/web-figures.mjs.
import { spawn } from 'node:child_process';
import { chromium } from '../../web/node_modules/playwright-core/index.mjs';

const chromiumExe = process.env.CW_CHROMIUM || '/usr/bin/chromium';
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };

// Chromium as a phone would run it: one process tree we can kill, with the profile on disk.
export async function launch(profile, extraArgs = []) {
  const proc = spawn(chromiumExe, [...extraArgs,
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
  const log = [];
  const watch = (p) => p.on('console', (m) => {
    log.push(m.text());
    if (m.type() === 'error' && !engineLine.test(m.text())) errors.push(m.text());
  });
  watch(page);
  return { proc, browser, context, page, cdp, errors, log, watch };
}

