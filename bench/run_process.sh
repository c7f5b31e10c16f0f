#!/usr/bin/env bash
# Runs the modes of one whole-process benchmark program interleaved, in a new
# random order every round, each run a process of its own under
# /usr/bin/time, and reports per mode the median wall time, CPU time (user +
# sys, all threads) and peak resident memory, with the ratios against the
# mode named after its colon (the raw client's matching mode), and the load
# of the machine before and after. With MX_BENCH_INSTRUCTIONS=<rows> set, it
# also counts each mode's instructions under callgrind reading only that many
# rows (the program's second argument), once per mode: the count does not
# change with the machine's load, so it stands beside every time ratio.
#   bench/run_process.sh <program> <rounds> <mode>[:<base mode>] ...
# e.g. bench/run_process.sh build/bench/bench_sqlite_process 7 raw native:raw cached:raw
set -euo pipefail
program=${1:?program}
rounds=${2:?rounds}
shift 2
specs=("$@")
modes=()
for spec in "${specs[@]}"; do modes+=("${spec%%:*}"); done
out=$(mktemp)
counts=$(mktemp)
trap 'rm -f "$out" "$counts"' EXIT
# A first run makes the benchmark's table when it is missing.
"$program" "${modes[0]}" >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; r++)); do
  for mode in $(printf '%s\n' "${modes[@]}" | shuf); do
    /usr/bin/time -f "$mode %e %U %S %M" -a -o "$out" "$program" "$mode" >/dev/null
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ -n ${MX_BENCH_INSTRUCTIONS:-} ]]; then
  for mode in "${modes[@]}"; do
    log=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$mode" \
      "$MX_BENCH_INSTRUCTIONS" >/dev/null 2>"$log"
    echo "$mode $(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | tail -1)" >>"$counts"
    rm -f "$log"
  done
fi
python3 - "$out" "$counts" "${specs[@]}" <<'PY'
import statistics, sys
runs, counts = {}, {}
for line in open(sys.argv[1]):
    mode, wall, user, sys_, rss = line.split()
    runs.setdefault(mode, []).append((float(wall), float(user) + float(sys_), int(rss) / 1024))
for line in open(sys.argv[2]):
    parts = line.split()
    if len(parts) == 2: counts[parts[0]] = int(parts[1])
specs = [s.split(":") + [None] if ":" not in s else s.split(":") for s in sys.argv[3:]]
med = {m: [statistics.median(v[i] for v in rs) for i in range(3)] for m, rs in runs.items()}
head = f"{'mode':14} {'wall s':>8} {'cpu s':>8} {'peak MB':>8}   {'wall':>6} {'cpu':>6} {'mem':>6}"
if counts: head += f" {'Minstr':>9} {'instr':>6}"
print(head + "  against")
for mode, base in ((s[0], s[1]) for s in specs):
    w, c, p = med[mode]
    b = med[base] if base else med[mode]
    line = f"{mode:14} {w:8.3f} {c:8.3f} {p:8.1f}   {w/b[0]:6.2f} {c/b[1]:6.2f} {p/b[2]:6.2f}"
    if counts:
        n = counts.get(mode, 0)
        nb = counts.get(base or mode, 0)
        line += f" {n/1e6:9.1f} {(n/nb if nb else 0):6.2f}"
    print(line + f"  {base or '-'}  ({len(runs[mode])} runs)")
PY
