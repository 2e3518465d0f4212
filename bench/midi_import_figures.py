#!/usr/bin/env python3
"""Figures of `tastoria-cli import`.

- Round trip: each score of a table of scores (the demo, then scores made from chords, runs,
  octave and transposition words, instrument words, repeated notes and the other key names) is
  rendered to a MIDI file (`render -o x.mid`), imported (`import x.mid`) and traced at the step
  the import chose; the note-ons (time, pitch) of that trace against those of the original's
  trace: precision, recall and F1, counting a note only at its exact millisecond and pitch (a key
  struck twice in one chord, "(QQ)", sounds one note there: the import writes it once).
- Tunes that another program wrote: each ABC tune in bench/tunes/ (melody with chord
  accompaniment, some with a drum part) is turned into a MIDI file by abc2midi and imported;
  the note-ons of the import's trace against the file's own non-drum note-ons (read here by a
  reader of this script's own, not the program's), a note counting when its pitch matches within
  half a step of its time; and the fraction of notes the import moved by an octave or left out.

    bench/midi_import_figures.py [BIN_DIR]     (default: build/bin)
"""
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
CLI = os.path.join(BIN, "tastoria-cli")


def run(args):
    result = subprocess.run([CLI] + args, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(" ".join(args) + ": " + result.stderr.decode("utf-8", "replace"))
    return result


def trace_note_ons(score_path, step=None):
    args = ["trace"] + (["--step", str(step)] if step else []) + [score_path]
    notes = []
    for line in run(args).stdout.decode().splitlines():
        ms, packed = line.split()
        packed = int(packed, 16)
        if packed & 0xF0 == 0x90 and (packed >> 16) & 0xFF > 0:
            notes.append((int(ms), (packed >> 8) & 0xFF))
    return notes


def import_file(midi_path, score_path):
    err = run(["import", midi_path, "-o", score_path]).stderr.decode()
    step = int(re.search(r"^step (\d+) ms", err, re.M).group(1))
    placed, moved, left = map(int, re.search(
        r"(\d+) notes placed, (\d+) moved by an octave, (\d+) left out", err).groups())
    return step, placed, moved, left


def f1(reference, found, tolerance):
    """Greedy one-to-one matching by pitch, nearest times first, within the tolerance (ms)."""
    by_pitch = {}
    for ms, pitch in found:
        by_pitch.setdefault(pitch, []).append(ms)
    pairs = []
    for i, (ms, pitch) in enumerate(reference):
        for j, other in enumerate(by_pitch.get(pitch, [])):
            if abs(other - ms) <= tolerance:
                pairs.append((abs(other - ms), i, pitch, j))
    pairs.sort()
    used_ref, used_found, matched = set(), set(), 0
    for _, i, pitch, j in pairs:
        if i not in used_ref and (pitch, j) not in used_found:
            used_ref.add(i)
            used_found.add((pitch, j))
            matched += 1
    precision = matched / len(found) if found else 0.0
    recall = matched / len(reference) if reference else 0.0
    score = 2 * precision * recall / (precision + recall) if matched else 0.0
    return precision, recall, score


# ---- A reader of standard MIDI files of its own, for the reference notes ----

def read_vlq(data, at):
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = value << 7 | (byte & 0x7F)
        if byte < 0x80:
            return value, at


def midi_note_ons(path):
    data = open(path, "rb").read()
    assert data[:4] == b"MThd"
    _, _, ntracks, division = struct.unpack(">IHHH", data[4:14])
    at, tempos, notes = 14, [], []
    for _ in range(ntracks):
        assert data[at:at + 4] == b"MTrk"
        length = struct.unpack(">I", data[at + 4:at + 8])[0]
        at, end, tick, status = at + 8, at + 8 + length, 0, 0
        while at < end:
            delta, at = read_vlq(data, at)
            tick += delta
            if data[at] == 0xFF:
                kind = data[at + 1]
                size, at = read_vlq(data, at + 2)
                if kind == 0x51:
                    tempos.append((tick, int.from_bytes(data[at:at + 3], "big")))
                at += size
                continue
            if data[at] in (0xF0, 0xF7):
                size, at = read_vlq(data, at + 1)
                at += size
                continue
            if data[at] & 0x80:
                status = data[at]
                at += 1
            count = 1 if status >> 4 in (0xC, 0xD) else 2
            args = data[at:at + count]
            at += count
            if status >> 4 == 0x9 and args[1] > 0 and status & 0x0F != 9:
                notes.append((tick, args[0]))
        at = end
    tempos.sort()

    def ms(tick):
        total, last_tick, tempo = 0.0, 0, 500000
        for change_tick, change in tempos:
            if change_tick > tick:
                break
            total += (change_tick - last_tick) * tempo / 1000.0 / division
            last_tick, tempo = change_tick, change
        return total + (tick - last_tick) * tempo / 1000.0 / division

    return sorted({(ms(tick), pitch) for tick, pitch in notes})


# ---- The round-trip table ----

KEYS = list("QWERTYUIOPASDFGHJKLZXCVBNM1234567890") + list(";,./[]=_`'\\")
NAMED = ["①", "②", "⑤", "Tab ", "Caps ", "回", "空"]


def made_scores():
    rng = random.Random(22)
    key = lambda: rng.choice(KEYS)
    chord = lambda n: "(" + "".join(key() for _ in range(n)) + ")"
    scores = {"chords": [], "runs": [], "octave words": [], "transposition words": [],
              "instrument words and named keys": [], "repeated notes": []}
    for _ in range(10):
        scores["chords"].append("".join(rng.choice([key(), chord(rng.randint(2, 4)), "-"])
                                        for _ in range(24)))
        scores["runs"].append("".join(rng.choice([key(), "{" + "".join(key() for _ in range(
            rng.randint(2, 5))) + "}", "-"]) for _ in range(16)))
        scores["octave words"].append("".join(rng.choice([key(), key(), "八加", "八减", "八"])
                                              for _ in range(24)))
        scores["transposition words"].append("".join(
            rng.choice([key(), key(), "调" + rng.choice(["A", "A#", "B", "C", "C#", "D", "D#",
                                                         "E", "F", "F#", "G", "G#"]) + "*"])
            for _ in range(24)))
        scores["instrument words and named keys"].append(
            " %d乐" % rng.randint(0, 127) + "".join(rng.choice([key(), rng.choice(NAMED)])
                                                    for _ in range(20)))
        note = key()
        scores["repeated notes"].append("".join(rng.choice([note * rng.randint(2, 4), key(),
                                                            "(" + note * 2 + ")", "-"])
                                                for _ in range(16)) + "\r\n" + note * 8)
    return scores


def round_trip(work):
    demo = open(os.path.join(HERE, "..", "resources", "demo", "ode_to_joy.txt"), "rb").read()
    table = [("the demo", demo)]
    for kind, scores in made_scores().items():
        table += [(kind, s.encode("gbk")) for s in scores]
    totals = {}
    for kind, text in table:
        score = os.path.join(work, "score.txt")
        open(score, "wb").write(text)
        run(["render", score, "-o", os.path.join(work, "x.mid")])
        step, _, _, _ = import_file(os.path.join(work, "x.mid"), os.path.join(work, "back.txt"))
        original = sorted(set(trace_note_ons(score)))
        again = sorted(set(trace_note_ons(os.path.join(work, "back.txt"), step)))
        _, _, score_f1 = f1(original, again, 0)
        entry = totals.setdefault(kind, [0, 0, 1.0])
        entry[0] += 1
        entry[1] += len(original)
        entry[2] = min(entry[2], score_f1)
    print("Round trip (render -o x.mid, import x.mid, trace): note-ons at their exact ms and pitch")
    count = sum(e[0] for e in totals.values())
    for kind, (n, notes, worst) in totals.items():
        print("  %-34s %2d scores, %5d notes, lowest F1 %.3f" % (kind, n, notes, worst))
    print("  all %d scores: lowest F1 %.3f" % (count, min(e[2] for e in totals.values())))


def tunes(work):
    print("Tunes written by abc2midi (bench/tunes): F1 within half a step, notes moved or left out")
    folder = os.path.join(HERE, "tunes")
    worst = 1.0
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".abc"):
            continue
        midi = os.path.join(work, name[:-4] + ".mid")
        subprocess.run(["abc2midi", os.path.join(folder, name), "-o", midi],
                       capture_output=True, check=True)
        score = os.path.join(work, name[:-4] + ".txt")
        step, placed, moved, left = import_file(midi, score)
        reference = midi_note_ons(midi)
        found = sorted(set(trace_note_ons(score, step)))
        precision, recall, score_f1 = f1(reference, found, step / 2)
        worst = min(worst, score_f1)
        print("  %-22s step %4d ms, %3d notes: precision %.3f recall %.3f F1 %.3f,"
              " moved %.3f, left out %.3f" % (name[:-4], step, len(reference), precision, recall,
                                              score_f1, moved / (placed + left),
                                              left / (placed + left)))
    print("  lowest F1 %.3f" % worst)


def main():
    if not os.access(CLI, os.X_OK):
        sys.exit("no %s: build tastoria-cli first" % CLI)
    with tempfile.TemporaryDirectory() as work:
        round_trip(work)
        tunes(work)


if __name__ == "__main__":
    main()
