#!/usr/bin/env bash
# Shared set-up: installs the Debian packages that are missing, then configures and builds in
# build/. Sourced by run.sh and test.sh; BUILD_DIR and CMAKE_ARGS may be set by the caller.
set -euo pipefail

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"

PACKAGES=(
    cmake ninja-build g++ pkg-config     # build
    qt6-base-dev                         # windows, core, network, test
    qt6-httpserver-dev qt6-websockets-dev  # web access (the HTTP server needs the WebSockets CMake files)
    libpulse-dev                         # sound capture and output
    libsystemd-dev                       # sd_notify: ready, status and watchdog under systemd
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev  # decoding stored records
    libgtest-dev                         # unit tests
    pulseaudio pulseaudio-utils          # private sound server for the tests
    lame ffmpeg                          # external encoders
    sox                                  # test signals
    python3                              # analysis of bench/cut_bench.sh
    xvfb xauth imagemagick               # screenshots of the real window
    fonts-dejavu-core                    # a font with Cyrillic letters
    systemd                              # systemd-analyze checks the service units
    chromium                             # browser tests of the web pages
    openssl                              # test certificates for the web access over HTTPS
    prometheus                           # promtool checks the alert rules
)

install_missing_packages() {
    local missing=()
    local pkg
    for pkg in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -G Ninja ${CMAKE_ARGS:-}
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
