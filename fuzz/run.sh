#!/usr/bin/env bash
# Runs the fuzz targets one after another, each for SECONDS, starting from
# its committed seed corpus (fuzz/corpus/<target>/), and prints executions,
# rate and the outcome of each. What a run finds goes to
# <build>/fuzz-findings/; the corpus it grows stays in <build>/fuzz-corpus/.
#
#   fuzz/run.sh [-b BUILD] [-n NICE] [-r RUNS] SECONDS [TARGET...]   (all targets when none named)
#
# -r RUNS: a repeatable check instead (CI): the seed corpus, then RUNS
# inputs from a fixed random seed, within SECONDS.
#
# BUILD is a folder configured with -DPORUKANE_FUZZ=ON (default build-fuzz).
# Ends with status 1 when a target crashed, hung, leaked or ran out of memory.
set -uo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
niceness=15
runs=()
while getopts "b:n:r:" option; do
  case $option in
    b) build=$OPTARG ;;
    n) niceness=$OPTARG ;;
    r) runs=(-seed=1 -runs="$OPTARG") ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=${1:?usage: fuzz/run.sh [-b BUILD] [-n NICE] [-r RUNS] SECONDS [TARGET...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

# A hang is an input still running after a minute (the first input of a game
# target also starts the game, which takes seconds on a busy machine).
# Inputs longer than a reader ever needs only slow the search down.
max_len() {
  case $1 in
    map_file | map_entry) echo 20000 ;;
    save_slot) echo 60000 ;;
    *) echo 4096 ;;
  esac
}

failed=0
clean=0
found=0
printf '%-16s %12s %10s  %s\n' target executions exec/s outcome
for target in "${targets[@]}"; do
  binary=$build/fuzz/${target}_fuzz
  if [ ! -x "$binary" ]; then
    echo "fuzz/run.sh: no $binary (build the 'fuzz' target of $build)" >&2
    exit 2
  fi
  corpus=$build/fuzz-corpus/$target
  findings=$build/fuzz-findings
  [ ${#runs[@]} -gt 0 ] && rm -rf "$corpus" # the same start every time
  mkdir -p "$corpus" "$findings"
  log=$build/fuzz-logs/$target.log
  mkdir -p "$(dirname "$log")"
  nice -n "$niceness" "$binary" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=60 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" "${runs[@]}" \
    "$corpus" "fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  outcome=clean
  if [ $status -ne 0 ]; then
    outcome="FOUND (status $status): see $log and $findings/"
    failed=1
    found=$((found + 1))
  else
    clean=$((clean + 1))
  fi
  printf '%-16s %12s %10s  %s\n' "$target" "${executions:-?}" "${rate:-?}" "$outcome"
done
echo "fuzz: $clean passed, $found failed"
exit $failed
