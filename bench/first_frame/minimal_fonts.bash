# Sourced by the start-up benchmarks: a minimal install's fonts, made without uninstalling anything.
#
# minimal_fonts STATE COMMAND... runs the command in a mount namespace of its own in which the system's font
# folder holds only Liberation and Droid's fallback font (fonts-liberation, fonts-droid-fallback: what a minimal
# Debian install with the program has), and fontconfig's system cache folder is one of its own under STATE, so
# that neither set-up rewrites the other's caches. Nothing outside the namespace changes; the mounts go with it.
minimal_fonts() {
    local state=$1
    shift
    mkdir -p "$state/fonts/truetype/liberation" "$state/fonts/truetype/droid" "$state/fontconfig" "$state/cache"
    local as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(--map-root-user)
    # The folders are bound in before the font folder is covered, while they can still be reached.
    unshare --mount --propagation private "${as_root[@]}" -- bash -c '
        set -e
        state=$1
        shift
        mount --bind /usr/share/fonts/truetype/liberation "$state/fonts/truetype/liberation"
        mount --bind /usr/share/fonts/truetype/droid "$state/fonts/truetype/droid"
        mount --rbind "$state/fonts" /usr/share/fonts
        mount --bind "$state/fontconfig" /var/cache/fontconfig
        export XDG_CACHE_HOME=$state/cache
        exec "$@"' minimal_fonts "$state" "$@"
}
