#!/usr/bin/env bash
# A private PulseAudio server for the tests: a null sink "aircheck" (Test_Output) whose monitor
# is remapped as the source "aircheck_in" (Test_Input). Both are the server's defaults.

start_private_pulseaudio() {
    PULSE_DIR="$(mktemp -d /tmp/auravox-pulse.XXXXXX)"
    mkdir -m 700 "$PULSE_DIR/run"
    export XDG_RUNTIME_DIR="$PULSE_DIR/run"
    export PULSE_SERVER="unix:$PULSE_DIR/native"
    # norewinds keeps the silence before a sound in the monitor, so captures are not short.
    cat > "$PULSE_DIR/server.pa" <<PA
load-module module-null-sink sink_name=aircheck rate=48000 channels=2 norewinds=1 sink_properties=device.description=Test_Output
load-module module-remap-source source_name=aircheck_in master=aircheck.monitor source_properties=device.description=Test_Input
load-module module-native-protocol-unix auth-anonymous=1 socket=$PULSE_DIR/native
set-default-sink aircheck
set-default-source aircheck_in
PA
    pulseaudio -D -n -F "$PULSE_DIR/server.pa" --exit-idle-time=-1 --log-target=file:"$PULSE_DIR/pulse.log"
    local i
    for i in $(seq 1 100); do
        if pactl info >/dev/null 2>&1; then
            echo "PulseAudio test server ready at $PULSE_SERVER"
            return 0
        fi
        sleep 0.05
    done
    echo "test.sh: the PulseAudio test server did not start; its log:" >&2
    cat "$PULSE_DIR/pulse.log" >&2 || true
    return 1
}

stop_private_pulseaudio() {
    if [ -n "${PULSE_DIR:-}" ]; then
        pactl exit >/dev/null 2>&1 || true
        local i
        for i in $(seq 1 40); do
            pgrep -f "$PULSE_DIR/server.pa" >/dev/null 2>&1 || break
            sleep 0.05
        done
        pkill -f "$PULSE_DIR/server.pa" >/dev/null 2>&1 || true
        rm -rf "$PULSE_DIR"
        PULSE_DIR=""
    fi
}
