#!/usr/bin/env python3
"""The window's real sound output, written by SDL's disk audio driver under Xvfb.

    window_sound_test.py BURROW CONTENT_DIR [--expect-win-sound]

Plays level 1's winning drag in a window three times: with the sound effects on (the music
off, so that only effects sound), the digging loop is heard while the drag digs and the win's
bell chord after it; with both switches off the output is silent from start to end; with
--mute no sound device is opened.
With --expect-win-sound the win's bell chord must ring after the digging. Exits 77 (skip)
when Xvfb or SDL's disk driver is not there.
"""

import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 48000
SILENT = 1e-5
FRAMES = 420


def spans(samples, window=480, gap=0.1):
    """(start s, end s) of the stretches whose 10 ms windows are not silent, joined across
    silences of up to gap seconds."""
    out = []
    current = None
    frames = len(samples) // 2
    for k in range(0, frames, window):
        chunk = samples[2 * k:2 * (k + window)]
        loud = max((abs(x) for x in chunk), default=0.0) > SILENT
        t = k / RATE
        if loud and current is None:
            current = [t, t]
        if loud:
            current[1] = t + window / RATE
        elif current is not None and t - current[1] > gap:
            out.append(tuple(current))
            current = None
    if current is not None:
        out.append(tuple(current))
    return out


def tone_energy(samples, start, count, freq):
    """Goertzel power of one frequency over count frames of the left channel."""
    w = 2.0 * math.pi * freq / RATE
    c = 2.0 * math.cos(w)
    s1 = s2 = 0.0
    for k in range(start, start + count):
        s0 = samples[2 * k] + c * s1 - s2
        s2, s1 = s1, s0
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / count


def win_chord(samples, window=4800):
    """Start (s) of the first 0.3 s in which the win's bell chord (C6, E6 and G6 together, each
    well above the notes between them) rings, or None."""
    chord = [1046.5, 1318.5, 1568.0]
    between = [1108.7, 1396.9, 1480.0]  # C#6, F6, F#6: not in the chord
    run_start, ringing = None, 0
    for start in range(0, len(samples) // 2 - window, window):
        on = [tone_energy(samples, start, window, f) for f in chord]
        off = max(tone_energy(samples, start, window, f) for f in between)
        if min(on) > 1e-7 and min(on) > 4.0 * off:
            ringing += 1
            if run_start is None:
                run_start = start / RATE
            if ringing >= 3:
                return run_start
        else:
            run_start, ringing = None, 0
    return None


def run(burrow, content, work, name, extra, frames=FRAMES, won=True):
    raw = os.path.join(work, name + ".raw")
    report = os.path.join(work, name + ".json")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
    # Under AddressSanitizer a window run ends with leaks reported inside the system's D-Bus
    # library (SDL's video start-up, muted or not); the headless tests still look for ours.
    asan = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 720x1280x24", burrow, "--scene", "Gameplay",
           "--input", os.path.join(content, "input", "level1_win.json"),
           "--frames", str(frames), "--prefs", os.path.join(work, name + ".db"),
           "--report", report] + extra
    result = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        sys.exit("%s: exit code %d\n%s" % (name, result.returncode, result.stderr))
    with open(report) as f:
        outcome = json.load(f).get("Outcome")
    if won and outcome != "Complete":
        sys.exit("%s: level 1 not won (%s)" % (name, outcome))
    if not os.path.exists(raw):
        return None, result.stderr
    data = array.array("f")
    with open(raw, "rb") as f:
        data.frombytes(f.read())
    return data, result.stderr


def main():
    burrow, content = sys.argv[1], sys.argv[2]
    expect_win = "--expect-win-sound" in sys.argv[3:]
    if shutil.which("xvfb-run") is None:
        print("skip: no xvfb-run")
        return 77
    work = tempfile.mkdtemp(prefix="burrow-window-sound-%d-" % os.getpid())
    try:
        effects, log = run(burrow, content, work, "effects", ["--pref", "Recovery.Music.Enabled=0"])
        if effects is None or len(effects) == 0:
            print("skip: SDL's disk audio driver wrote nothing\n" + log)
            return 77
        # The loop stops 0.12 s of real time after the last dig, so on a machine too busy to
        # keep 8 frames a second it stutters between frames: join such short silences.
        heard = spans(effects, gap=0.35)
        print("effects on: %.2f s written, sound at %s" % (
            len(effects) / 2 / RATE, ", ".join("%.2f-%.2f s" % s for s in heard)))
        if not heard:
            sys.exit("the digging loop was not heard")
        dig = heard[0]
        # The drag lasts 40 frames; the loop goes on 0.12 s after it.
        if dig[1] - dig[0] < 0.6:
            sys.exit("the digging loop lasted only %.2f s" % (dig[1] - dig[0]))
        chord = win_chord(effects)
        print("win chord: %s" % ("at %.2f s" % chord if chord is not None else "not heard"))
        if expect_win and (chord is None or chord < dig[0] + 0.6):
            sys.exit("the win sound was not heard after the digging")

        quiet, _ = run(burrow, content, work, "quiet",
                       ["--pref", "Recovery.Music.Enabled=0", "--pref", "Recovery.SFX.Enabled=0"])
        loudest = max((abs(x) for x in quiet), default=0.0) if quiet is not None else 0.0
        print("switches off: %.2f s written, loudest sample %g" % (
            len(quiet) / 2 / RATE if quiet is not None else 0.0, loudest))
        if quiet is None or len(quiet) == 0:
            sys.exit("the quiet run wrote no output at all")
        if loudest > SILENT:
            sys.exit("sound with both switches off: %s" % spans(quiet))

        muted, _ = run(burrow, content, work, "muted", ["--mute"], frames=120, won=False)
        if muted is not None and len(muted) > 0:
            sys.exit("--mute opened the sound device")
        print("--mute: no sound device opened")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
