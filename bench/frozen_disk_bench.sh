#!/usr/bin/env bash
# Does a frozen disk stop the recorder's main loop? The headless program records a private
# PulseAudio null sink (48 kHz stereo 16-bit WAV, continuous, 1-minute files, MP3 off) with its
# storage and recording folders on a small ext4 file system in a loop-mounted image (tmpfs cannot
# be frozen); after a lead the file system is frozen with fsfreeze for FREEZE seconds, then
# thawed. The program reports its main loop's stalls (AURAVOX_LOOP_LATENCY) and sends its
# systemd watchdog pings to a socket of this script (WatchdogSec=30: a ping every 15 s).
#
#   bench/frozen_disk_bench.sh [FREEZE_SECONDS] [--keep]
#
# Prints the main loop's longest stall, the sound lost (capture overrun events), and the longest
# gap between watchdog pings, against the goals: longest stall under 1 s, no sound lost, no ping
# gap longer than the ping interval and 1 s. Needs root (mount, fsfreeze). BUILD_DIR picks the
# build (default: build/ beside this folder; target auravoxd). Exit status: 0 when every goal was
# met, 1 when one was missed, 2 when something did not run.
set -euo pipefail

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"
FREEZE=60
KEEP=0
for arg in "$@"; do
    case "$arg" in
    --keep) KEEP=1 ;;
    '' | *[!0-9]*)
        echo "usage: $0 [FREEZE_SECONDS] [--keep]" >&2
        exit 2
        ;;
    *) FREEZE="$arg" ;;
    esac
done
LEAD=20
AFTER=20
WATCHDOG_USEC=30000000

fail() {
    echo "frozen_disk_bench: FAILED: $*" >&2
    exit 2
}

for tool in pactl pulseaudio python3 mkfs.ext4 fsfreeze mount umount; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
[ "$(id -u)" = 0 ] || fail "root is needed to mount and freeze a file system"
AURAVOXD="$BUILD_DIR/auravoxd"
[ -x "$AURAVOXD" ] || fail "auravoxd is not built (cmake --build build --target auravoxd)"

# shellcheck source-path=SCRIPTDIR source=bench_common.sh
source "$ROOT_DIR/bench/bench_common.sh"
bench_begin frozendisk

DISK="$WORK/disk"
FROZEN=0
MOUNTED=0
# Thawed and unmounted on every way out: a frozen file system left behind hangs its writers.
frozen_cleanup() {
    if [ "$FROZEN" = 1 ]; then
        fsfreeze --unfreeze "$DISK" || true
    fi
    if [ "$MOUNTED" = 1 ]; then
        # The program first: it may still hold the disk.
        kill -TERM "${PROGRAM_PID:-0}" 2>/dev/null || true
        wait "${PROGRAM_PID:-0}" 2>/dev/null || true
        umount "$DISK" || true
    fi
    bench_cleanup
}
trap frozen_cleanup EXIT

truncate -s 256M "$WORK/disk.img"
mkfs.ext4 -q -F "$WORK/disk.img"
mkdir -p "$DISK"
mount -o loop "$WORK/disk.img" "$DISK" || fail "cannot mount the image"
MOUNTED=1

echo "Frozen disk benchmark: ${FREEZE} s frozen after ${LEAD} s of recording, ${AFTER} s after"
echo "Build: $BUILD_DIR"
start_private_pulseaudio >/dev/null || fail "the private PulseAudio did not start"

# The watchdog pings, one arrival time a line.
python3 - "$WORK/notify.sock" "$WORK/pings.log" <<'PY' &
import socket, sys, time
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
sock.bind(sys.argv[1])
with open(sys.argv[2], "w") as log:
    while True:
        data = sock.recv(4096).decode(errors="replace")
        if "WATCHDOG=1" in data.split("\n"):
            log.write("%.3f\n" % time.monotonic())
            log.flush()
PY
PIDS+=($!)
sleep 1

mkdir -p "$WORK/program/Ini"
{
    printf '[Auravox]\r\n'
    printf '%s\r\n' MP3Check_Checked=False InFreqBox_ItemIndex=4 InBitBox_ItemIndex=1 \
        InMonoBox_ItemIndex=1 LengthBox_ItemIndex=0 Check_RoundTime_Checked=True \
        AutoRecord_Checked=True "DirEdit_Text=$DISK/Log/" "TmpDirEdit_Text=$DISK/TmpRec/"
} >"$WORK/program/Ini/AuravoxSet.ini"
NOTIFY_SOCKET="$WORK/notify.sock" WATCHDOG_USEC="$WATCHDOG_USEC" AURAVOX_LOOP_LATENCY=100 \
    "$AURAVOXD" "/Data=$WORK/program" >"$WORK/program.out" 2>"$WORK/program.err" &
