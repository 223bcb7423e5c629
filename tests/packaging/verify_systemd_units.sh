#!/usr/bin/env bash
# Checks the service units offline with `systemd-analyze verify` (no running systemd needed):
# sections, keys, specifiers, and that the commands they start exist. The recorder is not
# installed here, so a stub stands in for it on the same command line. When INSTALLED_PROGRAM
# is given, the units must start the program exactly there (where `cmake --install` puts it).
#
#   verify_systemd_units.sh UNIT_FOLDER [INSTALLED_PROGRAM]
set -euo pipefail

UNIT_DIR="$1"
INSTALLED_PROGRAM="${2:-}"
UNIT_PROGRAM=/usr/local/bin/auravox

if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "FAIL: systemd-analyze not found; install the Debian package 'systemd' to check the units." >&2
    exit 1
fi

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

if [ -n "$INSTALLED_PROGRAM" ] && [ "$INSTALLED_PROGRAM" != "$UNIT_PROGRAM" ]; then
    fail "the units start $UNIT_PROGRAM, but this build installs the program as $INSTALLED_PROGRAM"
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
printf '#!/bin/sh\nexit 0\n' >"$WORK/auravox"
chmod +x "$WORK/auravox"

# The unit file, and the unit name verified (a template is verified through an instance).
for pair in auravox.service:auravox.service auravox@.service:auravox@station1.service; do
    file="${pair%%:*}"
    name="${pair#*:}"
    if [ ! -f "$UNIT_DIR/$file" ]; then
        fail "$UNIT_DIR/$file is missing"
        continue
    fi
    if ! grep -Eq "^ExecStart=$UNIT_PROGRAM( |\$)" "$UNIT_DIR/$file"; then
        fail "$file: ExecStart does not start $UNIT_PROGRAM"
    fi
    sed "s|$UNIT_PROGRAM|$WORK/auravox|g" "$UNIT_DIR/$file" >"$WORK/$file"
    # Unknown keys and bad specifiers are only warnings with exit code 0: any output fails too.
    if ! output="$(systemd-analyze verify --man=no "$WORK/$name" 2>&1)" || [ -n "$output" ]; then
        fail "systemd-analyze verify $file:"
        printf '%s\n' "$output" | sed "s|$WORK/|packaging/systemd/|g" >&2
    else
        echo "ok: $file ($name)"
    fi
done
exit "$failed"
