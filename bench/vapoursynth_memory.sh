#!/usr/bin/env bash
# What rokina.Repair holds in VapourSynth, against rokina on the same frames
# with the same threads: the peak resident size of each run (from
# /usr/bin/time), file to /dev/null.
#   - 1920 x 1080: rokina; vspipe with the source alone; vspipe with one Repair
#     (the aim: no more than rokina).
#   - 720 x 480: vspipe with 0, 1, 2, ... Repair calls chained one on the
#     other, and what each further call adds (the aim: under 60 MB); then the
#     longest chain again with core.max_cache_size set (--max-cache), which
#     the plugin's pictures stay within where they can.
#
#   bench/vapoursynth_memory.sh [--frames N] [--threads N] [--chains "0 1 2 11 21"]
#                               [--max-cache MB] [--build DIR] [--work DIR]
#
# One run of each; peak sizes vary by a few MB from run to run. Needs the
# native tree built with its VapourSynth plugin (scripts/build), ffmpeg,
# /usr/bin/time and the sample footage of the opencv-doc package.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=150
threads="$(nproc)"
chains="0 1 2 11 21"
max_cache=512
more_options="--threads, --chains, --max-cache"
more_option() {
  case "$1" in
    --threads) threads="$2" ;;
    --chains) chains="$2" ;;
    --max-cache) max_cache="$2" ;;
    *) return 1 ;;
  esac
}
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup vapoursynth_memory.sh vapoursynth-memory "$@"
require_count vapoursynth_memory.sh --frames "$frames"
require_count vapoursynth_memory.sh --threads "$threads"
require_count vapoursynth_memory.sh --max-cache "$max_cache"
streaks="$build/tools/streaks"
vspipe="$build/vapoursynth/run-vspipe"
plugin="$build/vapoursynth/librokina_vapoursynth.so"
source_plugin="$build/vapoursynth/librokina_bench_y4m_source.so"
for needed in "$streaks" "$vspipe" "$plugin" "$source_plugin" /usr/bin/time; do
  [ -e "$needed" ] || { echo "vapoursynth_memory.sh: $needed is missing; run scripts/build first" >&2; exit 1; }
done

# clip SIZE: the footage at SIZE (4:2:0) with the quality benchmark's dropouts drawn in.
clip() {
  local path="$work/vtest-$1-$frames-streaks.y4m"
  if [ ! -s "$path" ]; then
    ffmpeg -v error -i "$sample" -frames:v "$frames" -vf "scale=${1/x/:}:flags=bicubic" -pix_fmt yuv420p \
      -f yuv4mpegpipe - | "$streaks" --seed 1 - "$path.part" "$work/mask.y4m"
    mv "$path.part" "$path"
    rm -f "$work/mask.y4m"
  fi
  cat "$path" >/dev/null
  echo "$path"
}

# script CLIP CALLS [LINES]: a script that reads CLIP and outputs it through
# CALLS chained Repair calls, LINES run after the core's threads are set.
script() {
  cat <<SCRIPT
import vapoursynth as vs
core = vs.core
core.num_threads = $threads
${3:-}
core.std.LoadPlugin("$plugin")
core.std.LoadPlugin("$source_plugin")
clip = core.rokinabench.Y4mSource("$1")
for _ in range($2):
    clip = core.rokina.Repair(clip)
clip.set_output()
SCRIPT
}

# peak COMMAND...: the command's peak resident size in MB (10^6 bytes); its
# output is dropped, and when it fails its messages are shown and the script stops.
peak() {
  local errors report
  errors="$(mktemp)"
  report="$(mktemp)"
  if ! /usr/bin/time -o "$report" -f %M "$@" >/dev/null 2>"$errors"; then
    echo "failed: $*" >&2
    cat "$errors" >&2
    rm -f "$errors" "$report"
    exit 1
  fi
  awk '{ printf "%.0f\n", $1 * 1024 / 1e6 }' "$report"
  rm -f "$errors" "$report"
}

# vspipe_peak CLIP CALLS [LINES]: vspipe's peak with that script.
vspipe_peak() {
  local name
  name="$work/chain-$2-$RANDOM.vpy"
  script "$@" >"$name"
  peak "$vspipe" -c y4m "$name" /dev/null
  rm -f "$name"
}

echo "peak resident size, MB; $frames frames of the footage (4:2:0, 8 bits, dropouts drawn), Y4M file to /dev/null,"
echo "$threads threads, $(nproc) cores, one run each; load: $(cut -d ' ' -f 1-3 /proc/loadavg)"

big="$(clip 1920x1080)"
rokina_big="$(peak "$rokina" -q --threads "$threads" "$big" /dev/null)"
source_big="$(vspipe_peak "$big" 0)"
repair_big="$(vspipe_peak "$big" 1)"
echo "1920 x 1080:"
echo "  rokina                    $rokina_big"
echo "  vspipe, the source alone  $source_big"
printf "  vspipe, one Repair        %s  (%.2f x rokina, the aim <= 1.00 x)\n" "$repair_big" \
  "$(awk -v a="$repair_big" -v b="$rokina_big" 'BEGIN { print a / b }')"

small="$(clip 720x480)"
echo "720 x 480:"
echo "  rokina                    $(peak "$rokina" -q --threads "$threads" "$small" /dev/null)"
first="" first_calls="" last="" last_calls=""
for calls in $chains; do
  size="$(vspipe_peak "$small" "$calls")"
  printf "  vspipe, %2d chained Repair %s\n" "$calls" "$size"
  if [ "$calls" -ge 1 ] && [ -z "$first" ]; then
    first="$size" first_calls="$calls"
  fi
  last="$size" last_calls="$calls"
done
if [ -n "$first" ] && [ "$last_calls" -gt "$first_calls" ]; then
  printf "  each further Repair: %.0f MB (from %d to %d calls; the aim: under 60 MB)\n" \
    "$(awk -v a="$last" -v b="$first" -v n=$((last_calls - first_calls)) 'BEGIN { print (a - b) / n }')" \
    "$first_calls" "$last_calls"
  printf "  vspipe, %2d chained Repair with core.max_cache_size = %d MB: %s\n" "$last_calls" "$max_cache" \
    "$(vspipe_peak "$small" "$last_calls" "core.max_cache_size = $max_cache")"
fi
