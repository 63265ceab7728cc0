#!/usr/bin/env bash
# Builds the Debian package twice, as dpkg-buildpackage does from a clean clone, and checks it: offline, with no
# home and no display, from copies of the source tree at two paths, in two time zones, locales and umasks. The
# two builds must give the same .debs bit for bit; the package must hold exactly the installed files, owned by
# root, depend on what the program loads, pass lintian on the source and binary packages, and its program pass
# hardening-check.
#
#   check_deb.sh SOURCE WORK INSTALLED_FILES VERSION
#
# SOURCE is the source tree, WORK an empty folder to build in, INSTALLED_FILES the list of what `cmake --install`
# puts down (with modes), VERSION the project's version. The tests were run before, so the builds skip them.
set -euo pipefail
source=$1 work=$2 installed=$3 version=$4
package=ostrevin-gpa-calculator
arch=$(dpkg --print-architecture)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"

# What a clone holds: the files git tracks, and new ones it does not ignore (so no build folders).
copy_source() {
    local to=$1
    mkdir -p "$to"
    if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
            tar --null --files-from=- -cf -) | tar -xf - -C "$to"
    else
        tar -C "$source" --exclude-vcs --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$to"
    fi
}

# dpkg-buildpackage in TREE with no network, no home and no display: TREE LOG TZ LOCALE UMASK ARGUMENTS...
offline=(unshare --net)
[[ $(id -u) -eq 0 ]] || offline=(unshare --map-root-user --net)
jobs=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
build() {
    local tree=$1 log=$2 tz=$3 locale=$4 mask=$5
    shift 5
    (
        cd "$tree"
        umask "$mask"
        # Only ./test's mark is kept from the caller's environment, so that it still finds what outlives a build.
        "${offline[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent TZ="$tz" LC_ALL="$locale" \
            ${GPA_TEST_RUN:+GPA_TEST_RUN="$GPA_TEST_RUN"} DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
            dpkg-buildpackage -us -uc "$@"
    ) >"$log" 2>&1
}

# The first build makes the source package too (-F); the second only the binary ones, as the README's command.
first=$work/first/$package
second=$work/second-build/from/a/longer/path/$package-$version
copy_source "$first"
copy_source "$second"
build "$first" "$work/first.log" UTC C.UTF-8 022 -F &
first_build=$!
build "$second" "$work/second.log" XYZ-14 C 002 -b &
second_build=$!
# Both are waited for, so that neither outlives the check when the other fails.
built=1
for name in first second; do
    pid_var=${name}_build
    if ! wait "${!pid_var}"; then
        tail -n 60 "$work/$name.log"
        echo "FAIL: the $name build failed; its log is $work/$name.log"
        built=
    fi
done
[[ -n $built ]] || exit 1

stem=${package}_${version}
debs=("${stem}_$arch.deb" "$package-dbgsym_${version}_$arch.deb")
for deb in "${debs[@]}"; do
    for dir in "$work/first" "$(dirname "$second")"; do
        [[ -f $dir/$deb ]] || { fail "no $dir/$deb:"; ls "$dir"; exit 1; }
    done
    if cmp "$work/first/$deb" "$(dirname "$second")/$deb"; then
        echo "reproducible: $deb ($(sha256sum <"$work/first/$deb" | cut -c1-16)...) from both builds"
    else
        fail "$deb differs between the builds (diffoscope shows how)"
    fi
done
# dpkg-deb gives the files made by the build no later time than the changelog's date (SOURCE_DATE_EPOCH), but
# leaves earlier times alone.
if ((failures)) && (($(dpkg-parsechangelog -l "$first/debian/changelog" -STimestamp) > $(date +%s))); then
    echo "debian/changelog is dated in the future, so the files the builds made keep the times they were made at"
fi
deb=$work/first/${debs[0]}
dbgsym=$work/first/${debs[1]}

# The source package is native and holds the source tree, not a build of it.
[[ $(grep '^Format:' "$work/first/$stem.dsc") == "Format: 3.0 (native)" ]] || fail "the .dsc is not 3.0 (native)"
if tar -tf "$work/first/$stem.tar.xz" | grep -E '(^|/)(\.git|build|obj-[^/]*)(/|$)'; then
    fail "the source package holds the entries above"
fi

version_got=$(dpkg-deb --field "$deb" Version)
[[ $version_got == "$version" ]] || fail "the package's version is $version_got (debian/changelog), the project's $version"

