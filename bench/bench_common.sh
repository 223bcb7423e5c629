# shellcheck shell=bash
# Pieces the recorder benchmarks share: a work folder, the private PulseAudio server, the
# processes started (ended on every exit path), and process figures read from /proc.
# Sourced after ROOT_DIR and KEEP are set; bench_begin makes WORK and arms the cleanup.

# shellcheck source-path=SCRIPTDIR source=../scripts/pulse.sh
source "$ROOT_DIR/scripts/pulse.sh"

PIDS=()

# bench_begin NAME: a fresh work folder /tmp/auravox-NAME.XXXXXX in WORK; on exit every process
# in PIDS ends, the server stops and the folder goes (kept when KEEP is 1).
bench_begin() {
    WORK="$(mktemp -d "/tmp/auravox-$1.XXXXXX")"
    trap bench_cleanup EXIT
}

bench_cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    stop_private_pulseaudio
    if [ "$KEEP" = 1 ]; then
        echo "Work folder kept: $WORK"
    else
        rm -rf "$WORK"
    fi
}

# A process that runs and is no zombie.
alive() { kill -0 "$1" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$1/stat")" != Z ]; }

# user+sys CPU seconds of a live process.
cpu_seconds() {
    local ticks
    ticks="$(sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }')"
    awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}

now() { date +%s.%N; }
