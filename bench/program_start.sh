#!/usr/bin/env bash
# Times the program's start-up as a user sees it: starts <program> in the
# demo installation's program folder, waits until its main window is
# visible on <display>, and prints the wall time and the process's CPU time
# (user + system, from /proc) at that moment; then ends it.
#   bench/program_start.sh <display> <program> [runs] [demo folder]
# The demo folder (default: .demo in the checkout) is the one scripts/demo
# made; its server must be running (scripts/demo starts it and leaves it
# running). The program is copied over the demo's own for each run, so two
# builds can be alternated in one session.
set -euo pipefail
display=${1:?display}
program=${2:?program}
runs=${3:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${4:-$root/.demo}/tervan/mixolvar
tck=$(getconf CLK_TCK)
for ((i = 0; i < runs; i++)); do
  cp "$program" "$dir/mixolvar.new" && mv -f "$dir/mixolvar.new" "$dir/mixolvar"
  t0=$(date +%s.%N)
  (cd "$dir" && DISPLAY=$display exec ./mixolvar /S >/dev/null 2>&1) &
  pid=$!
  for ((n = 0; n < 600; n++)); do
    if DISPLAY=$display xdotool search --onlyvisible --name '^Tervan05 - mixolvar - definice cen$' \
      >/dev/null 2>&1; then break; fi
    sleep 0.02
  done
  t1=$(date +%s.%N)
  read -r ut st < <(awk '{print $14, $15}' "/proc/$pid/stat")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  python3 -c "print(f'wall {($t1 - $t0):.3f} s  cpu {($ut + $st) / $tck:.2f} s')"
  sleep 0.5
done
