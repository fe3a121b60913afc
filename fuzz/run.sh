#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds each, starting from the
# committed seeds plus what earlier runs found (kept under build/fuzz/corpus).
# Any crash, sanitizer report or broken property fails the run; the input that
# caused it is left in build/fuzz/artifacts.
set -uo pipefail
seconds=${1:-45}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/fuzz/bin
work=$root/build/fuzz
mkdir -p "$work/artifacts"

status=0
for target in archive_fuzz number_fuzz profile_fuzz filelist_fuzz; do
  case $target in archive_fuzz) max_len=16384 ;; *) max_len=4096 ;; esac
  mkdir -p "$work/corpus/$target"
  log=$work/$target.log
  "$bin/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" \
    "$work/corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: ${runs:-?} executions in ${seconds}s, exit $rc"
  if [ $rc -ne 0 ]; then
    status=1
    grep -E 'ERROR|SUMMARY|violated|Test unit written' "$log" | head -20
  fi
done
exit $status
