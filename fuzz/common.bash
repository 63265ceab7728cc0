# Shared by run-short and run-long: the targets, their input sizes, and the clang build in $build.
targets=(conversions operations)
# Texts up to 512 units reach past the largest and the smallest double; 128 bytes hold some 30 operations.
declare -A max_len=([conversions]=1024 [operations]=128)

build=${GPA_FUZZ_BUILD_DIR:-build/fuzz}
GPA_BUILD_DIR=$build tools/build fuzz

# A scratch copy of the target's seed corpus, so what a run finds stays out of the repository.
fresh_work_dir() {
    local work=$1 target=$2
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/findings"
    cp "fuzz/corpus/$target/"* "$work/corpus/"
}
