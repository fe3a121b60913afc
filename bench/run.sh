#!/usr/bin/env bash
# Songcrate against the copy limit: packing, extracting, adding and removing
# measured side by side with cat, cp, tar, zip and 7z on the same bytes, in one
# run, with hyperfine. Prints a Markdown table of mean times and ratios.
#
#   bench/run.sh [build folder]        (default build/native)
#
# The data (about 1.1 GB of songs, 2,000 small files, 10,000 tiny songs) is made
# once under build/bench-data; every output goes to build/bench-out. BENCH_RUNS
# sets how many timed runs each command gets (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
sc="$build/bin/songcrate"
data=$root/build/bench-data
out=$root/build/bench-out
runs=${BENCH_RUNS:-5}
for tool in hyperfine tar zip 7z python3; do
  command -v $tool >/dev/null || { echo "bench: $tool is missing (tools/setup installs it)" >&2; exit 1; }
done
[ -x "$sc" ] || { echo "bench: $sc is missing; build first" >&2; exit 1; }

# Random bytes in files of the given sizes (bytes), named 0001.mp3 ...
make_songs() {
  local folder=$1; shift
  mkdir -p "$folder"
  local i=0
  for size in "$@"; do
    i=$((i + 1))
    head -c "$size" /dev/urandom >"$folder/$(printf %04d "$i").mp3"
  done
}

make_data() {
  [ -f "$data/.complete" ] && return
  rm -rf "$data"
  mkdir -p "$data"
  echo "bench: making the data in $data" >&2
  RANDOM=4242
  local sizes=() total=0
  while [ $total -lt $((1024 * 1024 * 1024)) ]; do
    local s=$(( (3 * 1024 + (RANDOM * 32768 + RANDOM) % (7 * 1024)) * 1024 ))  # 3 to 10 MiB
    sizes+=("$s"); total=$((total + s))
  done
  make_songs "$data/album" "${sizes[@]}"
  local small=()
  for _ in $(seq 2000); do small+=($(( 1024 + (RANDOM * 32768 + RANDOM) % (63 * 1024) ))); done
  make_songs "$data/small" "${small[@]}"
  local tiny=()
  for _ in $(seq 10000); do tiny+=(200); done
  make_songs "$data/tiny" "${tiny[@]}"
  head -c $((7 * 1024 * 1024)) /dev/urandom >"$data/extra.mp3"
  # A large MP3 that is no album archive: an ID3v2.3 tag with an ordinary title.
  { printf 'ID3\003\000\000\000\000\000\025TIT2\000\000\000\013\000\000\000A Big Song'; head -c $((200 * 1024 * 1024)) /dev/urandom; } >"$data/big-plain.mp3"

  "$sc" -q create "$data/album.mp3" "$data"/album/*.mp3 --artist Bench --album Album --wrapper B --wrapper-id 1
  "$sc" -q create "$data/tiny.mp3" "$data"/tiny/*.mp3 --artist Bench --album Tiny --wrapper B --wrapper-id 1
  tar cf "$data/album.tar" -C "$data" album
  touch "$data/.complete"
}

# hyperfine over the commands; the first one is the yardstick of the ratios.
measure() {
  local title=$1 prepare=$2; shift 2
  local json="$out/$(echo "$title" | tr -c 'a-zA-Z0-9\n' '-').json"
  hyperfine --style none --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$json" "$@" >&2
  python3 - "$title" "$json" "$sc" "$out" <<'PY'
import json, sys
title, path, sc, out = sys.argv[1:5]
results = json.load(open(path))["results"]
base = results[0]["mean"]
for r in results:
    command = r["command"].replace(sc, "songcrate").replace(out + "/", "out/")
    command = command.replace(sc.rsplit("/", 1)[0] + "/plugin_bench", "plugin_bench")
    print(f"| {title} | `{command}` | {r['mean']:.3f} ± {r['stddev']:.3f} | {r['mean'] / base:.2f} |")
PY
}

make_data
rm -rf "$out" && mkdir -p "$out"
album_mb=$(du -sm "$data/album" | cut -f1)
songs=$(ls "$data/album" | wc -l)
middle=$(ls "$data/album" | sed -n "$((songs / 2))p")

echo "Album: $songs songs, $album_mb MiB; small files: 2,000; listing: 10,000 songs. Mean of $runs runs (s)."
echo
echo "| Operation | Command | Time (s) | Ratio |"
echo "|---|---|---|---|"
cd "$data"
# Songcrate forces what it writes to the disk before it reports success (a full
# disk or a network error must not pass for success, and a rebuilt archive must
# be on the disk before it replaces the old one); the "+ sync" rows give the
# yardstick the same guarantee. Every prepare step syncs, so no command pays for
# the write-back of another.
measure "pack 1 GB" "rm -f $out/a.* && sync" \
  "cat album/*.mp3 > $out/a.cat" \
  "$sc -q create $out/a.mp3 album/*.mp3 --artist A --album B --wrapper W --wrapper-id 1" \
  "sh -c 'cat album/*.mp3 > $out/a.cat && sync $out/a.cat'" \
  "tar cf $out/a.tar album" \
  "zip -0 -q $out/a.zip album/*.mp3" \
  "7z a -mx0 -bd -bso0 -bsp0 $out/a.7z album/*.mp3"
measure "pack 2,000 small files" "rm -f $out/s.* && sync" \
  "cat small/*.mp3 > $out/s.cat" \
  "$sc -q create $out/s.mp3 small/*.mp3 --artist A --album B --wrapper W --wrapper-id 1" \
  "sh -c 'cat small/*.mp3 > $out/s.cat && sync $out/s.cat'" \
  "tar cf $out/s.tar small" \
  "zip -0 -q $out/s.zip small/*.mp3" \
  "7z a -mx0 -bd -bso0 -bsp0 $out/s.7z small/*.mp3"
# The tool extracts each song to a part file that it syncs and renames into place;
# the plug-in writes the files the file manager names, as tar does.
measure "extract 1 GB" "rm -rf $out/x && mkdir $out/x && sync" \
  "cat album.mp3 > $out/x/all" \
  "$build/bin/plugin_bench extract album.mp3 $out/x" \
  "tar xf album.tar -C $out/x" \
  "$sc -q extract album.mp3 -C $out/x" \
  "sh -c 'cat album.mp3 > $out/x/all && sync $out/x/all'"
# Both replace a file of 1 GB, so both pay for freeing the old one's blocks.
measure "add one song to 1 GB" "cp album.mp3 $out/w.mp3 && cp album.mp3 $out/c.mp3 && sync" \
  "cp album.mp3 $out/c.mp3" \
  "$sc -q add $out/w.mp3 extra.mp3" \
  "sh -c 'cp album.mp3 $out/c.mp3 && sync $out/c.mp3'"
measure "remove one song from 1 GB" "cp album.mp3 $out/w.mp3 && cp album.mp3 $out/c.mp3 && sync" \
  "cp album.mp3 $out/c.mp3" \
  "$sc -q remove $out/w.mp3 $middle" \
  "sh -c 'cp album.mp3 $out/c.mp3 && sync $out/c.mp3'"
measure "list 10,000 songs" "true" \
  "$sc -q list tiny.mp3"
echo
echo "CanYouHandleThisFile and OpenAndList (Google Benchmark, the plug-in loaded by name):"
echo
echo '```'
"$build/bin/plugin_bench" "$data/big-plain.mp3" "$data/album.mp3" "$data/tiny.mp3" --benchmark_min_time=0.5 2>/dev/null |
  grep -E '^(Benchmark|---|CanYou|OpenAndList)'
echo '```'
rm -rf "$out"
