#!/usr/bin/env bash
# Installs the build tree under a fresh staging directory with the prefix the .deb uses.
set -euo pipefail
build=$1 stage=$2
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr
