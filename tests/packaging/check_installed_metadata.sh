#!/usr/bin/env bash
# Validates the installed metadata together with the desktop entry and icons it refers to.
set -euo pipefail
stage=$1
report=$(appstreamcli validate-tree --no-net --pedantic --strict "$stage") || { echo "$report"; exit 1; }
echo "$report"
if grep -q '^[EWIP]: ' <<<"$report"; then
    exit 1
fi
