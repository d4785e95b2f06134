#!/usr/bin/env python3
"""Synthesises every sound of data/sounds (16-bit mono WAV at 22050 Hz, the rate at which a
looping robot sound plays at its natural pitch) and the music of data/music.

Run from the repository root: python3 tools/gen_sounds.py  (needs oggenc from vorbis-tools
and lame for the music).
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(__file__), "..", "data")
SOUNDS = os.path.join(ROOT, "sounds")
MUSIC = os.path.join(ROOT, "music")
rng = random.Random(1234)
TAU = 2 * math.pi


def seconds(n):
    return int(n * RATE)


def write_wav(path, samples, rate=RATE):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.9 / peak if peak > 0.9 else 1.0
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32767))
                               for s in samples))


def env(i, n, attack=0.005, release=0.05):
    t, total = i / RATE, n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freq, dur, shape="sine", decay=0.0, attack=0.005, release=0.05, vol=1.0):
    n = seconds(dur)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq(i / RATE) if callable(freq) else freq
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "saw":
            v = 2 * p - 1
        else:
            v = 1 - 4 * abs(p - 0.5)
        v *= env(i, n, attack, release) * vol
        if decay:
            v *= math.exp(-decay * i / RATE)
        out.append(v)
    return out


def noise(dur, cutoff=0.3, decay=0.0, vol=1.0):
    n = seconds(dur)
    out, y = [], 0.0
    for i in range(n):
        y += cutoff * (rng.uniform(-1, 1) - y)
        v = y * vol * env(i, n, 0.002, 0.03)
        if decay:
            v *= math.exp(-decay * i / RATE)
        out.append(v)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def concat(*tracks):
    out = []
    for t in tracks:
        out += t
    return out


def silence(dur):
    return [0.0] * seconds(dur)


def loop_noise(dur, cutoff, fade=0.1):
    """Noise that loops without a click: the tail is cross-faded into the head."""
    body = noise(dur + fade, cutoff)
    n, f = seconds(dur), seconds(fade)
    out = body[:n]
    for i in range(f):
        a = i / f
        out[i] = out[i] * a + body[n + i] * (1 - a)
    return out


def periodic(dur, fn):
    """A loop whose partials all complete whole cycles over dur; fn(t) with t in seconds."""
    return [fn(i / RATE) for i in range(seconds(dur))]


def interface_sounds():
    s = {}
    s["click"] = mix(tone(2200, 0.03, decay=150, attack=0.0005, release=0.01),
                     noise(0.015, 0.6, decay=200, vol=0.5))
    s["check"] = concat(tone(880, 0.05, "triangle", release=0.02),
                        tone(1320, 0.07, "triangle", release=0.04))
    s["change"] = tone(lambda t: 500 + 5000 * t, 0.09, "triangle", release=0.03)
    s["beep"] = tone(1000, 0.16, "sine", attack=0.004, release=0.03, vol=0.8)
    s["mark"] = mix(tone(660, 0.5, decay=6, vol=0.6), tone(990, 0.5, decay=8, vol=0.4),
                    tone(1320, 0.5, decay=10, vol=0.2))
    s["bump"] = mix(tone(lambda t: 90 - 120 * t, 0.22, decay=14, attack=0.001),
                    noise(0.08, 0.15, decay=40, vol=0.6))
    s["bang"] = mix(noise(1.4, 0.08, decay=3.0), noise(0.3, 0.5, decay=12, vol=0.5),
                    tone(lambda t: 60 - 20 * t, 1.0, decay=4, attack=0.001, vol=0.8))
    return s


def effect_sounds():
    s = {}
    # Loops (laser and engines) last a whole number of cycles of every partial.
    s["laser"] = periodic(0.5, lambda t: 0.5 * math.sin(TAU * 880 * t + 3 * math.sin(TAU * 30 * t))
                          + 0.3 * math.sin(TAU * 1760 * t) + 0.2 * ((440 * t) % 1 * 2 - 1))
    s["shot"] = mix(tone(lambda t: 1800 * math.exp(-8 * t) + 200, 0.35, "saw", decay=6, vol=0.5),
                    noise(0.7, 0.12, decay=5, vol=0.9))
    blade = lambda t: 0.5 + 0.5 * math.sin(TAU * 24 * t) ** 2
    prop_noise = loop_noise(1.0, 0.25)
    s["prop"] = [0.6 * prop_noise[i] * blade(i / RATE) + 0.25 * math.sin(TAU * 96 * i / RATE)
                 for i in range(seconds(1.0))]
    roar = loop_noise(1.0, 0.05)
    hiss = loop_noise(1.0, 0.5)
    s["rocket"] = [roar[i] * 2.0 + hiss[i] * 0.3 for i in range(len(roar))]
    servo = lambda f: periodic(0.5, lambda t: 0.4 * math.sin(TAU * f * t) +
                               0.2 * math.sin(TAU * 2 * f * t) + 0.1 * math.sin(TAU * 3 * f * t)
                               * math.sin(TAU * 10 * t))
    s["angle1"] = servo(600)
    s["angle2"] = servo(760)
    motor = lambda f: periodic(1.0, lambda t: 0.45 * math.sin(TAU * f * t) +
                               0.25 * math.sin(TAU * 2 * f * t + 0.5) +
                               0.15 * ((3 * f * t) % 1 * 2 - 1) +
                               0.1 * math.sin(TAU * 7 * t) * math.sin(TAU * f * t))
    s["speed1"] = motor(150)
    s["speed2"] = motor(190)
    return s


def component_sounds():
    s = {}
    horn = lambda f: tone(f, 0.7, "square", attack=0.01, release=0.08, vol=0.3)
    s["horn"] = mix(horn(392), horn(494))
    s["siren"] = periodic(2.0, lambda t: 0.6 * math.sin(
        TAU * (700 * t + 200 * math.sin(TAU * 0.5 * t) / (TAU * 0.5))))
    notes = [523.25, 659.25, 783.99]
    s["chime"] = concat(*[tone(f, 0.22, decay=6, vol=0.6) for f in notes[:2]],
                        tone(notes[2], 0.6, decay=4, vol=0.6))
    return s


def bird_call():
    def chirp(f0, f1, dur):
        return tone(lambda t: f0 + (f1 - f0) * t / dur, dur, "sine", attack=0.005, release=0.02,
                    vol=0.6)
    return concat(chirp(2800, 4200, 0.09), silence(0.05), chirp(3000, 4600, 0.08),
                  silence(0.05), chirp(4500, 2600, 0.18), silence(0.12),
                  chirp(3200, 3600, 0.06), silence(0.04), chirp(3200, 3600, 0.06))


# --- music -------------------------------------------------------------------------------

def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def render_song(bpm, bars, chords, melody, seed, bright):
    r = random.Random(seed)
    beat = 60.0 / bpm
    total = bars * 4 * beat
    n = seconds(total) + seconds(1.0)
    out = [0.0] * n

    def add(start, samples, vol):
        i0 = seconds(start)
        for i, v in enumerate(samples):
            if i0 + i < n:
                out[i0 + i] += v * vol

    for bar in range(bars):
        chord = chords[bar % len(chords)]
        t0 = bar * 4 * beat
        # Pad: the chord, softly, across the bar.
        for note in chord:
            add(t0, tone(midi(note), 4 * beat, "triangle", attack=0.3, release=0.4), 0.09)
        # Bass on every beat.
        for k in range(4):
            add(t0 + k * beat, tone(midi(chord[0] - 12), beat * 0.9, "saw", decay=3,
                                    release=0.05), 0.16)
        # Arpeggio in eighths.
        for k in range(8):
            note = chord[k % len(chord)] + (12 if k >= 4 else 0)
            add(t0 + k * beat / 2, tone(midi(note), beat * 0.45, "square", decay=7,
                                        release=0.03), 0.035 * bright)
        # Drums: kick on 1 and 3, hat on the off-beats.
        for k in range(4):
            if k % 2 == 0:
                add(t0 + k * beat, tone(lambda t: 120 * math.exp(-25 * t) + 45, 0.25,
                                        decay=10, attack=0.001), 0.5)
            add(t0 + (k + 0.5) * beat, noise(0.05, 0.9, decay=60), 0.12)
        # Lead melody: one motif note per beat, from the bar's pattern.
        if bar >= 2:
            motif = melody[bar % len(melody)]
            for k, step in enumerate(motif):
                if step is None:
                    continue
                note = chord[0] + 12 + step
                add(t0 + k * beat, tone(midi(note), beat * 0.9, "sine", attack=0.02,
                                        release=0.2), 0.12)
    fade = seconds(2.0)
    for i in range(fade):
        out[n - fade + i] *= 1 - i / fade
    return out


def encode(samples, path, kind):
    fd, tmp = tempfile.mkstemp(suffix=".wav")
    os.close(fd)
    write_wav(tmp, samples)
    if kind == "ogg":
        subprocess.run(["oggenc", "-Q", "-q", "2", "-o", path, tmp], check=True)
    else:
        subprocess.run(["lame", "--quiet", "-b", "48", tmp, path], check=True)
    os.remove(tmp)


def music():
    os.makedirs(MUSIC, exist_ok=True)
    a = render_song(112, 16, [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]],
                    [[0, 3, 7, None], [5, 3, 0, None], [7, 5, 3, 0], [2, None, 0, None]],
                    seed=1, bright=1.0)
    encode(a, os.path.join(MUSIC, "workshop.ogg"), "ogg")
    b = render_song(92, 16, [[50, 53, 57], [55, 58, 62], [48, 52, 55], [53, 57, 60]],
                    [[0, None, 7, 5], [3, 2, 0, None], [0, 3, 5, 7], [5, None, 3, None]],
                    seed=2, bright=0.6)
    encode(b, os.path.join(MUSIC, "proving_ground.ogg"), "ogg")
    c = render_song(120, 6, [[60, 64, 67], [65, 69, 72], [67, 71, 74], [60, 64, 67]],
                    [[0, 4, 7, 12], [7, 4, 0, None]], seed=3, bright=1.0)
    encode(c, os.path.join(MUSIC, "intro.mp3"), "mp3")


def main():
    os.makedirs(SOUNDS, exist_ok=True)
    which = set(sys.argv[1:])
    if not which or "sounds" in which:
        every = {}
        every.update(interface_sounds())
        every.update(effect_sounds())
        every.update(component_sounds())
        every["animal"] = bird_call()
        for name, samples in every.items():
            write_wav(os.path.join(SOUNDS, name + ".wav"), samples)
    if not which or "music" in which:
        music()


if __name__ == "__main__":
    main()
