#!/usr/bin/env python3
"""Synthesises every sound of the game from tools/sounds/cues.json and encodes it to Ogg Vorbis.

    python3 tools/make_sounds.py [--out assets/sounds] [--images docs/images/sounds]
    python3 tools/make_sounds.py --check      # regenerate into a temporary folder, compare

Nothing is sampled or taken from elsewhere: each cue is a mix of layers (tones, note runs,
struck bells, filtered noise) and the music loop is written out from its chords, bass line and
melody. The output is reproducible byte for byte: noise comes from generators seeded by the cue's
name, samples are rounded (no dither), and oggenc runs at a fixed quality with a fixed stream
serial. Needs numpy, scipy and oggenc (tools/setup.sh installs them); the pictures need
matplotlib.
"""
import argparse
import filecmp
import json
import os
import subprocess
import sys
import tempfile
import zlib

import numpy as np
from scipy import signal
from scipy.io import wavfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PARAMS = os.path.join(ROOT, "tools", "sounds", "cues.json")
FADE_OUT = 0.005  # seconds of fade at the end of every layer, so nothing ends in a click


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(n, rate, attack, decay, length):
    """Linear attack, exponential decay (time constant `decay`), a short fade at the end."""
    t = np.arange(n) / rate
    env = np.ones(n)
    if attack > 0:
        env = np.minimum(1.0, t / attack)
    if decay and decay > 0:
        env *= np.exp(-np.maximum(0.0, t - attack) / decay)
    fade = max(1, int(FADE_OUT * rate))
    tail = np.clip((length - t) * rate / fade, 0.0, 1.0)
    return env * tail


