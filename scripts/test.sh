#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PulseAudio server with a null sink, runs
# the whole test suite, and stops the server on every exit path.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$(dirname "${BASH_SOURCE[0]}")/pulse.sh"

install_missing_packages
start_private_pulseaudio
trap stop_private_pulseaudio EXIT
configure_and_build

cd "$BUILD_DIR"
ctest --output-on-failure --timeout 180 -j "$(nproc)" "$@"
