#!/usr/bin/env bash
# What field mode costs: rokina --threads 1 on a 1080i Y4M file (the sample
# footage scaled up and woven, top field first, tagged It), filtering each
# frame's two fields as pictures of their own (the default for the tag)
# against the same file with --fields off (target: at most 1.1 x the time).
# Reads the file from the page cache and writes nowhere; the better of three
# interleaved timings each.
#
#   bench/field_speed.sh [--frames N] [--build DIR] [--work DIR]
#
# Needs the native tree built (scripts/build), ffmpeg and the sample footage
# of the opencv-doc package (both installed by scripts/install-deps).
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=300
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup field_speed.sh field-speed "$@"
require_count field_speed.sh --frames "$frames"

# Two consecutive frames woven into one, without vertical smoothing.
clip="$work/vtest-1080i-$frames.y4m"
if [ ! -s "$clip" ]; then
  ffmpeg -v error -y -i "$sample" -an -vf scale=1920:1080:flags=bicubic,interlace=scan=tff:lowpass=off \
    -frames:v "$frames" -pix_fmt yuv420p -f yuv4mpegpipe "$clip.part"
  mv "$clip.part" "$clip"
fi
got="$(($(stat -c %s "$clip") / (6 + 1920 * 1080 * 3 / 2)))"
[ "$got" -eq "$frames" ] || echo "field_speed.sh: the footage gives $got woven frames, not $frames" >&2
head -1 "$clip" | grep -q ' It' || { echo "field_speed.sh: $clip is not tagged It" >&2; exit 1; }
cat "$clip" >/dev/null

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# Wall time of one run of rokina --threads 1 with the given options.
run() {
  local start end
  start="$(date +%s.%N)"
  "$rokina" -q --threads 1 "$@" "$clip" /dev/null
  end="$(date +%s.%N)"
  calc "$end - $start"
}
fields="" whole=""
for _ in 1 2 3; do
  t="$(run)"
  if [ -z "$fields" ] || awk "BEGIN { exit !($t < $fields) }"; then fields="$t"; fi
  t="$(run --fields off)"
  if [ -z "$whole" ] || awk "BEGIN { exit !($t < $whole) }"; then whole="$t"; fi
done

echo "$got frames of 1920 x 1080, woven top field first (It), rokina --threads 1"
printf "  --fields off (whole frames)       %7.2f s  %6.1f frames/s\n" "$whole" "$(calc "$got / $whole")"
printf "  field mode (the default for It)   %7.2f s  %6.1f frames/s  %.3f x  (target <= 1.1: %s)\n" \
  "$fields" "$(calc "$got / $fields")" "$(calc "$fields / $whole")" \
  "$(awk "BEGIN { print ($fields <= 1.1 * $whole) ? \"met\" : \"MISSED\" }")"
