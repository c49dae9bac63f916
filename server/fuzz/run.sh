#!/usr/bin/env bash
# Builds the query parser's libFuzzer target with clang and runs it for SECONDS (default 60),
# keeping its corpus in build/query_fuzz_corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
mkdir -p build/query_fuzz_corpus
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Iserver/src \
  server/fuzz/query_fuzz.cpp server/src/query.cpp -o build/query_fuzz
build/query_fuzz -max_total_time="$seconds" -max_len=1024 build/query_fuzz_corpus
