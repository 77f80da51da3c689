#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, starting from its seed corpus: the
# project's own files named on the target's "fuzz-seeds:" line (bash globs from the repository
# root). Inputs that crash, leak or time out are saved under WORK/findings/<target>/; the corpus
# grown so far is kept in WORK/corpus/<target>/ and reused by the next run.
#
#   fuzz/run.sh BUILD_DIR SECONDS [WORKERS [TARGET...]]     (no target named: all of them)
set -euo pipefail
shopt -s globstar nullglob

build=$(realpath "$1")
seconds=$2
workers=${3:-2}
shift $(( $# < 3 ? $# : 3 ))
only=" $* "
root=$(cd "$(dirname "$0")/.." && pwd)
work=$build/fuzz-work

# Scratch files of the targets go to a temporary folder of this run only, on memory when there is
# one (the preference target's store syncs to disk several times an input).
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
scratch=$(mktemp -d "$base/trellis-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

found=0
for source in "$root"/fuzz/*.cpp; do
  target=$(basename "$source" .cpp)
  [ "$only" = "  " ] || [[ "$only" == *" $target "* ]] || continue
  program=$build/fuzz/fuzz_$target
  [ -x "$program" ] || { echo "fuzz: $program is missing; build the 'fuzzers' target" >&2; exit 2; }
  corpus=$work/corpus/$target
  findings=$work/findings/$target
  mkdir -p "$corpus" "$findings" "$work/logs"

  # Seeds are named by content, so a seed copied again is not a second file.
  read -r -a patterns <<<"$(sed -n 's|^// fuzz-seeds: *||p' "$source" | head -n 1)"
  seeds=0
  for pattern in "${patterns[@]}"; do
    for file in "$root"/$pattern; do
      [ -f "$file" ] || continue
      cp "$file" "$corpus/seed-$(sha1sum "$file" | cut -c1-16)"
      seeds=$((seeds + 1))
    done
  done
  [ "$seeds" -gt 0 ] || { echo "fuzz: no seed matches the fuzz-seeds line of $source" >&2; exit 2; }

  before=$(ls "$findings" | wc -l)
  echo "fuzz: $target for ${seconds}s ($seeds seeds, $(ls "$corpus" | wc -l) in corpus)"
  # fork mode goes on after a crash, so one run can report several bugs.
  status=0
  (cd "$scratch" && TMPDIR=$scratch "$program" "$corpus" \
      -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1) >"$work/logs/$target.log" 2>&1 || status=$?
  new=$(( $(ls "$findings" | wc -l) - before ))
  if [ "$status" -ne 0 ] && [ "$new" -eq 0 ]; then
    echo "fuzz: $target failed without a finding (exit $status); see $work/logs/$target.log" >&2
    exit 2
  fi
  grep -E '^#[0-9]+: ' "$work/logs/$target.log" | tail -n 1 | sed 's/^/  /' || true
  if [ "$new" -gt 0 ]; then
    found=$((found + new))
    echo "  $new new finding(s) in $findings:"
    ls -t "$findings" | head -n "$new" | sed 's/^/    /'
  fi
done

if [ "$found" -gt 0 ]; then
  echo "fuzz: $found new finding(s). Replay one with the program and the file; docs/fuzzing.md says how" \
       "it becomes a regression test."
else
  echo "fuzz: nothing found"
fi
