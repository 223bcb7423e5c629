#!/usr/bin/env python3
"""Where the scheduled minute cuts of two recorders fall, read from a counter signal.

Every frame of the recorded sound carries its own count (bench/cut_counter.cpp). The watch log
says when pieces of the sink's monitor arrived at a low-latency reader. A file boundary is the
count of the new file's first frame; its moment is taken from the log.

Offset of a cut = the moment the reader received the new file's first frame (the frame boundary
before it) minus the minute it belongs to. The reader's arrival line is the earliest arrival
within WINDOW_S seconds around that frame (the least-delayed piece), so what it adds is constant
over the run: its least delay from the server, less the null sink's lead (the sink renders, and
its monitor delivers, a few ms before a frame's nominal play time). Both recorders read the same
monitor, so the offset is the difference of their latency and the reader's: a few ms of bias,
the same for every cut; the spread of one recorder's offsets is its cuts' own precision.

    cut_bench.py --log WATCH_LOG --program DIR --ffmpeg DIR [--cpu-per-hour X] [--cpu-limit Y]
                 [--boundaries N]

Exit status 0 when the program met every goal, 1 when it missed one, 2 when the data are not
usable (no files, no log).
"""

import argparse
import array
import bisect
import os
import statistics
import struct
import sys
import time

RATE = 48000
FRAME_BYTES = 4
WINDOW_S = 3.0
SPREAD_GOAL_MS = 1.0
OFFSET_GOAL_MS = 20.0


