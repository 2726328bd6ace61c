#!/usr/bin/env python3
"""Synthesises the sample data's sound effects and music.

Usage: make_audio.py [DATA_AUDIO_FOLDER]   (default: data/audio)

Sound effects are written as 16-bit mono wave files into sounds/. Music is
synthesised as wave files and encoded to Ogg Vorbis with oggenc (Debian
package vorbis-tools) into music/ (played on demand) and music/precache/
(loaded at start-up). Every piece is built from whole bars, so a body loops
without a seam. The same script always writes the same files.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

EFFECT_RATE = 22050
MUSIC_RATE = 22050


def write_wave(path, rate, channels, frames):
    """frames: list of floats (mono) or of (left, right) pairs, -1..1."""
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        data = bytearray()
        for frame in frames:
            values = frame if channels == 2 else (frame,)
            for v in values:
                data += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32000))
        out.writeframes(bytes(data))


def envelope(t, length, attack=0.005, release=0.05):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


# ---------------------------------------------------------------------------
# Sound effects


def sweep(start, end, length, shape="sine", volume=0.6):
    frames = []
    phase = 0.0
    n = int(length * EFFECT_RATE)
    for i in range(n):
        t = i / EFFECT_RATE
        f = start + (end - start) * (i / n)
        phase += 2 * math.pi * f / EFFECT_RATE
        s = math.sin(phase) if shape == "sine" else (1.0 if math.sin(phase) >= 0 else -1.0) * 0.5
        frames.append(s * volume * envelope(t, length))
    return frames


def notes(freqs, step, volume=0.5, decay=8.0):
    frames = []
    for index, f in enumerate(freqs):
        n = int(step * EFFECT_RATE)
        for i in range(n):
            t = i / EFFECT_RATE
            s = math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t)
            frames.append(s * volume * math.exp(-decay * t) * envelope(t, step, release=0.01))
    return frames


def noise(length, volume=0.5, seed=1, decay=6.0):
    rng = random.Random(seed)
    frames = []
    low = 0.0
    for i in range(int(length * EFFECT_RATE)):
        t = i / EFFECT_RATE
        low = 0.7 * low + 0.3 * rng.uniform(-1, 1)
        frames.append(low * volume * math.exp(-decay * t) * envelope(t, length))
    return frames


EFFECTS = {
    "menu_highlight.wav": lambda: sweep(880, 990, 0.05, volume=0.35),
    "menu_click.wav": lambda: notes([1320], 0.06, volume=0.4, decay=40),
    "menu_activate.wav": lambda: notes([660, 990], 0.07, volume=0.4),
    "menu_deactivate.wav": lambda: notes([990, 660], 0.07, volume=0.4),
    "menu_select.wav": lambda: notes([784, 1047], 0.08, volume=0.45),
    "menu_gamestart.wav": lambda: notes([523, 659, 784, 1047], 0.1, volume=0.45, decay=5),
    "menu_titlestart.wav": lambda: notes([392, 523, 659, 784], 0.12, volume=0.45, decay=4),
    "menu_titlestart_30lives.wav": lambda: notes([392, 523, 659, 784, 1047, 1319], 0.1, volume=0.45, decay=4),
    "extralife.wav": lambda: notes([523, 659, 784, 659, 784, 1047], 0.08, volume=0.45, decay=6),
    "chain16.wav": lambda: notes([1047, 1319, 1568, 2093], 0.06, volume=0.4, decay=10),
    "secret.wav": lambda: notes([587, 740, 880], 0.15, volume=0.45, decay=4),
    "secret_big.wav": lambda: notes([587, 740, 880, 1175, 1480], 0.15, volume=0.45, decay=3),
    "teleport.wav": lambda: sweep(200, 1600, 0.5, volume=0.4),
    "switch_activate.wav": lambda: noise(0.08, volume=0.6, seed=3, decay=30) + notes([220], 0.1, volume=0.4, decay=20),
    "ambient_hum.wav": lambda: [0.15 * math.sin(2 * math.pi * 60 * i / EFFECT_RATE)
                                + 0.08 * math.sin(2 * math.pi * 120 * i / EFFECT_RATE) for i in range(EFFECT_RATE)],
    "pickup_ammo.wav": lambda: noise(0.05, volume=0.5, seed=5, decay=40) + notes([330, 440], 0.06, volume=0.4, decay=20),
    "pickup_armor.wav": lambda: notes([392, 523, 659], 0.08, volume=0.45, decay=8),
    "pickup_health.wav": lambda: notes([523, 784], 0.1, volume=0.45, decay=6),
    "pickup_artifact.wav": lambda: sweep(400, 1200, 0.3, volume=0.35) + notes([1568], 0.2, volume=0.35, decay=6),
    "pickup_treasure.wav": lambda: notes([1319, 1760, 2093], 0.05, volume=0.4, decay=12),
    "spawn.wav": lambda: sweep(1200, 150, 0.4, shape="square", volume=0.3),
    "pickup_powerup.wav": lambda: sweep(300, 1500, 0.25, volume=0.35) + notes([1175, 1568], 0.1, volume=0.35, decay=8),
    # A voice saying no, as a falling two-tone buzz.
    "VO_no_way.wav": lambda: sweep(330, 220, 0.18, shape="square", volume=0.25)
                             + sweep(260, 160, 0.25, shape="square", volume=0.25),
    "chain16+.wav": lambda: notes([1047, 1319, 1568, 2093, 2637], 0.05, volume=0.4, decay=10),
}

# The chain sounds rise with the chain; the hurt and landing sounds go round
# a few variations (the landing's bands by the speed of the fall).
for count in range(3, 16):
    EFFECTS["chain%02d.wav" % count] = (lambda c: lambda: notes([440 * 2 ** ((c + k) / 12) for k in (0, 4, 7)], 0.05,
                                                                 volume=0.4, decay=12))(count)
for number in range(1, 7):
    EFFECTS["player_hurt_%02d.wav" % number] = (lambda n: lambda: noise(0.12, volume=0.5, seed=20 + n, decay=18)
                                                + sweep(300 - 15 * n, 180 - 10 * n, 0.12, volume=0.3))(number)
for number in range(1, 13):
    EFFECTS["player_land_%02d.wav" % number] = (lambda n: lambda: noise(0.04 + 0.01 * n, volume=0.3 + 0.03 * n,
                                                                        seed=40 + n, decay=30))(number)


def silence(length):
    return [0.0] * int(length * EFFECT_RATE)


def mix(*layers):
    """Plays the layers together; the result is as long as the longest."""
    frames = [0.0] * max(len(layer) for layer in layers)
    for layer in layers:
        for i, v in enumerate(layer):
            frames[i] += v
    return frames


# The weapons: shots, reloads, swings, blasts and where shots end.
EFFECTS.update({
    "weapon_raise.wav": lambda: noise(0.05, volume=0.4, seed=11, decay=50) + notes([440], 0.05, volume=0.3, decay=60),
    "pickup_weapon.wav": lambda: noise(0.05, volume=0.5, seed=12, decay=40) + notes([392, 587, 784], 0.08, volume=0.45,
                                                                                  decay=8),
    "dryfire.wav": lambda: notes([1800], 0.04, volume=0.4, decay=120),
    "pistol.wav": lambda: mix(noise(0.2, volume=0.8, seed=13, decay=25), notes([110], 0.1, volume=0.5, decay=30)),
    "pistol_reload.wav": lambda: noise(0.04, volume=0.5, seed=14, decay=80) + silence(0.25)
    + noise(0.05, volume=0.6, seed=15, decay=60),
    "shotgun.wav": lambda: mix(noise(0.45, volume=0.9, seed=16, decay=9), notes([70], 0.2, volume=0.6, decay=15)),
    "shotgun_pump.wav": lambda: noise(0.05, volume=0.5, seed=17, decay=60) + silence(0.1)
    + noise(0.06, volume=0.6, seed=18, decay=50),
    "hyperblade_swing.wav": lambda: mix(sweep(300, 900, 0.25, volume=0.3), noise(0.25, volume=0.15, seed=19, decay=8)),
    "hyperblade_hit.wav": lambda: mix(noise(0.12, volume=0.6, seed=20, decay=30), notes([180], 0.12, volume=0.4,
                                                                                    decay=20)),
    "pulsar.wav": lambda: sweep(1400, 500, 0.08, shape="square", volume=0.3),
    "bazooka.wav": lambda: mix(noise(0.5, volume=0.6, seed=21, decay=5), sweep(200, 60, 0.3, volume=0.5)),
    "rocket_explode.wav": lambda: mix(noise(0.9, volume=0.9, seed=22, decay=4), sweep(90, 40, 0.6, volume=0.5)),
    "ricochet.wav": lambda: sweep(2400, 1200, 0.15, volume=0.25),
})


# ---------------------------------------------------------------------------
# Music: a few voices over a chord progression, in whole bars.

NOTE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(name, octave):
    semitones = NOTE[name[0]] + (1 if name.endswith("#") else -1 if name.endswith("b") else 0)
    return 440.0 * 2 ** ((semitones + 12 * (octave - 4)) / 12)


def chord(root, kind):
    third = 3 if kind == "m" else 4
    base = freq(root, 3)
    return [base, base * 2 ** (third / 12), base * 2 ** (7 / 12)]


def render(progression, tempo, beats_per_bar=4, arpeggio=True, pad=0.18, bass=0.25, lead=None, seed=0):
    beat = 60.0 / tempo
    bar = beat * beats_per_bar
    total = int(round(bar * len(progression) * MUSIC_RATE))
    left = [0.0] * total
    right = [0.0] * total

    def add(f, start, length, volume, pan, partials=(1.0, 0.0, 0.0)):
        a = int(start * MUSIC_RATE)
        n = int(length * MUSIC_RATE)
        for i in range(n):
            if a + i >= total:
                break
            t = i / MUSIC_RATE
            s = sum(p * math.sin(2 * math.pi * f * (k + 1) * t) for k, p in enumerate(partials) if p)
            s *= volume * envelope(t, length, attack=0.01, release=min(0.08, length / 3))
            left[a + i] += s * (1 - pan)
            right[a + i] += s * (1 + pan)

    for index, (root, kind) in enumerate(progression):
        start = index * bar
        tones = chord(root, kind)
        for k, f in enumerate(tones):
            add(f, start, bar, pad / 3, (k - 1) * 0.4, (1.0, 0.2, 0.05))
        add(tones[0] / 2, start, bar * 0.5, bass, 0.0, (1.0, 0.4, 0.1))
        add(tones[0] / 2, start + bar * 0.5, bar * 0.5, bass * 0.8, 0.0, (1.0, 0.4, 0.1))
        if arpeggio:
            steps = beats_per_bar * 2
            for s in range(steps):
                f = tones[s % 3] * 2
                add(f, start + s * beat / 2, beat / 2, 0.12, 0.5 if s % 2 else -0.5, (1.0, 0.3))
    if lead:
        rng = random.Random(seed)
        for index, (root, kind) in enumerate(progression):
            tones = chord(root, kind)
            for s in range(beats_per_bar):
                f = tones[rng.randrange(3)] * 4
                add(f, index * bar + s * beat, beat * 0.9, lead, 0.1, (1.0, 0.15))
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right), 1e-9)
    scale = 0.8 / peak
    return [(l * scale, r * scale) for l, r in zip(left, right)]


MUSIC = {
    # file: (progression, tempo, options), in subfolders of music/
    "precache/mainmenu_intro.ogg": ([("A", "m"), ("F", "")], 96, {"arpeggio": False}),
    "precache/mainmenu_body.ogg": ([("A", "m"), ("F", ""), ("C", ""), ("G", "")], 96, {"lead": 0.08, "seed": 2}),
    "title.ogg": ([("D", "m"), ("Bb", ""), ("F", ""), ("C", ""), ("D", "m"), ("Bb", ""), ("C", ""), ("A", "")], 84,
                  {"lead": 0.07, "seed": 1}),
    "loading_intro.ogg": ([("E", "m")], 120, {"arpeggio": False}),
    "loading_body.ogg": ([("E", "m"), ("C", ""), ("D", ""), ("B", "m")], 120, {}),
    "continue.ogg": ([("C", "m"), ("Ab", "")], 100, {}),
    "gameover.ogg": ([("A", "m"), ("E", "m")], 70, {"arpeggio": False}),
    "credits.ogg": ([("C", ""), ("A", "m"), ("F", ""), ("G", ""), ("C", ""), ("E", "m"), ("F", ""), ("G", "")], 92,
                    {"lead": 0.08, "seed": 3}),
    "summary.ogg": ([("F", ""), ("C", ""), ("G", ""), ("C", "")], 92, {}),
    # The sample maps' music.
    "hall.ogg": ([("G", "m"), ("Eb", ""), ("Bb", ""), ("F", "")], 104, {"lead": 0.06, "seed": 4}),
    "pillars.ogg": ([("B", "m"), ("G", ""), ("D", ""), ("A", ""), ("B", "m"), ("E", "m")], 88,
                    {"lead": 0.05, "seed": 5}),
    # The sample storyboard between the two maps.
    "storyboard.ogg": ([("E", "m"), ("C", ""), ("A", "m"), ("B", "")], 76, {"arpeggio": False, "lead": 0.05, "seed": 6}),
}

# Each file's stream serial number: its place in this list, which only ever
# grows at its end, so that adding a piece leaves the other files as they are.
MUSIC_ORDER = ["continue.ogg", "credits.ogg", "gameover.ogg", "loading_body.ogg", "loading_intro.ogg",
               "precache/mainmenu_body.ogg", "precache/mainmenu_intro.ogg", "summary.ogg", "title.ogg",
               "hall.ogg", "pillars.ogg", "storyboard.ogg"]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "audio")
    os.makedirs(os.path.join(folder, "sounds"), exist_ok=True)
    for name, make in sorted(EFFECTS.items()):
        write_wave(os.path.join(folder, "sounds", name), EFFECT_RATE, 1, make())
    with tempfile.TemporaryDirectory() as work:
        for serial, name in enumerate(MUSIC_ORDER, start=1):
            progression, tempo, options = MUSIC[name]
            source = os.path.join(work, "music.wav")
            write_wave(source, MUSIC_RATE, 2, render(progression, tempo, **options))
            target = os.path.join(folder, "music", name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            subprocess.run(["oggenc", "--quiet", "-q", "0", "--serial", str(serial), "-o", target, source],
                           check=True)


if __name__ == "__main__":
    main()
