#!/usr/bin/env bash
# Records one tone for a fixed time with three recorders side by side on a private PulseAudio
# null sink, and compares what each costs:
#   headless  auravox --headless          48 kHz stereo 16-bit WAV, 1-minute files
#   parec     parec of the same source    one WAV file
#   window    auravox with its window     the same as headless; its window minimised under Xvfb
#             (--shown: left shown under Xvfb; --offscreen, or when Xvfb or the keep_minimised
#             helper is missing: the offscreen platform, where the window counts as shown)
# CPU is user+sys from /proc/PID/stat and peak RSS is VmHWM, both read just before SIGTERM.
#
#   bench/headless_bench.sh [SECONDS] [--shown|--offscreen] [--keep]
#
# SECONDS defaults to 180; --keep leaves the work folder (records, logs) in place.
# BUILD_DIR picks the build (default: build/ beside this folder); it needs the targets auravox
# and keep_minimised.
# Exit status: 0 when every recorder ran and wrote sound (a missed goal is reported, not
# failed); 1 when something did not run or did not record.
set -euo pipefail

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"
DURATION=180
WINDOW_ASKED=minimised
KEEP=0
for arg in "$@"; do
    case "$arg" in
    --shown) WINDOW_ASKED=shown ;;
    --offscreen) WINDOW_ASKED=offscreen ;;
    --keep) KEEP=1 ;;
    '' | *[!0-9]*)
        echo "usage: $0 [SECONDS] [--shown|--offscreen] [--keep]" >&2
        exit 1
        ;;
    *) DURATION="$arg" ;;
    esac
done
if [ "$DURATION" -lt 10 ]; then
    echo "headless_bench: at least 10 seconds, so that every recorder gets past its start" >&2
    exit 1
fi

fail() {
    echo "headless_bench: FAILED: $*" >&2
    exit 1
}

for tool in parec pacat pactl pulseaudio sox awk; do
    command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done
AURAVOX="$BUILD_DIR/auravox"
if [ ! -x "$AURAVOX" ] || [ ! -x "$BUILD_DIR/auravoxd" ]; then
    fail "$AURAVOX or auravoxd is not built (cmake --build build --target auravox)"
fi
MINIMISER="$BUILD_DIR/keep_minimised"
WINDOW_MODE="Xvfb, window minimised"
if [ "$WINDOW_ASKED" = offscreen ]; then
    WINDOW_MODE="offscreen platform, window shown (asked for)"
elif [ "$WINDOW_ASKED" = shown ] && command -v Xvfb >/dev/null; then
    WINDOW_MODE="Xvfb, window shown (asked for)"
elif ! command -v Xvfb >/dev/null; then
    WINDOW_MODE="offscreen platform, window shown (Xvfb is missing)"
elif [ ! -x "$MINIMISER" ]; then
    WINDOW_MODE="offscreen platform, window shown ($MINIMISER is not built)"
fi

# shellcheck source-path=SCRIPTDIR source=bench_common.sh
source "$ROOT_DIR/bench/bench_common.sh"
bench_begin bench

# A data folder of its own per recorder: WAV, 48000 Hz, 16 bit, stereo, 1-minute files.
make_data_folder() {
    local dir="$1"
    shift
    mkdir -p "$dir/Ini"
    {
        printf '[Auravox]\r\n'
        printf '%s\r\n' MP3Check_Checked=False InFreqBox_ItemIndex=4 InBitBox_ItemIndex=1 \
            InMonoBox_ItemIndex=1 LengthBox_ItemIndex=0 "$@"
    } >"$dir/Ini/AuravoxSet.ini"
}



peak_rss_mb() {
    awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

# Where the resident memory is: anonymous (heap, stacks) and file-backed (mostly the shared
# libraries' pages), in MB, and how many shared libraries are mapped.
memory_split() {
    local anon file libs
    anon="$(awk '/^RssAnon:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status")"
    file="$(awk '/^RssFile:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status")"
    libs="$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$1/maps" | sort -u | wc -l)"
    echo "$anon $file $libs"
}

