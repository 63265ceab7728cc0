# Sourced by the start-up benchmarks, which set bench_bin (build.bash).
#
# callgrind_start OUT COMMAND... runs the command once under callgrind, which counts the instructions it executes,
# until it first puts pixels on the screen (libstartup_trace.so ends it there), and writes the profile to OUT.
# Prints the count. Unlike a clock, the count hardly moves with the load of the machine.
callgrind_start() {
    local out=$1
    shift
    STARTUP_TRACE_END_AT_FIRST_PUT=1 LD_PRELOAD="$bench_bin/libstartup_trace.so" \
        valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2>&1 | sed -n 's/^==[0-9]*== Collected : //p'
}
