#!/usr/bin/env bash
# Runs bench_postgresql_process in its modes, interleaved in a new random order
# every round, each run a whole process under /usr/bin/time, and reports per
# mode the median wall time, CPU time (user + sys, all threads) and peak
# resident memory, with ratios against the raw client's matching mode (the
# streamed result set against the client's single-row mode, the
# prepared one-row SELECTs against the client's prepared statement, with
# the CPU per call over raw), and the load of the machine before and after.
#   bench/run_postgresql_process.sh <build folder> [rounds] [modes...]
# The server is named by MX_TEST_PG_* (source the pg-server env file); the
# table is made by bench_postgresql on its first run.
set -euo pipefail
build=${1:?build folder}
rounds=${2:-7}
shift $(( $# >= 2 ? 2 : $# ))
modes=${*:-raw single native stream cached one-row-raw one-row}
program=$build/bench/bench_postgresql_process
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; r++)); do
  for mode in $(printf '%s\n' $modes | shuf); do
    /usr/bin/time -f "$mode %e %U %S %M" -a -o "$out" "$program" "$mode" >/dev/null
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    mode, wall, user, sys_, rss = line.split()
    runs.setdefault(mode, []).append((float(wall), float(user) + float(sys_), int(rss) / 1024))
med = {m: [statistics.median(v[i] for v in rs) for i in range(3)] for m, rs in runs.items()}
base = {"native": "raw", "cached": "raw", "query": "raw", "single": "raw", "stream": "single",
        "one-row": "one-row-raw"}
print(f"{'mode':13} {'wall s':>8} {'cpu s':>8} {'peak MB':>8}   {'wall':>6} {'cpu':>6} {'mem':>6}  against")
for m in ("raw", "native", "single", "stream", "cached", "query", "one-row-raw", "one-row"):
    if m not in med: continue
    w, c, p = med[m]
    b = med.get(base.get(m, m))
    if not b: b = med[m]
    extra = ""
    if m == "one-row":
        extra = f"  cpu over raw per call: {(c - b[1]) / 10000 * 1e6:.1f} us"
    print(f"{m:13} {w:8.3f} {c:8.3f} {p:8.1f}   {w/b[0]:6.2f} {c/b[1]:6.2f} {p/b[2]:6.2f}  {base.get(m, '-')}{extra}"
          f"  ({len(runs[m])} runs)")
PY