# The threads of a process, busiest first: CPU seconds and wake-ups (context switches) per
# second of its life so far.
thread_report() {
    local pid="$1" seconds="$2" task switches
    for task in /proc/"$pid"/task/*; do
        switches="$(awk '/ctxt_switches/ { n += $2 } END { print n }' "$task/status")"
        printf '%s %s %s\n' "$(sed 's/.*) //' "$task/stat" | awk '{ print $12 + $13 }')" \
            "$switches" "$(cat "$task/comm")"
    done | sort -rn | awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        '{ c = $1; w = $2; $1 = ""; $2 = ""; printf "    %7.2f s %8.1f wake-ups/s  %s\n", c / hz, w / s, $0 }'
}


# Seconds of sound and the loudest file's RMS in a set of WAV files.
wav_seconds() {
    local total=0 f
    for f in "$@"; do
        total="$(awk -v a="$total" -v b="$(sox --i -D "$f" 2>/dev/null || echo 0)" 'BEGIN { print a + b }')"
    done
    printf '%.1f' "$total"
}

wav_rms() {
    local best=0 f rms
    for f in "$@"; do
        rms="$(sox "$f" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')"
        best="$(awk -v a="$best" -v b="${rms:-0}" 'BEGIN { print (b > a ? b : a) }')"
    done
    echo "$best"
}

echo "Auravox recorder benchmark: $DURATION s, 48000 Hz stereo 16-bit WAV"
echo "Build: $BUILD_DIR"
start_private_pulseaudio >/dev/null || fail "the private PulseAudio did not start"

# A 440 Hz tone at -12 dBFS into the null sink for longer than the run; pacat paces it.
sox -q -n -r 48000 -c 2 -b 16 -e signed-integer -t raw - synth "$((DURATION + 120))" sine 440 \
    gain -12 2>"$WORK/tone.err" |
    pacat --playback --device=aircheck --rate=48000 --channels=2 --format=s16le \
        --raw 2>>"$WORK/tone.err" &
PIDS+=($!)
sleep 1

# Window mode first: its start takes the longest.
make_data_folder "$WORK/window" AutoRecord_Checked=True
WINDOW_ENV=()
if [[ "$WINDOW_MODE" == Xvfb* ]]; then
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    PIDS+=($!)
    exec 3>&-
    for _ in $(seq 1 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.05
    done
    [ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    XDISPLAY=":$(head -n1 "$WORK/display")"
    WINDOW_ENV=(env -u QT_QPA_PLATFORM DISPLAY="$XDISPLAY")
else
    WINDOW_ENV=(env QT_QPA_PLATFORM=offscreen)
fi
WINDOW_START="$(now)"
"${WINDOW_ENV[@]}" "$AURAVOX" "/Data=$WORK/window" >"$WORK/window.out" 2>&1 &
WINDOW_PID=$!
PIDS+=("$WINDOW_PID")
if [[ "$WINDOW_MODE" == "Xvfb, window minimised" ]]; then
    DISPLAY="$XDISPLAY" "$MINIMISER" "$WINDOW_PID" >"$WORK/minimise.log" 2>&1 &
    MINIMISER_PID=$!
    PIDS+=("$MINIMISER_PID")
fi

make_data_folder "$WORK/headless"
HEADLESS_START="$(now)"
"$AURAVOX" --headless "/Data=$WORK/headless" 2>"$WORK/headless.err" &
HEADLESS_PID=$!
PIDS+=("$HEADLESS_PID")

PAREC_START="$(now)"
parec --device=aircheck_in --rate=48000 --channels=2 --format=s16le --file-format=wav \
    "$WORK/parec.wav" 2>"$WORK/parec.err" &
PAREC_PID=$!
PIDS+=("$PAREC_PID")

NAMES=(headless parec window)
declare -A PID=([headless]=$HEADLESS_PID [parec]=$PAREC_PID [window]=$WINDOW_PID)
declare -A STARTED=([headless]=$HEADLESS_START [parec]=$PAREC_START [window]=$WINDOW_START)
declare -A LOG=([headless]="$WORK/headless.err" [parec]="$WORK/parec.err" [window]="$WORK/window.out")

check_alive() {
    local name
    for name in "${NAMES[@]}"; do
        alive "${PID[$name]}" ||
            fail "$name (pid ${PID[$name]}) ended early; its output:"$'\n'"$(tail -n 20 "${LOG[$name]}")"
    done
}

# The first seconds hold the start (libraries, settings, first file); the steady figure leaves
# them out.
WARMUP=$((DURATION / 6 < 10 ? DURATION / 6 : 10))
sleep "$WARMUP"
check_alive
declare -A CPU_WARM WARM_AT
for name in "${NAMES[@]}"; do
    CPU_WARM[$name]="$(cpu_seconds "${PID[$name]}")"
    WARM_AT[$name]="$(now)"
done
echo "Recording for $DURATION s (window mode: $WINDOW_MODE) ..."
REMAINING=$((DURATION - WARMUP))
while [ "$REMAINING" -gt 0 ]; do
    STEP=$((REMAINING < 30 ? REMAINING : 30))
    sleep "$STEP"
    REMAINING=$((REMAINING - STEP))
    check_alive
done

declare -A CPU_END END_AT RSS MEMORY THREADS
for name in "${NAMES[@]}"; do
    CPU_END[$name]="$(cpu_seconds "${PID[$name]}")"
    END_AT[$name]="$(now)"
    RSS[$name]="$(peak_rss_mb "${PID[$name]}")"
    MEMORY[$name]="$(memory_split "${PID[$name]}")"
    THREADS[$name]="$(thread_report "${PID[$name]}" \
        "$(awk -v a="${STARTED[$name]}" -v b="${END_AT[$name]}" 'BEGIN { print b - a }')")"
done

for name in "${NAMES[@]}"; do
    kill -TERM "${PID[$name]}"
done
declare -A STATUS
for name in "${NAMES[@]}"; do
    STATUS[$name]=0
    wait "${PID[$name]}" || STATUS[$name]=$?
done
if [ -n "${MINIMISER_PID:-}" ]; then
    kill -TERM "$MINIMISER_PID" 2>/dev/null || true
    wait "$MINIMISER_PID" 2>/dev/null || true
    grep -q '^minimised window' "$WORK/minimise.log" ||
        fail "the window was never minimised: $(cat "$WORK/minimise.log")"
fi

# Each recorder must have written sound, not silence and not nothing.
mapfile -t HEADLESS_WAVS < <(find "$WORK/headless/TmpRec" "$WORK/headless/Log/Record" -name '*.wav' -size +1k 2>/dev/null | sort)
mapfile -t WINDOW_WAVS < <(find "$WORK/window/TmpRec" "$WORK/window/Log/Record" -name '*.wav' -size +1k 2>/dev/null | sort)
PAREC_WAVS=()
[ -s "$WORK/parec.wav" ] && PAREC_WAVS=("$WORK/parec.wav")
declare -A FILES SOUND RMS
for name in "${NAMES[@]}"; do
    case "$name" in
    headless) files=("${HEADLESS_WAVS[@]}") ;;
    parec) files=("${PAREC_WAVS[@]}") ;;
    window) files=("${WINDOW_WAVS[@]}") ;;
    esac
    [ "${#files[@]}" -gt 0 ] ||
        fail "$name wrote no WAV file; its output:"$'\n'"$(tail -n 20 "${LOG[$name]}")"
    FILES[$name]="${#files[@]}"
    SOUND[$name]="$(wav_seconds "${files[@]}")"
    RMS[$name]="$(wav_rms "${files[@]}")"
    awk -v r="${RMS[$name]}" 'BEGIN { exit !(r > 0.05) }' ||
        fail "$name recorded silence (RMS ${RMS[$name]}); files: ${files[*]}"
    awk -v s="${SOUND[$name]}" -v d="$DURATION" 'BEGIN { exit !(s > d * 0.8) }' ||
        fail "$name recorded only ${SOUND[$name]} s of sound in $DURATION s"
done

echo
echo "Window mode: $WINDOW_MODE"
printf '%-9s %8s %8s %10s %12s %10s %6s %8s %6s\n' recorder "run s" "CPU s" "CPU s/h" \
    "steady s/h" "peak MB" files "sound s" exit
declare -A PER_HOUR STEADY
for name in "${NAMES[@]}"; do
    PER_HOUR[$name]="$(awk -v c="${CPU_END[$name]}" -v a="${STARTED[$name]}" -v b="${END_AT[$name]}" \
        'BEGIN { printf "%.1f", c * 3600 / (b - a) }')"
    STEADY[$name]="$(awk -v c0="${CPU_WARM[$name]}" -v c1="${CPU_END[$name]}" -v a="${WARM_AT[$name]}" \
        -v b="${END_AT[$name]}" 'BEGIN { printf "%.1f", (c1 - c0) * 3600 / (b - a) }')"
    printf '%-9s %8.1f %8.2f %10.1f %12.1f %10.1f %6s %8.1f %6s\n' "$name" \
        "$(awk -v a="${STARTED[$name]}" -v b="${END_AT[$name]}" 'BEGIN { print b - a }')" \
        "${CPU_END[$name]}" "${PER_HOUR[$name]}" "${STEADY[$name]}" "${RSS[$name]}" \
        "${FILES[$name]}" "${SOUND[$name]}" "${STATUS[$name]}"
done
echo "(CPU s/h: CPU seconds per recorded hour, start included; steady: after the first $WARMUP s)"

echo
echo "Resident memory at the end, MB:"
printf '%-9s %8s %8s %6s\n' recorder anon file "libs"
for name in "${NAMES[@]}"; do
    # shellcheck disable=SC2086 # three numbers
    printf '%-9s %8s %8s %6s\n' "$name" ${MEMORY[$name]}
done
echo "(file: pages of mapped files, mostly shared libraries; libs: shared libraries mapped)"

echo
echo "Threads, CPU seconds at the end:"
for name in headless window; do
    echo "  $name:"
    echo "${THREADS[$name]}"
done

goal() {
    local text="$1" value="$2" limit="$3"
    local verdict
    verdict="$(awk -v v="$value" -v l="$limit" 'BEGIN { print (v <= l ? "PASS" : "MISS") }')"
    printf '%-4s  %s: %s (limit %s)\n' "$verdict" "$text" "$value" "$limit"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "inf" }'; }

echo
echo "Goals:"
goal "headless CPU / parec CPU" "$(ratio "${PER_HOUR[headless]}" "${PER_HOUR[parec]}")" 3
goal "headless peak RSS - parec peak RSS, MB" \
    "$(awk -v a="${RSS[headless]}" -v b="${RSS[parec]}" 'BEGIN { printf "%.1f", a - b }')" 25
goal "window CPU / headless CPU ($WINDOW_MODE)" \
    "$(ratio "${PER_HOUR[window]}" "${PER_HOUR[headless]}")" 2

for name in "${NAMES[@]}"; do
    [ "${STATUS[$name]}" = 0 ] || fail "$name ended with status ${STATUS[$name]} after SIGTERM"
done
