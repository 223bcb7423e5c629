#!/usr/bin/env bash
# Installs what is missing, builds, and starts the recorder with the arguments given. Without a
# display it starts headless; without a reachable sound server it starts the user's PulseAudio.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Decided before the build, so the choice is seen at once. The same test as the program's own.
args=("$@")
headless=0
for arg in "${args[@]}"; do
    [ "$arg" = "--headless" ] && headless=1
done
if [ "$headless" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set); starting headless (--headless)."
    args=(--headless "${args[@]}")
fi

install_missing_packages

# As root PulseAudio does not start by itself for a client (no autospawn), and on a machine
# without sound hardware nothing else offers a server. "pulseaudio --start" runs as root with a
# warning only; without hardware it loads a null sink whose monitor source records silence.
# -1: stay up while no client is connected, e.g. between two records.
if ! pactl info >/dev/null 2>&1; then
    if [ -n "${PULSE_SERVER:-}" ]; then
        echo "run.sh: the sound server PULSE_SERVER=$PULSE_SERVER is not reachable; starting anyway." >&2
    else
        echo "run.sh: no sound server reachable; starting PulseAudio (pulseaudio --start)."
        pulseaudio --start --exit-idle-time=-1 2>&1 | grep -v 'not intended to be run as root' >&2 || true
        for _ in $(seq 1 100); do
            pactl info >/dev/null 2>&1 && break
            sleep 0.05
        done
        if ! pactl info >/dev/null 2>&1; then
            echo "run.sh: PulseAudio did not start; the recorder starts without sound." >&2
        fi
    fi
fi

configure_and_build
exec "$BUILD_DIR/auravox" "${args[@]}"
