#!/usr/bin/env bash
# Seeded headless reports for a refactoring that must not change play:
#   scripts/seeded-reports.sh save DIR [BIN]    keep the reports of levels 1, 5, 10, seeds 1-3
#   scripts/seeded-reports.sh check DIR [BIN]   play them again and compare, timings aside
set -euo pipefail
mode=$1; dir=$2; bin=${3:-build/shamble}
levels="1 5 10"; seeds="1 2 3"; seconds=300
mkdir -p "$dir"
fail=0
for level in $levels; do
  for seed in $seeds; do
    data=$(mktemp -d)
    "$bin" store set level "$level" --data-dir "$data" >/dev/null
    out="$dir/level$level-seed$seed.json"
    [ "$mode" = check ] && out="$dir/level$level-seed$seed.now.json"
    "$bin" --headless --scene game --seconds $seconds --autoplay --seed "$seed" \
      --data-dir "$data" --report json >"$out" 2>/dev/null
    rm -rf "$data"
    if [ "$mode" = check ]; then
      python3 - "$dir/level$level-seed$seed.json" "$out" <<'PY' || fail=1
import json, sys
def plain(path):
    report = json.load(open(path))
    for timing in ("frameMs", "threads", "runTime"):
        report.pop(timing, None)
    return report
before, now = plain(sys.argv[1]), plain(sys.argv[2])
if before == now:
    print("same  ", sys.argv[2])
else:
    print("DIFFER", sys.argv[2], [k for k in set(before) | set(now) if before.get(k) != now.get(k)])
    sys.exit(1)
PY
    fi
  done
done
exit $fail
