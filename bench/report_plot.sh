#!/usr/bin/env bash
# The damage report's picture: a capture of five minutes and a half (the
# sample footage four times over, 3180 frames at 10 frames a second) with
# streaks drawn in every frame, many more from 02:10 to 02:40 and some more
# from 04:00 to 04:05, repaired by rokina --report and drawn by rokina-plot
# (into docs/damage.png with --picture). Then the time rokina-plot takes for
# a two-hour report of 180,000 frames (the least of three runs).
#
#   bench/report_plot.sh [--picture FILE] [--build DIR] [--work DIR]
#
# Needs the native tree built (scripts/build), ffmpeg, gnuplot and the sample
# footage of the opencv-doc package (all installed by scripts/install-deps).
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=3180
picture=""
more_options="--picture"
more_option() {
  case "$1" in
    --picture) picture="$2" ;;
    *) return 1 ;;
  esac
}
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup report_plot.sh report-plot "$@"
plot="$build/report_plot/rokina-plot"
[ -x "$plot" ] || { echo "report_plot.sh: $plot is missing; run scripts/build first" >&2; exit 1; }
picture="${picture:-$work/damage.png}"

# The capture in three stretches of damage: frames [first, end) with `count` streaks each.
clip="$work/capture.y4m"  # 2 GB while it is repaired
ffmpeg -v error -y -stream_loop 3 -i "$sample" -an -frames:v "$frames" -pix_fmt yuv420p -f yuv4mpegpipe \
  "$work/clean.y4m"
header="$(head -1 "$work/clean.y4m")"
frame_bytes=$((6 + 768 * 576 * 3 / 2))
{ echo "$header"; } > "$clip.part"
seed=1
for stretch in "0 1300 3" "1300 1600 60" "1600 2400 3" "2400 2450 25" "2450 $frames 3"; do
  read -r first end count <<< "$stretch"
  # (tail ends on a closed pipe once head has its frames)
  { echo "$header"; { tail -c +$(( ${#header} + 2 + first * frame_bytes )) "$work/clean.y4m" || true; } |
      head -c $(( (end - first) * frame_bytes )); } |
    "$build/tools/streaks" --seed "$seed" --count "$count" - - /dev/null | tail -c +$(( ${#header} + 2 )) >> "$clip.part"
  seed=$((seed + 1))
done
mv "$clip.part" "$clip"
rm -f "$work/clean.y4m"
"$rokina" --report "$work/capture.csv" "$clip" /dev/null
rm -f "$clip"  # the report is what is kept
"$plot" --title "vtest.avi four times over, streaks drawn in, many from 02:10 to 02:40" "$work/capture.csv" "$picture"

# Two hours at 25 frames a second, as rokina writes it, damaged in two places.
long="$work/two-hours.csv"
if [ ! -s "$long" ]; then
  awk 'BEGIN {
    print "frame,time,repaired,repaired_percent,streaks,longest_streak,fields,fields_reason"
    srand(1)
    for (f = 0; f < 180000; f++) {
      s = f / 25
      r = (rand() < 0.3) ? int(rand() * 80) : 0
      if (s >= 2472 && s < 2490) r = 15000 + int(rand() * 6000)
      if (s >= 4800 && s < 4805) r = 7000
      printf "%d,%.6f,%d,%.6f,%d,%d,field,tag\n", f, s, r, 100 * r / 2073600, int(r / 30), (r > 60 ? 60 : r)
    }
  }' > "$long.part"
  mv "$long.part" "$long"
fi
best=""
for _ in 1 2 3; do
  start="$(date +%s.%N)"
  "$plot" "$long" "$work/two-hours.png" > /dev/null
  end="$(date +%s.%N)"
  t="$(awk "BEGIN { printf \"%.3f\", $end - $start }")"
  if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best="$t"; fi
done
echo "rokina-plot on a report of 180000 frames (two hours at 25 frames/s): $best s (into $work/two-hours.png)"
