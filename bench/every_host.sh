#!/usr/bin/env bash
# Every host's speed measure, one after another in one run on one machine, so
# that the tables of docs/speed.md can all come from the same run. Each
# measure's output goes to its own file in OUT, headed by the time and the
# load when it started; OUT/machine.txt names the machine.
#
#   bench/every_host.sh [--out DIR] [--base BUILD]
#
# --base names another tree's build (main's, or the commit a change is
# measured against) for bench/speed_against.sh; without it that measure is
# left out. It measures this checkout's trees, which must all be built
# (scripts/build). Takes about a quarter of an hour.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
out="$root/out/every-host"
base=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { echo "every_host.sh: $1 needs a value" >&2; exit 2; }
  case "$1" in
    --out) out="$2" ;;
    --base) base="$(cd "$2" && pwd)" ;;
    *) echo "every_host.sh: unknown option $1 (accepted: --out, --base)" >&2; exit 2 ;;
  esac
  shift 2
done
mkdir -p "$out"

{
  date -u '+%Y-%m-%d %H:%M UTC'
  lscpu | grep -E '^(Model name|CPU\(s\)|L2 cache|L3 cache|Flags)' | sed -E 's/^(Flags:).*( avx2 ).*/\1 avx2/'
  free -g | awk '/^Mem:/ {print "Memory: " $2 " GiB"}'
  g++ --version | head -1
  ffmpeg -version | head -1
  git -C "$root" log -1 --format='Commit: %h %cd' --date=iso
} >"$out/machine.txt"

# measure NAME COMMAND...: runs one measure into OUT/NAME.txt.
measure() {
  local name="$1"
  shift
  echo "every_host.sh: $name" >&2
  {
    echo "# $(date -u '+%H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg): $*"
    "$@" 2>&1
  } >"$out/$name.txt" || echo "every_host.sh: $name failed (see $out/$name.txt)" >&2
}

measure frame-call "$build/bench/rokina_bench" --benchmark_min_time=0.5
measure traffic "$build/bench/rokina_traffic_bench"
measure motion "$build/bench/rokina_motion_bench"
[ -z "$base" ] || measure speed-against "$root/bench/speed_against.sh" --base "$base" --rounds 9
measure pipe "$root/bench/pipe_speed.sh"
measure media "$root/bench/media_speed.sh"
measure field "$root/bench/field_speed.sh"
measure plugin "$root/bench/plugin_speed.sh"
measure editor-plugin "$root/bench/editor_plugin_speed.sh"
measure vapoursynth "$root/bench/vapoursynth_speed.sh"
measure vapoursynth-memory "$root/bench/vapoursynth_memory.sh"
measure resident "$root/bench/resident_size.sh"
echo "every_host.sh: the tables are in $out" >&2
