// What the page says in its own words, over the canvas: why the game cannot start (no WebGL 2),
// that it stopped (a crash, another tab took over), or that another tab plays. One panel at a
// time, with at most one button; a thin banner at the top for warnings the game plays through.
const texts = {
  nowebgl: {
    title: 'This browser cannot show Carworks',
    body: 'The game draws with WebGL 2, which this browser does not offer or has turned off. ' +
      'An up-to-date Chrome, Firefox, Edge or Safari has it; if yours does, turn on hardware ' +
      'acceleration in its settings.',
  },
  crash: {
    title: 'Something went wrong',
    body: 'Carworks stopped because of an error. Your factory is saved up to the last few seconds.',
    button: 'Reload',
  },
  loadfailed: {
    title: 'The game could not be loaded',
    body: 'Part of the game did not arrive. Check the connection, then reload.',
    button: 'Reload',
  },
  othertab: {
    title: 'Carworks is open in another tab',
    body: 'Only one tab plays at a time, so your progress stays in one piece. Play here to move ' +
      'the game to this tab; the other one stops.',
    button: 'Play here',
  },
  taken: {
    title: 'Carworks is now playing in another tab',
    body: 'This tab has stopped and saves nothing more. Your progress goes on in the other tab.',
    button: 'Play here',
  },
};

let shown = null;

/// Shows panel `kind` (a key of the table above). `onButton` runs on the button; without it the
/// button reloads the page. Returns the panel element.
export function showPanel(kind, onButton) {
  const t = texts[kind];
  const panel = document.getElementById('panel');
  panel.querySelector('h1').textContent = t.title;
  panel.querySelector('p').textContent = t.body;
  const button = panel.querySelector('button');
  button.hidden = !t.button;
  button.textContent = t.button || '';
  button.onclick = () => (onButton ? onButton() : location.reload());
  panel.dataset.kind = kind;
  panel.hidden = false;
  document.getElementById('loading')?.setAttribute('hidden', '');
  shown = kind;
  return panel;
}

export function hidePanel() {
  document.getElementById('panel').hidden = true;
  shown = null;
}

export function panelShown() { return shown; }

/// A warning the game plays through (no storage): the red banner at the top.
export function showBanner(text) {
  const n = document.getElementById('notice');
  n.textContent = text;
  n.hidden = false;
}

/// An uncaught error or a failed start anywhere on the page ends in the crash panel instead of a
/// frozen canvas. A panel that says more (another tab took over) is left in place.
export function watchCrashes() {
  const crash = (what) => {
    console.error('carworks: ' + what);
    if (shown !== 'taken' && shown !== 'othertab' && shown !== 'nowebgl') showPanel('crash');
  };
  addEventListener('error', (e) => {
    // Errors of other origins (extensions) carry no file of ours.
    if (e.filename && new URL(e.filename, location.href).origin !== location.origin) return;
    crash(e.message || 'error');
  });
  addEventListener('unhandledrejection', (e) => crash(String(e.reason && (e.reason.stack || e.reason))));
  return crash;
}
