#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and libFuzzer (ASan + UBSan) into
# build-fuzz/ (or $ZARVO_FUZZ_BUILD_DIR) and runs each for
# $ZARVO_FUZZ_SECONDS seconds (default 15), starting from its seed corpus.
# Arguments name targets to run (default: every fuzz/*.cpp). Exits non-zero
# when a target finds a crash, a sanitizer report, a leak or a hang; the input
# is kept in <build>/findings/. Once fixed, copy it into fuzz/corpus/<target>/
# so the replay test of the ordinary suite keeps it fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

# clang and its libFuzzer and sanitizer runtimes, for this build only.
probe() {
  local dir
  dir="$(mktemp -d)"
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$dir/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/p.cpp" -o "$dir/p" >/dev/null 2>&1
  local rc=$?
  rm -rf "$dir"
  return $rc
}
if ! command -v clang++ >/dev/null || ! probe; then
  echo "Installing: clang libclang-rt-dev"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang libclang-rt-dev
  probe || { echo "clang cannot build libFuzzer programs" >&2; exit 1; }
fi

build="${ZARVO_FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${ZARVO_FUZZ_SECONDS:-15}"
# ZARVO_FUZZ_RUNS=N runs each target for N inputs from a fixed seed instead:
# the same inputs on every machine, so a CI result can be repeated here.
runs="${ZARVO_FUZZ_RUNS:-}"
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZARVO_FUZZ=ON -DZARVO_BUILD_TESTS=OFF -DZARVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target zarvo_fuzz -j"$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
mkdir -p "$build/findings"
failed=()
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  # Each target states the longest input it takes.
  max_len="$(sed -n 's/.*kMaxInput = \([0-9][0-9]*\);.*/\1/p' "fuzz/$name.cpp" | head -n1)"
  if [ -n "$runs" ]; then
    rm -rf "$corpus" && mkdir -p "$corpus"
    options=(-runs="$runs" -seed=1)
  else
    options=(-max_total_time="$seconds")
  fi
  options+=(-max_len="${max_len:-4096}" -timeout=10 -rss_limit_mb=2048
            -artifact_prefix="$build/findings/$name-" -print_final_stats=1)
  [ -f "fuzz/dict/$name.dict" ] && options+=(-dict="fuzz/dict/$name.dict")
  log="$build/findings/$name.log"
  # New inputs go to the build's corpus; the seeds in fuzz/corpus stay as they are.
  if "$build/fuzz/fuzz_$name" "${options[@]}" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1; then
    echo "$name: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") runs, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "$name: FINDING (log: $log)"
    grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|check failed' "$log" || tail -n 20 "$log"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "Fuzz findings in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