# dh_shlibdeps finds the libraries the program links (libc6, Qt); it cannot see the run-time plugin or font.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for dependency in libc6 libqt6widgets6 qt6-qpa-plugins fonts-liberation; do
    grep -Eq "(^|, )$dependency( |,|$)" <<<"$depends" || fail "Depends lacks $dependency"
done

# The package holds what `cmake --install` puts down and the package's copyright and changelog, owned by root.
listing=$(dpkg-deb --contents "$deb")
if grep -v ' root/root ' <<<"$listing"; then
    fail "the entries above are not owned by root/root"
fi
files=$(awk '$1 !~ /^d/ {
        mode = 0
        for (i = 2; i <= 10; ++i) mode = mode * 2 + (substr($1, i, 1) != "-")
        sub(/^\.\//, "", $6)
        printf "%o %s\n", mode, $6
    }' <<<"$listing" | LC_ALL=C sort)
expected=$( (cat "$installed"; printf '644 usr/share/doc/%s/%s\n' "$package" copyright "$package" changelog.gz) |
    LC_ALL=C sort)
diff -u --label expected --label package <(echo "$expected") <(echo "$files") || fail "the package's files differ"

# A search path in an installed program would make it load libraries from beside itself before the system's.
extracted=$work/extracted
dpkg-deb --extract "$deb" "$extracted"
dpkg-deb --extract "$dbgsym" "$extracted"
program=$extracted/usr/bin/$package
if readelf --dynamic "$program" | grep -E 'R(UN)?PATH'; then
    fail "the installed program carries a library search path"
fi

lintian_status=0
lintian_report=$(lintian --pedantic -E -I --fail-on error,warning,info,pedantic,experimental \
    "$work/first/${stem}_$arch.changes" 2>&1) || lintian_status=$?
# It warns that it runs as root, as under ./test; that is not about the package.
lintian_report=$(grep -v '^running with root privileges' <<<"$lintian_report" || true)
((lintian_status == 0)) || fail "lintian exited with $lintian_status"
echo "lintian --pedantic -E -I on the .changes, .dsc and .debs:"
echo "${lintian_report:-  (nothing to say)}"
grep -q '^[EWIPXO]: ' <<<"$lintian_report" && fail "lintian has something to say"

# hardening-check on the installed program. Two items can only be found in the code the program happens to
# hold: stack clash probes exist only in functions with frames larger than a page, and the control-flow mark
# is kept only when every object linked in carries it, which the C library's start files (libc6-dev) of this
# Debian do not. For those, the compiler's options recorded in the debug symbols show every unit of ours built
# with them.
report=$(hardening-check "$program" 2>&1) || true
echo "$report"
item() { sed -n "s/^ *$1: //p" <<<"$report"; }
for name in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding"; do
    [[ $(item "$name") == yes* ]] || fail "hardening-check: $name: $(item "$name")"
done
mapfile -t producers < <(find "$extracted/usr/lib/debug" -name '*.debug' -exec readelf --debug-dump=info {} + \
    2>/dev/null | sed -n 's/.*DW_AT_producer.*: \(GNU C++.*\)/\1/p' | sort -u)
((${#producers[@]})) || fail "no compile units of ours in the debug symbols"
built_with() {
    local option=$1 producer
    for producer in "${producers[@]}"; do
        [[ " $producer " == *" $option"[=\ ]* ]] || { echo "a unit built without $option: $producer"; return 1; }
    done
}
built_with -fstack-protector-strong || fail "stack protector"
stack_clash=$(item "Stack clash protection")
if [[ $stack_clash != yes* ]]; then
    [[ $stack_clash == "unknown, no -fstack-clash-protection instructions found" ]] &&
        built_with -fstack-clash-protection || fail "hardening-check: Stack clash protection: $stack_clash"
fi
control_flow=$(item "Control flow integrity")
if [[ $arch == amd64 || $arch == i386 ]] && [[ $control_flow != yes* ]]; then
    start=$(realpath "$(gcc -print-file-name=Scrt1.o)")
    if readelf --notes "$start" | grep -q 'x86 feature: IBT, SHSTK'; then
        fail "hardening-check: Control flow integrity: $control_flow, though $start carries the mark"
    else
        echo "control flow: $start carries no IBT/SHSTK mark, so the program cannot; our units have the option:"
        built_with -fcf-protection || fail "hardening-check: Control flow integrity: $control_flow"
    fi
fi
printf 'compile units: %s\n' "${producers[@]}"

((failures == 0)) || { echo "$failures failures; the builds' logs are $work/first.log and $work/second.log"; exit 1; }
echo "PASS: $stem built twice the same, offline; lintian clean; hardening-check as above"
