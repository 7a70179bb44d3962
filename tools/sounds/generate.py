#!/usr/bin/env python3
"""Writes the default event sounds: short, softly faded tones as 16-bit mono WAVE files.

Run from the repository root; the files are checked in, so this runs only when a sound changes:
    python3 tools/sounds/generate.py
"""
import math
import struct
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parents[2] / "kernel" / "login" / "data" / "Sound"

# Each sound is a list of (frequency in Hz, seconds) notes.
SOUNDS = {
    "online.wav": [(660.0, 0.09), (880.0, 0.14)],  # rising: someone came online
    "msg.wav": [(988.0, 0.07), (740.0, 0.07), (988.0, 0.10)],  # a message arrived
    "system.wav": [(523.0, 0.12), (523.0, 0.12)],  # two even tones: a system notice
}


def note(freq, seconds, volume=0.35):
    frames = int(RATE * seconds)
    fade = max(1, int(RATE * 0.01))
    for i in range(frames):
        envelope = min(1.0, i / fade, (frames - i) / fade)
        yield int(32767 * volume * envelope * math.sin(2 * math.pi * freq * i / RATE))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, notes in SOUNDS.items():
        samples = [s for freq, seconds in notes for s in note(freq, seconds)]
        with wave.open(str(OUT / name), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(struct.pack("<%dh" % len(samples), *samples))
        print(OUT / name)


if __name__ == "__main__":
    main()
