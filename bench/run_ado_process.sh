#!/usr/bin/env bash
# Runs the two cases of bench_ado (the ODBC driver with bound columns, and
# the ADO driver over the same ODBC driver) each as a whole process under
# /usr/bin/time, interleaved in a new random order every round, and reports
# per case the median wall time, CPU time (user + sys) and peak resident
# memory, with the ratios of the ADO driver over the direct reads.
#   bench/run_ado_process.sh <build folder> [rounds]
# The server is named by MX_TEST_DB_* (source the db-server env file), the
# ODBC driver by ODBCSYSINI (an odbcinst.ini with a [MariaDB] entry).
set -euo pipefail
build=${1:?build folder}
rounds=${2:-5}
program=$build/bench/bench_ado
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The table is made on the first run.
"$program" --benchmark_filter=BM_OdbcBoundColumns >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; r++)); do
  for case in $(printf '%s\n' BM_OdbcBoundColumns BM_AdoDriver | shuf); do
    /usr/bin/time -f "$case %e %U %S %M" -a -o "$out" "$program" --benchmark_filter="^$case/" >/dev/null
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    case, wall, user, sys_, rss = line.split()
    runs.setdefault(case, []).append((float(wall), float(user) + float(sys_), int(rss) / 1024))
med = {c: [statistics.median(v[i] for v in rs) for i in range(3)] for c, rs in runs.items()}
base = med["BM_OdbcBoundColumns"]
print(f"{'case':22} {'wall s':>8} {'cpu s':>8} {'peak MB':>8}   {'wall':>6} {'cpu':>6} {'mem':>6}")
for c in ("BM_OdbcBoundColumns", "BM_AdoDriver"):
    w, cpu, p = med[c]
    print(f"{c:22} {w:8.3f} {cpu:8.3f} {p:8.1f}   {w/base[0]:6.2f} {cpu/base[1]:6.2f} {p/base[2]:6.2f}"
          f"  ({len(runs[c])} runs)")
PY
