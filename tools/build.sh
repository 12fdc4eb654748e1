#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info): everything, or
# only the targets named (tools/run.sh names the program and what it runs).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# A compiler cache, when the machine has one, keeps rebuilds of several checkouts short.
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
# VELMAR_JOBS caps the parallel compiles when several checkouts build at once.
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"${VELMAR_JOBS:-$(nproc)}" "${targets[@]}"
