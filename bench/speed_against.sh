#!/usr/bin/env bash
# rokina of this tree against rokina of another build (main's, built beside
# it), on 1080p 4:2:0 footage with drawn dropouts, a Y4M file in the page
# cache to /dev/null: defaults and --motion off, on one thread and on all
# cores. The two programs take turns, case by case, for --rounds rounds;
# each figure is the median of its rounds, and the ratios are of medians
# taken in the same run. On a shared machine, more rounds steady them.
#
#   bench/speed_against.sh --base BUILD [--rounds N] [--frames N] [--build DIR] [--work DIR]
#                          [--options "OPTIONS"]
#
# --options adds rokina options to every case of both programs (say
# "--passes 2"); the targets are those of the defaults.
#
# Targets: defaults on all cores at least 1.6 x the base's frames/s; defaults
# on one thread at most 1.4 x the time of --motion off; --motion off no
# slower than the base.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=120
rounds=5
base=""
extra=""
more_options="--base, --rounds, --options"
more_option() {
  case "$1" in
    --base) base="$(cd "$2" && pwd)" ;;
    --rounds) rounds="$2" ;;
    --options) extra="$2" ;;
    *) return 1 ;;
  esac
}
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup speed_against.sh speed-against "$@"
require_count speed_against.sh --frames "$frames"
require_count speed_against.sh --rounds "$rounds"
[ -n "$base" ] || { echo "speed_against.sh: --base BUILD names the build to compare with" >&2; exit 2; }
base_rokina="$base/cli/rokina"
[ -x "$base_rokina" ] || { echo "speed_against.sh: $base_rokina is missing" >&2; exit 1; }
streaks="$build/tools/streaks"
[ -x "$streaks" ] || { echo "speed_against.sh: $streaks is missing; run scripts/build first" >&2; exit 1; }
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"

clip="$work/vtest-1080p-$frames-streaks.y4m"
if [ ! -s "$clip" ]; then
  ffmpeg -v error -y -i "$sample" -frames:v "$frames" -vf scale=1920:1080:flags=bicubic -pix_fmt yuv420p \
    -f yuv4mpegpipe - | "$streaks" - "$clip.part" /dev/null
  mv "$clip.part" "$clip"
fi
cat "$clip" >/dev/null
cores="$(nproc)"

cases=("defaults|$cores|" "defaults|1|" "--motion off|$cores|--motion off" "--motion off|1|--motion off")
declare -A times cpu
for ((round = 1; round <= rounds; round++)); do
  for c in "${cases[@]}"; do
    IFS='|' read -r _ threads options <<<"$c"
    for side in base this; do
      program="$rokina"
      [ "$side" = base ] && program="$base_rokina"
      # shellcheck disable=SC2086
      both="$(run_times "$program" -q --threads "$threads" $options $extra "$clip" /dev/null)"
      times["$c|$side"]+="${both%% *} "
      cpu["$c|$side"]+="${both##* } "
    done
  done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "$frames frames of 1920 x 1080 4:2:0 with drawn dropouts, $cores cores, $rounds interleaved rounds (medians)${extra:+, options $extra}"
echo "  base: $base_rokina"
echo "  this: $rokina"
# Processor time (user and system) is what a frame costs whatever else runs;
# wall time is what a user waits, and on a busy machine it also waits for cores.
printf "  %-14s %7s %12s %12s %8s %16s %16s %8s\n" case threads "base fps" "this fps" ratio \
  "base cpu ms/fr" "this cpu ms/fr" ratio
declare -A fps
for c in "${cases[@]}"; do
  IFS='|' read -r name threads _ <<<"$c"
  b="$(median "${times["$c|base"]}")"
  t="$(median "${times["$c|this"]}")"
  bc="$(median "${cpu["$c|base"]}")"
  tc="$(median "${cpu["$c|this"]}")"
  fps["$name|$threads|base"]="$(calc "$frames / $b")"
  fps["$name|$threads|this"]="$(calc "$frames / $t")"
  printf "  %-14s %7s %12.1f %12.1f %7.2fx %16.2f %16.2f %7.2fx\n" "$name" "$threads" \
    "${fps["$name|$threads|base"]}" "${fps["$name|$threads|this"]}" "$(calc "$b / $t")" \
    "$(calc "1000 * $bc / $frames")" "$(calc "1000 * $tc / $frames")" "$(calc "$bc / $tc")"
done
gain="$(calc "${fps["defaults|$cores|this"]} / ${fps["defaults|$cores|base"]}")"
motion_cost="$(calc "${fps["--motion off|1|this"]} / ${fps["defaults|1|this"]}")"
printf "  defaults on %s threads: %.2f x the base's frames/s (target >= 1.6: %s)\n" "$cores" "$gain" \
  "$(verdict "$gain >= 1.6")"
printf "  defaults on 1 thread: %.2f x the time of --motion off (target <= 1.4: %s)\n" "$motion_cost" \
  "$(verdict "$motion_cost <= 1.4")"
for threads in 1 "$cores"; do
  off="$(calc "${fps["--motion off|$threads|this"]} / ${fps["--motion off|$threads|base"]}")"
  printf "  --motion off on %s threads: %.2f x the base's frames/s (target >= 1, within noise: %s)\n" "$threads" \
    "$off" "$(verdict "$off >= 0.97")"
done
