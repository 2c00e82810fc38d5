#!/usr/bin/env python3
"""The window's real sound output, written by SDL's disk audio driver under Xvfb.

    window_sound_test.py BURROW CONTENT_DIR [--expect-win-sound]

Plays level 1's winning drag in a window three times: with the sound effects on (the music
off, so that only effects sound), the digging loop is heard while the drag digs; with both
switches off the output is silent from start to end; with --mute no sound device is opened.
With --expect-win-sound a sound must also follow the digging (the win sound). Exits 77 (skip)
when Xvfb or SDL's disk driver is not there.
"""

import array
import json
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 48000
SILENT = 1e-5
FRAMES = 420


def spans(samples, window=480):
    """(start s, end s) of the stretches whose 10 ms windows are not silent."""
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
        elif current is not None and t - current[1] > 0.1:
            out.append(tuple(current))
            current = None
    if current is not None:
        out.append(tuple(current))
    return out


def run(burrow, content, work, name, extra, frames=FRAMES, won=True):
    raw = os.path.join(work, name + ".raw")
    report = os.path.join(work, name + ".json")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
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
        heard = spans(effects)
        print("effects on: %.2f s written, sound at %s" % (
            len(effects) / 2 / RATE, ", ".join("%.2f-%.2f s" % s for s in heard)))
        if not heard:
            sys.exit("the digging loop was not heard")
        dig = heard[0]
        # The drag lasts 40 frames; the loop goes on 0.12 s after it.
        if dig[1] - dig[0] < 0.6:
            sys.exit("the digging loop lasted only %.2f s" % (dig[1] - dig[0]))
        if expect_win and len(heard) < 2:
            sys.exit("no sound followed the digging: the win was not heard")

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
