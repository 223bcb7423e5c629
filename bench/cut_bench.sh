#!/usr/bin/env bash
# Where the scheduled minute cuts fall: the headless program (48 kHz stereo 16-bit WAV,
# continuous, 1-minute files, MP3 off) and ffmpeg's segment muxer (cut at the clock's minute)
# record the same private PulseAudio monitor, into which cut_counter plays a counter signal
# (every frame its own number). A second cut_counter reads the monitor in small pieces and logs
# when each count arrived; cut_bench.py maps the first frame of every new file to the wall clock
# through that log and prints each cut's offset from the minute, frames per file and frames lost
# or doubled, then the program's goals (and its CPU seconds per recorded hour).
#
#   bench/cut_bench.sh [MINUTES] [--reader-ms=MS] [--keep]
#
# MINUTES is the number of minute boundaries to record (default 5, at least 2); the run takes
# about one minute more. --reader-ms sets the reader's pieces (default 20, as the program's own).
# A source hands its sound to every stream in the pieces its quickest reader asks for (ffmpeg is
# given the same), so 5 ms pieces wake the program four times as often and cost it about 40 %
# more CPU: its CPU figure then does not compare with bench/headless_bench.sh's. --keep leaves
# the work folder (records, logs) in place.
# BUILD_DIR picks the build (default: build/ beside this folder); it needs the targets auravoxd
# and cut_counter. Exit status: 0 when every goal was met, 1 when one was missed, 2 when
# something did not run.
set -euo pipefail

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"
MINUTES=5
READER_MS=20
KEEP=0
for arg in "$@"; do
    case "$arg" in
    --keep) KEEP=1 ;;
    --reader-ms=[1-9] | --reader-ms=[1-9][0-9]) READER_MS="${arg#--reader-ms=}" ;;
    '' | *[!0-9]*)
        echo "usage: $0 [MINUTES] [--reader-ms=MS] [--keep]" >&2
        exit 2
        ;;
    *) MINUTES="$arg" ;;
    esac
done
[ "$MINUTES" -ge 2 ] || {
    echo "cut_bench: at least 2 minute boundaries" >&2
    exit 2
}
# The headless benchmark's figure for the same recording; the cuts must not cost more.
CPU_LIMIT=22.5
# The program's sample clock needs some seconds of timing answers before its first cut.
LEAD_SECONDS=20

fail() {
    echo "cut_bench: FAILED: $*" >&2
    exit 2
}

for tool in pactl pulseaudio ffmpeg python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done
AURAVOXD="$BUILD_DIR/auravoxd"
COUNTER="$BUILD_DIR/cut_counter"
if [ ! -x "$AURAVOXD" ] || [ ! -x "$COUNTER" ]; then
    fail "auravoxd or cut_counter is not built (cmake --build build --target auravoxd cut_counter)"
fi

# shellcheck source-path=SCRIPTDIR source=bench_common.sh
source "$ROOT_DIR/bench/bench_common.sh"
bench_begin cutbench




# Start early in a minute, so the first cut comes LEAD_SECONDS or more after the start.
SECOND="$(date +%-S)"
if [ "$SECOND" -gt $((60 - LEAD_SECONDS - 5)) ]; then
    echo "Waiting $((61 - SECOND)) s for the next minute to begin ..."
    sleep $((61 - SECOND))
fi

echo "Cut benchmark: $MINUTES minute boundaries, 48000 Hz stereo 16-bit WAV, reader pieces $READER_MS ms"
echo "Build: $BUILD_DIR"
start_private_pulseaudio >/dev/null || fail "the private PulseAudio did not start"
MONITOR=aircheck.monitor
# Everything reads the monitor itself, the program through the server's default source.
pactl set-default-source "$MONITOR"

# The signal and the reader are the measuring tools: they run at a real-time priority where the
# machine allows it, so a busy machine neither starves the air (silence) nor delays the reader.
RT=()
if chrt -f 10 true 2>/dev/null; then
    RT=(chrt -f 10)
fi
"${RT[@]}" "$COUNTER" play aircheck 2>"$WORK/play.err" &
PIDS+=($!)
"${RT[@]}" "$COUNTER" watch "$MONITOR" "$WORK/watch.log" "$READER_MS" 2>"$WORK/watch.err" &
WATCH_PID=$!
PIDS+=("$WATCH_PID")
sleep 1

