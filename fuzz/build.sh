#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer (clang's runtime, libclang-rt-14-dev) into
# build-fuzz/ at the top of the tree. Run with a scratch corpus first, seeded from fuzz/corpus:
#   mkdir -p /tmp/corpus && build-fuzz/XMLFuzz -max_total_time=300 -max_len=4096 /tmp/corpus fuzz/corpus
set -e
here=$(cd "$(dirname "$0")" && pwd)
cmake -S "$here" -B "$here/../build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/../build-fuzz" -j4
