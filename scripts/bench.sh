#!/usr/bin/env bash
# Runs every benchmark; figures go to the console and to build-bench/results/*.json.
set -euo pipefail
BUILD=${1:-build-bench}
mkdir -p "$BUILD/results"
for b in "$BUILD"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_out="$BUILD/results/$(basename "$b").json" --benchmark_out_format=json
done
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
