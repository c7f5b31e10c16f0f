#!/usr/bin/env bash
# Runs the modes of one whole-process benchmark program interleaved, in a new
# random order every round, each run a process of its own under
# /usr/bin/time, and reports per mode the median wall time, CPU time (user +
# sys, all threads) and peak resident memory, with the ratios against the
# mode named after its colon (the raw client's matching mode; each ratio the
# median of the rounds' own ratios), and the load of the machine before and
# after. A mode named in several specs runs once a round. With MX_BENCH_INSTRUCTIONS=<rows> set, it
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
for spec in "${specs[@]}"; do
  mode=${spec%%:*}
  [[ " ${modes[*]} " == *" $mode "* ]] || modes+=("$mode")
done
out=$(mktemp)
counts=$(mktemp)
trap 'rm -f "$out" "$counts"' EXIT
# A first run makes the benchmark's table when it is missing.
"$program" "${modes[0]}" >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; r++)); do
  for mode in $(printf '%s\n' "${modes[@]}" | shuf); do
    /usr/bin/time -f "$r $mode %e %U %S %M" -a -o "$out" "$program" "$mode" >/dev/null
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
runs, rounds, counts = {}, {}, {}
for line in open(sys.argv[1]):
    r, mode, wall, user, sys_, rss = line.split()
    run = (float(wall), float(user) + float(sys_), int(rss) / 1024)
    runs.setdefault(mode, []).append(run)
    rounds.setdefault(r, {})[mode] = run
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
    # The ratios are medians of the rounds' own ratios: a round runs every
    # mode within seconds, so a slow spell of the machine weighs on both.
    pairs = [(rs[mode], rs[base or mode]) for rs in rounds.values()]
    ratio = [statistics.median(m[i] / b[i] for m, b in pairs if b[i] > 0) for i in range(3)]
    line = f"{mode:14} {w:8.3f} {c:8.3f} {p:8.1f}   {ratio[0]:6.2f} {ratio[1]:6.2f} {ratio[2]:6.2f}"
    if counts:
        n = counts.get(mode, 0)
        nb = counts.get(base or mode, 0)
        line += f" {n/1e6:9.1f} {(n/nb if nb else 0):6.2f}"
    print(line + f"  {base or '-'}  ({len(runs[mode])} runs)")
PY