def oscillator(wave, freq, rate, n, vibrato=0.0):
    """One note of `wave` whose frequency follows the array (or scalar) `freq`."""
    t = np.arange(n) / rate
    f = np.broadcast_to(np.asarray(freq, dtype=float), (n,)).copy()
    if vibrato:
        f *= 1.0 + 0.012 * np.sin(2 * np.pi * vibrato * t)
    phase = 2 * np.pi * np.cumsum(f) / rate
    nyquist = rate / 2
    top = float(np.max(f))
    if wave == "sine":
        return np.sin(phase)
    if wave in ("triangle", "square", "saw", "brass"):
        out = np.zeros(n)
        k = 1
        while k * top < nyquist * 0.9 and k < 40:
            if wave == "triangle" and k % 2:
                out += ((-1) ** ((k - 1) // 2)) * np.sin(k * phase) / (k * k)
            elif wave == "square" and k % 2:
                out += np.sin(k * phase) / k
            elif wave == "saw":
                out += np.sin(k * phase) / k
            elif wave == "brass":
                # Brighter as the note swells: upper harmonics come in over the first 80 ms.
                bright = np.minimum(1.0, t / 0.08) ** (0.5 * (k - 1))
                out += bright * np.sin(k * phase) / k
            k += 1
        return out * (8 / np.pi**2 if wave == "triangle" else 1.0)
    if wave == "bell":
        return bell(f[0], rate, n, [1.0, 2.0, 3.0, 4.2], 0.6)
    raise ValueError("unknown wave " + wave)


def bell(freq, rate, n, partials, decay):
    """A struck bar: partials at the given ratios, the higher ones dying sooner."""
    t = np.arange(n) / rate
    out = np.zeros(n)
    for i, ratio in enumerate(partials):
        if freq * ratio >= rate / 2 * 0.9:
            continue
        out += np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t / (decay / (1 + i))) / (1 + i)
    return out


def band_noise(rng, rate, n, low, high, low_end=None, high_end=None):
    """White noise through a band-pass whose edges may glide (a state-variable filter per sample)."""
    x = rng.standard_normal(n)
    lo = np.linspace(low, low_end if low_end else low, n)
    hi = np.linspace(high, high_end if high_end else high, n)
    centre = np.sqrt(lo * hi)
    q = centre / np.maximum(1.0, hi - lo)
    f = 2 * np.sin(np.pi * np.minimum(centre, rate * 0.24) / rate)
    damp = 1.0 / np.maximum(0.5, q)
    out = np.empty(n)
    lp = bp = 0.0
    for i in range(n):
        hp = x[i] - lp - damp[i] * bp
        bp += f[i] * hp
        lp += f[i] * bp
        out[i] = bp
    peak = np.max(np.abs(out)) or 1.0
    return out / peak


def render_layer(layer, rate, rng):
    kind = layer["kind"]
    gain = layer.get("gain", 1.0)
    attack = layer.get("attack", 0.005)
    decay = layer.get("decay", 0.0)
    pieces = []  # (start seconds, samples)
    if kind == "notes":
        for start, note, length in layer["notes"]:
            n = int(length * rate)
            tone = oscillator(layer.get("wave", "sine"), midi_hz(note), rate, n, layer.get("vibrato", 0.0))
            pieces.append((start, tone * envelope(n, rate, attack, decay, length)))
    else:
        start, length = layer["start"], layer["length"]
        n = int(length * rate)
        if kind == "tone":
            freq = np.geomspace(layer["freq"], layer.get("freqEnd", layer["freq"]), n)
            sound = oscillator(layer.get("wave", "sine"), freq, rate, n, layer.get("vibrato", 0.0))
        elif kind == "bell":
            sound = bell(layer["freq"], rate, n, layer.get("partials", [1.0, 2.76, 5.4]), layer.get("decay", 0.3))
            decay = 0.0  # the partials carry their own decay
        elif kind == "noise":
            sound = band_noise(rng, rate, n, layer["low"], layer["high"], layer.get("lowEnd"), layer.get("highEnd"))
        else:
            raise ValueError("unknown layer kind " + kind)
        pieces.append((start, sound * envelope(n, rate, attack, decay, length)))
    if "lowpass" in layer:
        sos = signal.butter(2, layer["lowpass"], "lowpass", fs=rate, output="sos")
        pieces = [(s, signal.sosfilt(sos, p)) for s, p in pieces]
    return [(s, p * gain) for s, p in pieces]


def mix(pieces, rate, total=None, wrap=False):
    end = max(int(round(s * rate)) + len(p) for s, p in pieces)
    n = total if total else end
    out = np.zeros(max(n, end))
    for s, p in pieces:
        i = int(round(s * rate))
        out[i:i + len(p)] += p
    if wrap and total:
        # What rings on past the loop's end sounds again at its start: a loop without a seam.
        tail = out[total:]
        out = out[:total].copy()
        out[:len(tail)] += tail
    return out


def normalise(x, peak):
    top = np.max(np.abs(x)) or 1.0
    return x * (peak / top)


def render_cue(name, cue, rate, seed):
    rng = np.random.default_rng([seed, zlib.crc32(name.encode())])
    pieces = []
    for layer in cue["layers"]:
        pieces += render_layer(layer, rate, rng)
    return normalise(mix(pieces, rate), cue.get("peak", 0.5))


def render_music(name, music, rate, seed):
    rng = np.random.default_rng([seed, zlib.crc32(name.encode())])
    beat = 60.0 / music["bpm"]
    bars = music["bars"]
    total = int(round(bars * 4 * beat * rate))
    pieces = []
    for bar in range(bars):
        chord = music["chords"][bar % len(music["chords"])]
        root = music["bass"][bar % len(music["bass"])]
        t0 = bar * 4 * beat
        # Chords as a soft plucked run of eighth notes.
        for step in range(8):
            note = chord[[0, 1, 2, 1, 0, 2, 1, 2][step]] + 12
            n = int(0.5 * rate)
            tone = oscillator("triangle", midi_hz(note), rate, n)
            pieces.append((t0 + step * beat / 2, 0.22 * tone * envelope(n, rate, 0.004, 0.16, 0.5)))
        # Bass on the first and third beat.
        for b in (0, 2):
            n = int(beat * 1.8 * rate)
            tone = oscillator("triangle", midi_hz(root), rate, n) + 0.5 * oscillator("sine", midi_hz(root + 12), rate, n)
            pieces.append((t0 + b * beat, 0.5 * tone * envelope(n, rate, 0.01, 0.45, beat * 1.8)))
        if music.get("hats"):
            for step in range(8):
                n = int(0.05 * rate)
                hat = band_noise(rng, rate, n, 6000, 10000)
                accent = 0.09 if step % 2 else 0.05
                pieces.append((t0 + step * beat / 2, accent * hat * envelope(n, rate, 0.001, 0.015, 0.05)))
    for start, note, length in music["melody"]:
        n = int((length * beat + 0.4) * rate)
        tone = oscillator("sine", midi_hz(note), rate, n, vibrato=5.0) + 0.25 * oscillator("sine", midi_hz(note + 12), rate, n)
        pieces.append((start * beat, 0.3 * tone * envelope(n, rate, 0.02, length * beat * 0.9, length * beat + 0.4)))
    return normalise(mix(pieces, rate, total=total, wrap=True), music.get("peak", 0.5))


def encode(samples, rate, quality, serial, path):
    pcm = np.round(np.clip(samples, -1.0, 1.0) * 32767).astype(np.int16)
    wav = path[:-4] + ".wav"
    wavfile.write(wav, rate, pcm)
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", path, wav], check=True)
    os.remove(wav)


def draw(name, samples, rate, about, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    t = np.arange(len(samples)) / rate
    fig, (wave, spec) = plt.subplots(2, 1, figsize=(8, 4), dpi=80, sharex=True, gridspec_kw={"height_ratios": [1, 2]})
    fig.suptitle(f"{name}: {about}", fontsize=10)
    wave.plot(t, samples, linewidth=0.5, color="#2B2D42")
    wave.set_ylim(-1, 1)
    wave.set_ylabel("level")
    spec.specgram(samples, NFFT=512, Fs=rate, noverlap=384, cmap="magma", vmin=-120)
    spec.set_ylabel("Hz")
    spec.set_xlabel("seconds")
    fig.tight_layout()
    fig.savefig(path, metadata={"Software": None})
    plt.close(fig)


def generate(out, images=None):
    with open(PARAMS, encoding="utf-8") as f:
        params = json.load(f)
    rate, quality, seed = params["sampleRate"], params["quality"], params["seed"]
    os.makedirs(out, exist_ok=True)
    if images:
        os.makedirs(images, exist_ok=True)
    made = []
    sounds = [(n, c, render_cue) for n, c in params["cues"].items()]
    sounds += [(n, m, render_music) for n, m in params["music"].items()]
    for name, spec, render in sounds:
        samples = render(name, spec, rate, seed)
        path = os.path.join(out, name + ".ogg")
        encode(samples, rate, quality, seed, path)
        made.append(name + ".ogg")
        if images:
            draw(name, samples, rate, spec.get("about", ""), os.path.join(images, name + ".png"))
    return made


def check():
    shipped = os.path.join(ROOT, "assets", "sounds")
    with tempfile.TemporaryDirectory() as tmp:
        made = generate(tmp)
        wrong = [n for n in made if not os.path.exists(os.path.join(shipped, n))
                 or not filecmp.cmp(os.path.join(tmp, n), os.path.join(shipped, n), shallow=False)]
        extra = sorted(set(n for n in os.listdir(shipped) if n.endswith(".ogg")) - set(made))
    for n in wrong:
        print(f"make_sounds: assets/sounds/{n} differs from what tools/sounds/cues.json makes")
    for n in extra:
        print(f"make_sounds: assets/sounds/{n} is made by nothing in tools/sounds/cues.json")
    if wrong or extra:
        print("make_sounds: run python3 tools/make_sounds.py and commit the result")
        return 1
    print(f"make_sounds: {len(made)} sounds match")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "sounds"))
    ap.add_argument("--images", default=None, help="also draw a waveform and spectrogram PNG of each sound here")
    ap.add_argument("--check", action="store_true", help="regenerate into a temporary folder and compare with assets/sounds")
    a = ap.parse_args()
    if a.check:
        return check()
    made = generate(a.out, a.images)
    size = sum(os.path.getsize(os.path.join(a.out, n)) for n in made)
    print(f"make_sounds: {len(made)} sounds, {size} bytes, in {a.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
