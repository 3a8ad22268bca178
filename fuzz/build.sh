#!/bin/sh
# Builds the libFuzzer targets with clang (packages clang and libclang-rt-14-dev) into build-fuzz/ at
# the top of the tree and, given a number of seconds, runs every target that long, three at a time
# at low priority, each on a scratch corpus seeded from fuzz/corpus/<target>/:
#   fuzz/build.sh                      build only
#   fuzz/build.sh 1800                 build, then fuzz every target for 30 minutes
#   fuzz/build.sh 600 XMLFuzz ...      build, then fuzz the named targets
# Findings land in build-fuzz/findings/<target>/, logs in build-fuzz/logs/. fuzz/README.md says how
# to minimise a corpus back into the tree and keep a finding's input.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../build-fuzz"

if [ "$1" = "--run" ]; then
    name=$2
    mkdir -p "$out/scratch/$name" "$out/findings/$name" "$out/logs"
    nice -n 10 "$out/$name" -max_total_time="$3" -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$out/findings/$name/" -print_final_stats=1 \
        "$out/scratch/$name" "$here/corpus/$name" >"$out/logs/$name.log" 2>&1 || true
    echo "$name: $(grep -E '^#[0-9]+' "$out/logs/$name.log" | tail -1)"
    exit 0
fi

# The whole project in its libFuzzer configuration; only the fuzz targets and what they link are built.
cmake -S "$here/.." -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOVD_LIBFUZZER=ON
all=$(sed -n 's/^ovd_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' "$here/Targets.cmake")
# Every target that builds is built, and fuzzed, although another fails; the failure is said and
# gives the exit status at the end. The build runs tools of its own (the toolbar pictures),
# instrumented too: no leak check for them.
status=0
# shellcheck disable=SC2086
ASAN_OPTIONS=detect_leaks=0 cmake --build "$out" -j"${JOBS:-3}" --target $all -- -k 0 || status=$?
[ -n "$1" ] || exit $status
seconds=$1
shift
targets=${*:-$all}
built=""
for name in $targets; do
    if [ -x "$out/$name" ]; then
        built="$built $name"
    else
        echo "$name: not built" >&2
        status=1
    fi
done
targets=$built
# Three at a time: the machine is shared.
printf '%s\n' $targets | xargs -P "${PARALLEL:-3}" -I{} "$0" --run {} "$seconds"
exit $status
