#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ beside the sources, then, for
# example:  build-fuzz/xml_fuzz -max_total_time=300 -max_len=4096 CORPUS_COPY fuzz/corpus
set -e
here=$(cd "$(dirname "$0")" && pwd)
cmake -S "$here" -B "$here/../build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/../build-fuzz" -j4
