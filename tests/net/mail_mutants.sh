#!/usr/bin/env bash
# Puts small faults into the mail composer and the SMTP client one at a
# time, builds tests_net, runs the mail round-trip generator
# (MailRoundTrip.Generator) on it, restores the source, and prints which
# faults the generator found (killed) and which it did not (survived). It
# first runs the generator on the source as it is: a failure there is a
# fault of the source, not a kill.
#
#   tests/net/mail_mutants.sh [name...]    all mutants, or only those named
#
# Needs a configured build-asan (see the README). MX_GEN_SECONDS (default
# 20) is each run's time, MX_GEN_SEED (default 101) its seed, MX_JOBS
# (default 3) the build's jobs. Not part of the test command.
set -u
cd "$(dirname "$0")/../.."
build=${MX_BUILD:-build-asan}
jobs=${MX_JOBS:-3}
export MX_GEN_SECONDS=${MX_GEN_SECONDS:-20}
export MX_GEN_SEED=${MX_GEN_SEED:-101}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs=$(mktemp -d /tmp/mail-mutants.XXXXXX)

# name | file | text replaced | replacement (each text occurs exactly once).
mutants() {
  cat <<'LIST'
fold inside an encoded word|net/mime_headers.cpp|    words.push_back(prefix + EncodeBase64Text(rest.substr(0, take)) + "?=");|    const std::string coded = EncodeBase64Text(rest.substr(0, take));\n    words.push_back(prefix + coded.substr(0, coded.size() / 2));\n    words.push_back(coded.substr(coded.size() / 2) + "?=");
charset dropped|net/mail_message.cpp|    h.push_back("Content-Type: text/plain; charset=" + charSet_);|    h.push_back("Content-Type: text/plain");
gate skipped|net/mail_message.cpp|    if (!bad.empty()) throw EMimeError("Header field " + std::string(field) + " contains " + bad + ".");|    (void)bad;
dot not stuffed by the client|net/smtp_client.cpp|    if (!piece.empty() && piece.front() == '.') batch_ += '.';|    (void)piece;
dot not stuffed by the composer|net/mail_message.cpp|      if (!line.empty() && line[0] == '.') line.insert(0, 1, '.');|      (void)line;
LIST
}

apply() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, old, new = sys.argv[1], sys.argv[2].replace('\\n', '\n'), sys.argv[3].replace('\\n', '\n')
text = open(path, encoding="latin-1").read()
if text.count(old) != 1:
    sys.exit("mutant text found %d times in %s" % (text.count(old), path))
open(path, "w", encoding="latin-1").write(text.replace(old, new))
PY
}

build() { cmake --build "$build" -j "$jobs" --target tests_net >"$logs/build.log" 2>&1; }
# 0 when the generator found a fault.
generate() {
  (cd "$build/tests/net" && ./tests_net --gtest_filter=MailRoundTrip.Generator) >"$logs/$1.log" 2>&1
  [ $? -ne 0 ]
}

restore=()
trap 'for f in "${restore[@]}"; do cp "$logs/$(basename "$f").orig" "$f"; done' EXIT
build || { echo "the source does not build: $logs/build.log"; exit 1; }
if generate source; then
  echo "the generator fails on the source as it is: $logs/source.log"
  exit 1
fi
printf '%-34s %-10s %s\n' mutant seed found
while IFS='|' read -r name file old new; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qxF "$name"; then continue; fi
  cp "$file" "$logs/$(basename "$file").orig"
  restore=("$file")
  if ! apply "$file" "$old" "$new"; then
    printf '%-34s %-10s %s\n' "$name" "$MX_GEN_SEED" "not applied"
    continue
  fi
  if ! build; then
    found="does not build"
  elif generate "${name// /_}"; then
    found=yes
  else
    found=no
  fi
  cp "$logs/$(basename "$file").orig" "$file"
  restore=()
  printf '%-34s %-10s %s\n' "$name" "$MX_GEN_SEED" "$found"
done < <(mutants)
build
echo "logs: $logs"
