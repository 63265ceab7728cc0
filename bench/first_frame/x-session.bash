# Sourced by the start-up benchmarks: a private X server and session bus, so every run sees the same desktop.
#
# start_x_session DIR starts Xvfb on a free display (it tells us the display once it is ready, through
# -displayfd) and a session bus (a desktop has one; without it, Qt's first D-Bus call would start dbus-launch,
# a process of its own, in every run), and exports what a Qt program there needs. stop_x_session ends both:
# call it from the script's EXIT trap.

x_session_pids=()

stop_x_session() {
    local pid
    for pid in "${x_session_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${x_session_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    x_session_pids=()
}

start_x_session() {
    local dir=$1 display address
    mkfifo "$dir/display" "$dir/bus"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -dpi 96 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
    x_session_pids+=($!)
    read -r display <"$dir/display" || true
    if [[ -z "$display" ]]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$display"

    mkdir -m 700 "$dir/runtime"
    export XDG_RUNTIME_DIR="$dir/runtime"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/runtime/bus" --print-address=3 \
        3>"$dir/bus" 2>"$dir/dbus.log" &
    x_session_pids+=($!)
    read -r address <"$dir/bus" || true
    if [[ -z "$address" ]]; then
        echo "dbus-daemon did not start" >&2
        return 1
    fi
    export DBUS_SESSION_BUS_ADDRESS="$address"

    # The bare X server's defaults, whatever desktop the script was started from.
    export QT_QPA_PLATFORM=xcb
    unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
    unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
    unset QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_IM_MODULE QT_ACCESSIBILITY
    unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON LD_PRELOAD
}

# callgrind_start OUT COMMAND... runs the command once under callgrind, which counts the instructions it executes,
# until it first puts pixels on the screen (libstartup_trace.so ends it there), and writes the profile to OUT.
# Prints the count. Unlike a clock, the count hardly moves with the load of the machine.
callgrind_start() {
    local out=$1
    shift
    STARTUP_TRACE_END_AT_FIRST_PUT=1 LD_PRELOAD="$bench_bin/libstartup_trace.so" \
        valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2>&1 | sed -n 's/^==[0-9]*== Collected : //p'
}
