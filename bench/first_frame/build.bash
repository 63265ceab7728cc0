# Sourced by the start-up benchmarks: builds the calculator, the floor, the picture window and the meter in Release.
#
# bench_programs BUILD_DIR sets, for a bench build in BUILD_DIR,
#   bench_bin     the folder of first_frame, libstartup_trace.so and the probe
#   floor_bin     the floor program
#   picture_bin   the picture window, the lightest program that shows the same first frame
#   calculator    the calculator program
# build_for_bench ROOT BUILD_DIR installs what is missing, builds them all there, then does the same.

bench_programs() {
    local build=$1
    bench_bin="$build/bench/first_frame"
    floor_bin="$build/bench/floor/gpa_floor"
    picture_bin="$build/bench/picture/gpa_picture"
    calculator="$build/ui/ostrevin-gpa-calculator"
}

build_for_bench() {
    local root=$1 build=$2
    "$root/tools/install-deps" build run bench
    local log="$build/build.log"
    if ! cmake -S "$root" --preset bench -B "$build" >"$log" 2>&1 ||
        ! cmake --build "$build" -j "$(nproc)" --target ostrevin-gpa-calculator gpa_floor gpa_picture first_frame \
            first_frame_probe startup_trace >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        return 1
    fi
    bench_programs "$build"
}
