#!/usr/bin/env bash
# Runs the fuzz targets side by side, SECONDS each, over the shipped assets as
# seeds and the regression inputs of fuzz/regressions/<target>/ (crashers found
# earlier, run first). An input that crashes a target is copied there, so the
# next run checks it again; the run then fails.
# usage: scripts/fuzz.sh BUILD_DIR SECONDS TARGET...
set -uo pipefail
build=$1 seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)

seeds() {
  case $1 in
    scene) echo "$root/assets/scenes $root/assets/resources $root/assets/resources/FX" ;;
    graph) echo "$root/assets/anim" ;;
    model) echo "$root/assets/models" ;;
    *) echo "$root/fuzz/seeds/$1" ;;
  esac
}

targets=("$@")
pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz/corpus/$t" crashes="$build/fuzz/crashes/$t"
  rm -rf "$crashes"
  mkdir -p "$work" "$crashes" "$root/fuzz/regressions/$t"
  # shellcheck disable=SC2046 # the seed folders are separate arguments
  "$build/shamble_fuzz_$t" "$work" "$root/fuzz/regressions/$t" $(seeds "$t") \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$crashes/" >"$build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$build/fuzz/$t.log" | grep -o '[0-9]*$')
    echo "fuzz $t: no crash in ${seconds} s (${runs:-?} inputs)"
  else
    failed=1
    echo "fuzz $t: FAILED; the log is $build/fuzz/$t.log"
    tail -n 40 "$build/fuzz/$t.log"
    for f in "$build/fuzz/crashes/$t"/*; do
      [ -f "$f" ] || continue
      cp "$f" "$root/fuzz/regressions/$t/"
      echo "  kept $(basename "$f") in fuzz/regressions/$t/ (commit it with the fix)"
    done
  fi
done
exit $failed
