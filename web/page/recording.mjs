// The recording's download (the page opened with ?record=1, as carworks --record): a small button
// in the strip under the game's bottom buttons saves what was recorded as a file, carworks-recording.jsonl,
// which `carworks --headless --script FILE --data-dir EMPTY_FOLDER` replays to the same save.
// Pressing it ends the recording there (its closing checks hold the save as it is then); the game
// plays on unrecorded. A session that has quit (a bounded run) has ended its recording already,
// and the button still offers it. The button is the page's own, over the canvas: a press on it
// never reaches the game.
const FILE_NAME = 'carworks-recording.jsonl';

function download(bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/x-ndjson' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = FILE_NAME;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

/// Shows the button once the game records (Module.cwStatus.recording, set by WebMain.cpp).
export function offerRecording() {
  const button = document.getElementById('recording');
  const label = () => {
    const state = globalThis.Module?.cwStatus?.recording;
    button.hidden = !state || state === 'off';
    button.textContent = state === 'recording' ? '● Save recording' : state === 'failed' ? 'Recording failed' : 'Download recording';
    button.disabled = state === 'failed';
  };
  button.addEventListener('click', () => {
    const file = UTF8ToString(Module._cw_recording_finish());
    label();
    if (file) download(FS.readFile(file));
  });
  setInterval(label, 500);
  label();
}
