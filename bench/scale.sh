#!/usr/bin/env bash
# How create and remove grow with the number of songs: songcrate create of N
# tiny songs, then songcrate remove of every second one, for each N given
# (default 10000 40000). Both must grow linearly: four times the songs, about
# four times the time.
#
#   bench/scale.sh [build folder] [N...]        (default build/native)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 40000)
sc="$build/bin/songcrate"
[ -x "$sc" ] || { echo "scale: $sc is missing; build first" >&2; exit 1; }
work=$root/build/bench-scale
rm -rf "$work"
mkdir -p "$work/songs"
trap 'rm -rf "$work"' EXIT

seconds() { local start=$(date +%s.%N); "$@" >/dev/null; echo "$(date +%s.%N) - $start" | bc; }

max=$(printf '%s\n' "${counts[@]}" | sort -n | tail -1)
(cd "$work/songs" && for i in $(seq -w 1 "$max"); do printf 'song %s\n' "$i" >"$i.mp3"; done)
echo "| songs | create (s) | remove half (s) |"
echo "|------:|-----------:|----------------:|"
for n in "${counts[@]}"; do
  rm -f "$work/album.mp3"
  # Names relative to the songs' folder, so that 40,000 of them fit on one command line.
  mapfile -t files < <(cd "$work/songs" && ls | sort | head -n "$n")
  create=$(cd "$work/songs" && seconds "$sc" -q create "$work/album.mp3" "${files[@]}" --artist A --album B --wrapper W --wrapper-id 1)
  mapfile -t half < <(printf '%s\n' "${files[@]}" | awk 'NR % 2 == 0')
  remove=$(seconds "$sc" -q remove "$work/album.mp3" "${half[@]}")
  printf '| %s | %.2f | %.2f |\n' "$n" "$create" "$remove"
done
