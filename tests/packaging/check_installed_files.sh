#!/usr/bin/env bash
# Compares the files under a staging directory, with their modes, to the expected list, and checks that
# each hicolor PNG icon has the size of the folder it is in.
set -euo pipefail
stage=$1 expected=$2
# Anything but a regular file (a link, a fifo) would show up here too.
actual=$(cd "$stage" && find . -not -type d -printf '%m %P\n' | LC_ALL=C sort)
if ! diff -u --label expected --label installed "$expected" - <<<"$actual"; then
    echo "the installed files differ from $expected"
    exit 1
fi

for icon in "$stage"/usr/share/icons/hicolor/*x*/apps/*.png; do
    size=${icon#"$stage"/usr/share/icons/hicolor/}
    size=${size%%/*}
    # A PNG's width and height are the big-endian 32-bit numbers at bytes 16 and 20.
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
    if [[ "${width}x${height}" != "$size" ]]; then
        echo "$icon is ${width}x${height}, not $size"
        exit 1
    fi
done