mkdir -p "$WORK/program/Ini" "$WORK/ffmpeg"
{
    printf '[Auravox]\r\n'
    printf '%s\r\n' MP3Check_Checked=False InFreqBox_ItemIndex=4 InBitBox_ItemIndex=1 \
        InMonoBox_ItemIndex=1 LengthBox_ItemIndex=0 Check_RoundTime_Checked=True
} >"$WORK/program/Ini/AuravoxSet.ini"
START="$(now)"
"$AURAVOXD" "/Data=$WORK/program" 2>"$WORK/program.err" &
PROGRAM_PID=$!
PIDS+=("$PROGRAM_PID")

# ffmpeg asks for the reader's pieces too, so that it does not quicken the source either.
ffmpeg -nostdin -hide_banner -loglevel warning -f pulse -sample_rate 48000 -channels 2 \
    -fragment_size "$((READER_MS * 192))" -i "$MONITOR" -c:a pcm_s16le -f segment -segment_time 60 \
    -segment_atclocktime 1 -strftime 1 "$WORK/ffmpeg/%H%M%S.wav" 2>"$WORK/ffmpeg.err" &
FFMPEG_PID=$!
PIDS+=("$FFMPEG_PID")

check_alive() {
    local name pid
    for name in play:"${PIDS[0]}" watch:"$WATCH_PID" program:"$PROGRAM_PID" ffmpeg:"$FFMPEG_PID"; do
        pid="${name#*:}"
        name="${name%%:*}"
        alive "$pid" || fail "$name (pid $pid) ended early; its output:"$'\n'"$(tail -n 20 "$WORK/$name.err")"
    done
}

# The start (libraries, settings, first file) is left out of the steady figure.
sleep 10
check_alive
CPU_WARM="$(cpu_seconds "$PROGRAM_PID")"
WARM_AT="$(now)"
LOAD_START="$(cut -d' ' -f1-3 /proc/loadavg)"
# Until 15 s past the last boundary wanted.
END_AT="$(awk -v s="$START" -v m="$MINUTES" 'BEGIN { print (int(s / 60) + m) * 60 + 15 }')"
echo "Recording until $(date -d "@$END_AT" +%H:%M:%S) ..."
while :; do
    LEFT="$(awk -v e="$END_AT" -v n="$(now)" 'BEGIN { l = e - n; print (l > 0 ? int(l) + 1 : 0) }')"
    [ "$LEFT" -gt 0 ] || break
    sleep "$((LEFT < 30 ? LEFT : 30))"
    check_alive
done

CPU_END="$(cpu_seconds "$PROGRAM_PID")"
FFMPEG_CPU="$(cpu_seconds "$FFMPEG_PID")"
STOP="$(now)"
LOAD_END="$(cut -d' ' -f1-3 /proc/loadavg)"
kill -TERM "$PROGRAM_PID"
kill -INT "$FFMPEG_PID"
PROGRAM_STATUS=0
wait "$PROGRAM_PID" || PROGRAM_STATUS=$?
wait "$FFMPEG_PID" || true
# The reader last, so the last files' frames are in its log.
sleep 1
kill -TERM "$WATCH_PID"
wait "$WATCH_PID" || fail "the reader failed: $(cat "$WORK/watch.err")"
[ "$PROGRAM_STATUS" = 0 ] ||
    fail "the program ended with status $PROGRAM_STATUS after SIGTERM: $(tail -n 20 "$WORK/program.err")"

CPU_PER_HOUR="$(awk -v c="$CPU_END" -v a="$START" -v b="$STOP" 'BEGIN { printf "%.1f", c * 3600 / (b - a) }')"
STEADY="$(awk -v c0="$CPU_WARM" -v c1="$CPU_END" -v a="$WARM_AT" -v b="$STOP" \
    'BEGIN { printf "%.1f", (c1 - c0) * 3600 / (b - a) }')"
echo "Program CPU: $CPU_END s in $(awk -v a="$START" -v b="$STOP" 'BEGIN { printf "%.0f", b - a }') s:" \
    "$CPU_PER_HOUR s per recorded hour, $STEADY steady (after the first 10 s);" \
    "bench/headless_bench.sh measured about 21-22.5 for the same recording"
echo "ffmpeg CPU: $FFMPEG_CPU s, $(awk -v c="$FFMPEG_CPU" -v a="$START" -v b="$STOP" \
    'BEGIN { printf "%.1f", c * 3600 / (b - a) }') s per recorded hour;" \
    "load average $LOAD_START after the start, $LOAD_END at the end"

STATUS=0
python3 "$ROOT_DIR/bench/cut_bench.py" --log "$WORK/watch.log" --program "$WORK/program" \
    --ffmpeg "$WORK/ffmpeg" --cpu-per-hour "$CPU_PER_HOUR" --cpu-limit "$CPU_LIMIT" \
    --boundaries "$MINUTES" || STATUS=$?
exit "$STATUS"