PROGRAM_PID=$!
PIDS+=("$PROGRAM_PID")

sleep "$LEAD"
alive "$PROGRAM_PID" || fail "the program ended early: $(tail -n 20 "$WORK/program.err")"
echo "Freezing $DISK for $FREEZE s ..."
FROZEN=1
fsfreeze --freeze "$DISK" || fail "cannot freeze $DISK"
FREEZE_AT="$(python3 -c 'import time; print("%.3f" % time.monotonic())')"
sleep "$FREEZE"
fsfreeze --unfreeze "$DISK"
FROZEN=0
THAW_AT="$(python3 -c 'import time; print("%.3f" % time.monotonic())')"
echo "Thawed; recording $AFTER s more ..."
sleep "$AFTER"
alive "$PROGRAM_PID" || fail "the program ended early: $(tail -n 20 "$WORK/program.err")"
kill -TERM "$PROGRAM_PID"
PROGRAM_STATUS=0
wait "$PROGRAM_PID" || PROGRAM_STATUS=$?
[ "$PROGRAM_STATUS" = 0 ] ||
    fail "the program ended with status $PROGRAM_STATUS after SIGTERM: $(tail -n 20 "$WORK/program.err")"

LONGEST="$(sed -n 's/^auravox: loop latency: longest stall \([0-9]*\) ms$/\1/p' "$WORK/program.err" | tail -n 1)"
[ -n "$LONGEST" ] || fail "the program did not report its loop latency"
STALLS="$(grep -c '^auravox: loop stall' "$WORK/program.err" || true)"
LOST_EVENTS="$(grep -cE 'Потеря звука|Sound lost' "$WORK/program.out" || true)"
LOST_MS="$({ grep -E 'Потеря звука|Sound lost' "$WORK/program.out" || true; } |
    sed -n 's/.* \([0-9][0-9]*\) \(мс\|ms\) .*/\1/p' | awk '{ s += $1 } END { print s + 0 }')"
read -r PINGS GAP FROZEN_GAP < <(python3 - "$WORK/pings.log" "$FREEZE_AT" "$THAW_AT" <<'PY'
import sys
times = [float(line) for line in open(sys.argv[1]) if line.strip()]
freeze, thaw = float(sys.argv[2]), float(sys.argv[3])
gaps = [b - a for a, b in zip(times, times[1:])]
# The gaps that overlap the freeze.
frozen = [b - a for a, b in zip(times, times[1:]) if b >= freeze and a <= thaw]
print(len(times), "%.1f" % max(gaps, default=0), "%.1f" % max(frozen, default=0))
PY
)
INTERVAL="$(awk -v u="$WATCHDOG_USEC" 'BEGIN { printf "%.1f", u / 2e6 }')"

echo "Main loop: longest stall $LONGEST ms; $STALLS stalls of 100 ms or more"
echo "Sound lost: $LOST_EVENTS overrun events, $LOST_MS ms"
echo "Watchdog: $PINGS pings, every $INTERVAL s wanted; longest gap $GAP s ($FROZEN_GAP s across the freeze)"
echo "Files: $(find "$DISK" -name '*.wav' -o -name '*.inf' | wc -l) WAV and description files on the disk"

STATUS=0
goal() {
    if [ "$1" = 1 ]; then echo "  met:    $2"; else echo "  MISSED: $2"; STATUS=1; fi
}
echo "Goals:"
goal "$([ "$LONGEST" -lt 1000 ] && echo 1)" "main loop's longest stall under 1000 ms ($LONGEST ms)"
goal "$([ "$LOST_EVENTS" = 0 ] && echo 1)" "no sound lost ($LOST_EVENTS overrun events)"
goal "$(awk -v g="$GAP" -v i="$INTERVAL" 'BEGIN { if (g <= i + 1) print 1 }')" \
    "watchdog pings on time (longest gap $GAP s, at most $INTERVAL + 1 s)"
exit "$STATUS"
