#!/usr/bin/env bash
# Fuzzes for a bounded time from the committed seed corpus. New inputs go to a
# scratch directory beside the binary, so the committed corpus stays as it is;
# an input that crashes is written there too and named in the output.
# Usage: run_fuzzer.sh FUZZ_BINARY SECONDS [SEED_DIRECTORY]   (default: corpus)
set -euo pipefail
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
seconds=$2
corpus="$(cd "$(dirname "$0")" && pwd)/${3:-corpus}"
scratch="$(dirname "$binary")/fuzz-work-$(basename "$binary")"
rm -rf "$scratch" && mkdir -p "$scratch/corpus"
cd "$scratch"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$scratch/" corpus "$corpus"
