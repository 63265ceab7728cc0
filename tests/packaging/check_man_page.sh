#!/usr/bin/env bash
# Renders a manual page and fails on any complaint from man or groff.
set -uo pipefail
page=$1
complaints=$(man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null)
status=$?
if [[ $status -ne 0 || -n "$complaints" ]]; then
    printf 'man exited with %d:\n%s\n' "$status" "$complaints"
    exit 1
fi
