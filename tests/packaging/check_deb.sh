#!/usr/bin/env bash
# Builds the .deb with CPack, checks its name, dependencies, owners and files, and runs lintian on it.
set -euo pipefail
build=$1 out=$2 expected=$3 stem=$4

rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb=$out/${stem}_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
    echo "cpack made no $deb:"
    ls "$out"
    exit 1
fi
echo "built $deb"

# dpkg-shlibdeps finds the libraries the program links (libc6, Qt); it cannot see the run-time plugin or font.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libqt6widgets6 qt6-qpa-plugins fonts-liberation; do
    if ! grep -Eq "(^|, )$package( |,|$)" <<<"$depends"; then
        echo "Depends lacks $package"
        exit 1
    fi
done

# The package holds exactly what `cmake --install` puts down, with the same modes, all owned by root.
listing=$(dpkg-deb --contents "$deb")
if grep -v ' root/root ' <<<"$listing"; then
    echo "entries above are not owned by root/root"
    exit 1
fi
files=$(awk '$1 !~ /^d/ {
        mode = 0
        for (i = 2; i <= 10; ++i) mode = mode * 2 + (substr($1, i, 1) != "-")
        sub(/^\.\//, "", $6)
        printf "%o %s\n", mode, $6
    }' <<<"$listing" | LC_ALL=C sort)
if ! diff -u --label expected --label package "$expected" - <<<"$files"; then
    echo "the package's files differ from $expected"
    exit 1
fi

# A search path in an installed program would make it load libraries from beside itself before the system's.
extracted=$out/extracted
dpkg-deb --extract "$deb" "$extracted"
if readelf --dynamic "$extracted/usr/bin/ostrevin-gpa-calculator" | grep -E 'R(UN)?PATH'; then
    echo "the installed program carries a library search path"
    exit 1
fi

lintian --fail-on error,warning --display-info --pedantic "$deb"
