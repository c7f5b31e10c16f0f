#!/usr/bin/env bash
# Runs bench_mysql_process in its four modes, interleaved in a new random
# order every round, each run a whole process under /usr/bin/time, and
# reports per mode the median wall time, CPU time (user + sys, all threads)
# and peak resident memory, with ratios against the raw client.
#   bench/run_mysql_process.sh <build folder> [rounds]
# The server is named by MX_TEST_DB_* (source the db-server env file); the
# table is made by bench_mysql on its first run.
set -euo pipefail
build=${1:?build folder}
rounds=${2:-7}
program=$build/bench/bench_mysql_process
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((r = 0; r < rounds; r++)); do
  for mode in $(printf '%s\n' raw native cached query | shuf); do
    /usr/bin/time -f "$mode %e %U %S %M" -a -o "$out" "$program" "$mode" >/dev/null
  done
done
python3 - "$out" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    mode, wall, user, sys_, rss = line.split()
    runs.setdefault(mode, []).append((float(wall), float(user) + float(sys_), int(rss) / 1024))
med = {m: [statistics.median(v[i] for v in rs) for i in range(3)] for m, rs in runs.items()}
raw = med["raw"]
print(f"{'mode':8} {'wall s':>8} {'cpu s':>8} {'peak MB':>8}   {'wall':>6} {'cpu':>6} {'mem':>6}  ({len(runs['raw'])} runs each)")
for m in ("raw", "native", "cached", "query"):
    w, c, p = med[m]
    print(f"{m:8} {w:8.3f} {c:8.3f} {p:8.1f}   {w/raw[0]:6.2f} {c/raw[1]:6.2f} {p/raw[2]:6.2f}")
PY
