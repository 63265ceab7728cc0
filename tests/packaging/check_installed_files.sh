#!/usr/bin/env bash
# Compares the files under a staging directory, with their modes, to the expected list.
set -euo pipefail
stage=$1 expected=$2 have_program=$3
if [[ $have_program != 1 ]]; then
    echo "skipped: the program is not part of this build (GPA_BUILD_UI=OFF)"
    exit 77
fi
# Anything but a regular file (a link, a fifo) would show up here too.
actual=$(cd "$stage" && find . -not -type d -printf '%m %P\n' | LC_ALL=C sort)
if ! diff -u --label expected --label installed "$expected" - <<<"$actual"; then
    echo "the installed files differ from $expected"
    exit 1
fi