class Recording:
    """One WAV file's counts: the first, the last, the number of frames, faults inside."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            data = f.read()
        if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
            raise ValueError(f"{path}: not a WAV file")
        pos = 12
        fmt = None
        body = None
        while pos + 8 <= len(data):
            kind, size = data[pos : pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
            start = pos + 8
            if kind == b"fmt ":
                fmt = struct.unpack_from("<HHIIHH", data, start)
            elif kind == b"data":
                # A file still open when the run ended may say 0 or too much: take what is there.
                end = start + size if 0 < size <= len(data) - start else len(data)
                body = data[start:end]
                break
            pos = start + size + (size & 1)
        if fmt is None or body is None:
            raise ValueError(f"{path}: no fmt or data chunk")
        tag, channels, rate, _, align, bits = fmt
        if (tag, channels, rate, align, bits) != (1, 2, RATE, FRAME_BYTES, 16):
            raise ValueError(f"{path}: not 48 kHz stereo 16-bit PCM: {fmt}")
        body = body[: len(body) - len(body) % FRAME_BYTES]
        counts = array.array("I")
        counts.frombytes(body)
        if sys.byteorder != "little":
            counts.byteswap()
        self.frames = len(counts)
        self.first = counts[0] if counts else None
        self.last = counts[-1] if counts else None
        # Silence (zeros) is the player's underrun on the air: the counter goes on after it.
        # Between counts, a jump forward is frames lost, a step back frames doubled.
        self.silent = 0
        self.lost = 0
        self.doubled = 0
        if counts and counts != array.array("I", range(self.first, self.first + self.frames)):
            self.silent = counts.count(0)
            nonzero = [c for c in counts if c] if self.silent else counts
            for a, b in zip(nonzero, nonzero[1:]):
                if b > a + 1:
                    self.lost += b - a - 1
                elif b <= a:
                    self.doubled += a + 1 - b
        if self.silent:
            self.first = next((c for c in counts if c), None)
            self.last = next((c for c in reversed(counts) if c), None)


class ArrivalLine:
    """When each count reached the reader, from the watch log."""

    def __init__(self, path):
        self.counts = []
        self.times = []
        self.jumps = []
        self.silent = 0
        # Counts where the line starts again: after silence on the air or a jump, the same count
        # arrives later than the line before it says.
        self.restarts = []
        with open(path) as f:
            for line in f:
                parts = line.split()
                if not parts:
                    continue
                if parts[0] == "#":
                    if parts[1] == "jump":
                        self.jumps.append(line.strip())
                        self.restarts.append(int(parts[4]))
                    elif parts[1] == "silence":
                        self.silent += int(parts[2])
                        self.restarts.append(int(parts[4]))
                    continue
                self.counts.append(int(parts[0]))
                self.times.append(int(parts[1]) / 1e9)
        if not self.counts:
            raise ValueError(f"{path}: no arrivals logged")

    def moment(self, count):
        """The earliest arrival line near count, at count; None outside the log."""
        half = int(WINDOW_S * RATE)
        k = bisect.bisect_right(self.restarts, count)
        first = max(count - half, self.restarts[k - 1] if k else 0)
        last = min(count + half, self.restarts[k] - 1 if k < len(self.restarts) else count + half)
        lo = bisect.bisect_left(self.counts, first)
        hi = bisect.bisect_right(self.counts, last)
        if hi - lo < 10 or count < self.counts[0] or count > self.counts[-1] + RATE // 100:
            return None
        base = min(t - c / RATE for c, t in zip(self.counts[lo:hi], self.times[lo:hi]))
        return base + count / RATE

    def jitter_ms(self):
        """How much later than the earliest line a piece typically arrived."""
        extra = []
        step = max(1, len(self.counts) // 2000)
        for i in range(0, len(self.counts), step):
            m = self.moment(self.counts[i])
            if m is not None:
                extra.append((self.times[i] - m) * 1000)
        return statistics.median(extra) if extra else float("nan")


def grid_of(moment):
    """The local minute nearest to moment (epoch seconds)."""
    shift = time.localtime(moment).tm_gmtoff
    return round((moment + shift) / 60) * 60 - shift


def recordings(folder):
    paths = []
    for root, _, files in os.walk(folder):
        paths += [os.path.join(root, f) for f in files if f.lower().endswith(".wav")]
    found = []
    for path in paths:
        rec = Recording(path)
        if rec.first is not None:  # not empty, not only silence
            found.append(rec)
    return sorted(found, key=lambda r: r.first)


def boundaries(recs, line):
    """Per file boundary: its minute and offset, the file it starts, frames lost or doubled."""
    result = {}
    for prev, rec in zip(recs, recs[1:]):
        moment = line.moment(rec.first)
        if moment is None:
            continue
        grid = grid_of(moment)
        gap = rec.first - prev.last - 1
        complete = rec is not recs[-1]
        result[grid] = {
            "offset_ms": (moment - grid) * 1000,
            "frames": rec.frames if complete else None,
            "lost": max(gap, 0),
            "doubled": max(-gap, 0),
        }
    return result


def fmt_ms(b):
    return f"{b['offset_ms']:+9.3f}" if b else f"{'-':>9}"


def fmt_frames(b):
    if not b or b["frames"] is None:
        return f"{'-':>16}"
    return f"{b['frames']:>9} {b['frames'] - 60 * RATE:+6d}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--ffmpeg", required=True)
    parser.add_argument("--cpu-per-hour", type=float)
    parser.add_argument("--cpu-limit", type=float, default=22.5)
    parser.add_argument("--boundaries", type=int, default=5)
    args = parser.parse_args()
    try:
        line = ArrivalLine(args.log)
        program = recordings(args.program)
        ffmpeg = recordings(args.ffmpeg)
    except (OSError, ValueError) as e:
        print(f"cut_bench: {e}", file=sys.stderr)
        return 2
    if not program:
        print("cut_bench: the program wrote no WAV file", file=sys.stderr)
        return 2
    prog_cuts = boundaries(program, line)
    ff_cuts = boundaries(ffmpeg, line)

    print()
    print("Offset = when the reader got the new file's first frame - the minute (ms);")
    print("frames = the file starting there (60 s = 2880000), a dash for the last, open one.")
    print(
        f"{'boundary':<10} {'program':>9} {'ffmpeg':>9}   {'program frames':>16}"
        f"   {'ffmpeg frames':>16}   {'lost/doubled p':>14} {'f':>5}"
    )
    for grid in sorted(set(prog_cuts) | set(ff_cuts)):
        p, f = prog_cuts.get(grid), ff_cuts.get(grid)
        faults_p = f"{p['lost']}/{p['doubled']}" if p else "-"
        faults_f = f"{f['lost']}/{f['doubled']}" if f else "-"
        print(
            f"{time.strftime('%H:%M:%S', time.localtime(grid)):<10} {fmt_ms(p)} {fmt_ms(f)}"
            f"   {fmt_frames(p)}   {fmt_frames(f)}   {faults_p:>14} {faults_f:>5}"
        )

    def summary(name, recs, cuts):
        offsets = [c["offset_ms"] for c in cuts.values()]
        lost = sum(c["lost"] for c in cuts.values()) + sum(r.lost for r in recs)
        doubled = sum(c["doubled"] for c in cuts.values()) + sum(r.doubled for r in recs)
        spread = max(offsets) - min(offsets) if offsets else float("nan")
        silent = sum(r.silent for r in recs)
        print(
            f"{name:<8} files {len(recs)}, cuts {len(offsets)}, offsets {min(offsets, default=0):+.3f}"
            f" .. {max(offsets, default=0):+.3f} ms, spread {spread:.3f} ms,"
            f" frames lost {lost}, doubled {doubled}, silent {silent}"
        )
        return offsets, spread, lost, doubled

    print()
    offsets, spread, lost, doubled = summary("program", program, prog_cuts)
    if ffmpeg:
        summary("ffmpeg", ffmpeg, ff_cuts)
    else:
        print("ffmpeg   wrote no file")
    print(
        f"reader: {len(line.counts)} pieces, typical arrival {line.jitter_ms():.2f} ms after the"
        f" earliest line; on the air: {line.silent} silent frames (player underruns),"
        f" {len(line.jumps)} jumps"
    )
    for jump in line.jumps[:5]:
        print(f"  {jump}")

    goals = [
        (f"cuts measured >= {args.boundaries}", len(offsets) >= args.boundaries, len(offsets)),
        (f"spread of offsets < {SPREAD_GOAL_MS:g} ms", spread < SPREAD_GOAL_MS, f"{spread:.3f} ms"),
        (
            f"every |offset| <= {OFFSET_GOAL_MS:g} ms",
            bool(offsets) and max(abs(o) for o in offsets) <= OFFSET_GOAL_MS,
            f"{max((abs(o) for o in offsets), default=float('nan')):.3f} ms",
        ),
        ("frames lost or doubled = 0", lost == 0 and doubled == 0, f"{lost}/{doubled}"),
    ]
    if args.cpu_per_hour is not None:
        goals.append(
            (
                f"CPU s per recorded hour <= {args.cpu_limit:g}",
                args.cpu_per_hour <= args.cpu_limit,
                f"{args.cpu_per_hour:.1f}",
            )
        )
    print()
    print("Goals (program):")
    for text, ok, value in goals:
        print(f"{'PASS' if ok else 'FAIL'}  {text}: {value}")
    return 0 if all(ok for _, ok, _ in goals) else 1


if __name__ == "__main__":
    sys.exit(main())
