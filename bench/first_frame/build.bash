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
    GPA_BUILD_DIR=$build "$root/tools/build" bench ostrevin-gpa-calculator gpa_floor gpa_picture first_frame \
        first_frame_probe startup_trace
    bench_programs "$build"
}
