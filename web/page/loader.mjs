// The game's downloads, all started at once, with one progress figure over their real bytes. The
// sizes come from files.json (written by the build next to the page); until it arrives, or for a
// file it does not list, the response's length serves.
const big = ['carworks.wasm', 'carworks.data', 'carworks.js', 'nav/recast-navigation.wasm.wasm'];

export function startDownloads(onProgress) {
  const received = new Map(big.map((f) => [f, 0]));
  const expected = new Map();
  const report = () => {
    let got = 0, total = 0;
    for (const f of big) {
      got += received.get(f);
      total += expected.get(f) || received.get(f);
    }
    onProgress(got, total);
  };
  fetch('files.json').then((r) => (r.ok ? r.json() : {})).then((list) => {
    for (const f of big) if (list[f]) expected.set(f, list[f].size);
    report();
  }, () => {});

  const one = async (file) => {
    const res = await fetch(file);
    if (!res.ok) throw new Error(`${file}: ${res.status}`);
    // A compressed response's length counts compressed bytes; the stream gives the plain ones.
    if (!expected.has(file) && !res.headers.get('Content-Encoding')) expected.set(file, Number(res.headers.get('Content-Length')) || 0);
    const reader = res.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
      received.set(file, size);
      report();
    }
    const all = new Uint8Array(size);
    let at = 0;
    for (const c of chunks) { all.set(c, at); at += c.length; }
    expected.set(file, size);
    report();
    return all.buffer;
  };
  const out = {};
  for (const f of big) out[f] = one(f);
  return out;
}
