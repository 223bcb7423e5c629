#!/usr/bin/env bash
# Checks the Prometheus files offline with promtool: the alert rules (syntax, templates,
# duplicates), their unit tests (series in, alerts out), and the example scrape config with the
# rules it loads. The example reads its password from /etc/prometheus/, which need not exist
# here: it is checked as a copy with that path pointing at a scratch file.
#
#   check_prometheus_rules.sh PROMETHEUS_FOLDER
set -euo pipefail

DIR="$1"
RULES=auravox-alerts.yml
RULE_TESTS=auravox-alerts.test.yml
EXAMPLE=prometheus-example.yml
PASSWORD_FILE=/etc/prometheus/auravox.password

if ! command -v promtool >/dev/null 2>&1; then
    echo "FAIL: promtool not found; install the Debian package 'prometheus' to check the alert rules." >&2
    exit 1
fi

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

for file in "$RULES" "$RULE_TESTS" "$EXAMPLE"; do
    if [ ! -f "$DIR/$file" ]; then
        fail "$DIR/$file is missing"
    fi
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Prints promtool's output only when it fails (it is long when it succeeds).
run() {
    local what="$1"
    shift
    local output
    if output="$("$@" 2>&1)"; then
        echo "ok: $what"
    else
        fail "$what:"
        printf '%s\n' "$output" | sed "s|$WORK/|packaging/prometheus/|g" >&2
    fi
}

run "promtool check rules $RULES" promtool check rules --lint-fatal "$DIR/$RULES"
# The test file names the rules relative to its own folder.
run "promtool test rules $RULE_TESTS" promtool test rules "$DIR/$RULE_TESTS"

if ! grep -Fq "password_file: $PASSWORD_FILE" "$DIR/$EXAMPLE"; then
    fail "$EXAMPLE: no password_file $PASSWORD_FILE"
fi
if ! grep -Eq "^  - $RULES\$" "$DIR/$EXAMPLE"; then
    fail "$EXAMPLE: does not load $RULES"
fi
cp "$DIR/$RULES" "$WORK/$RULES"
printf 'secret\n' >"$WORK/auravox.password"
sed "s|$PASSWORD_FILE|$WORK/auravox.password|g" "$DIR/$EXAMPLE" >"$WORK/$EXAMPLE"
run "promtool check config $EXAMPLE" promtool check config --lint-fatal "$WORK/$EXAMPLE"
exit "$failed"
