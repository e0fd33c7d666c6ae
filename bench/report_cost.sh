#!/usr/bin/env bash
# What the damage report costs: rokina on a 1080p Y4M file with streaks
# (the sample footage scaled up, streaks drawn by tools/streaks), without
# --report and with it, and, with --base-build, the rokina of another tree
# (main built beside this one) without it, so that the counting of streaks
# where the repairs are settled is measured too. The runs take turns for a
# number of rounds; each keeps its least wall time (target: the report adds
# at most 1 %).
#
#   bench/report_cost.sh [--frames N] [--rounds N] [--threads N] [--base-build DIR] [--build DIR] [--work DIR]
#
# Needs the native tree built (scripts/build), ffmpeg and the sample footage
# of the opencv-doc package (both installed by scripts/install-deps).
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=300
rounds=5
threads=1
base=""
more_options="--rounds, --threads, --base-build"
more_option() {
  case "$1" in
    --rounds) rounds="$2" ;;
    --threads) threads="$2" ;;
    --base-build) base="$(cd "$2" && pwd)/cli/rokina" ;;
    *) return 1 ;;
  esac
}
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup report_cost.sh report-cost "$@"
require_count report_cost.sh --frames "$frames"
require_count report_cost.sh --rounds "$rounds"
require_count report_cost.sh --threads "$threads"
[ -z "$base" ] || [ -x "$base" ] || { echo "report_cost.sh: $base is missing" >&2; exit 1; }

clip="$work/vtest-1080p-streaks-$frames.y4m"
if [ ! -s "$clip" ]; then
  ffmpeg -v error -y -i "$sample" -an -vf scale=1920:1080:flags=bicubic -frames:v "$frames" -pix_fmt yuv420p \
    -f yuv4mpegpipe - | "$build/tools/streaks" --seed 1 - "$clip.part" /dev/null
  mv "$clip.part" "$clip"
fi
cat "$clip" >/dev/null

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
run() {
  local program="$1" start end
  shift
  start="$(date +%s.%N)"
  "$program" -q --threads "$threads" "$@" "$clip" /dev/null
  end="$(date +%s.%N)"
  calc "$end - $start"
}
least() { if [ -z "$1" ] || awk "BEGIN { exit !($2 < $1) }"; then echo "$2"; else echo "$1"; fi; }
plain="" report="" main=""
for _ in $(seq "$rounds"); do
  plain="$(least "$plain" "$(run "$rokina")")"
  report="$(least "$report" "$(run "$rokina" --report "$work/report.csv")")"
  if [ -n "$base" ]; then main="$(least "$main" "$(run "$base")")"; fi
done

echo "$frames frames of 1920 x 1080 with streaks, rokina --threads $threads, least of $rounds rounds taken in turn"
if [ -n "$main" ]; then
  printf "  %-40s %7.3f s  %6.1f frames/s\n" "$base" "$main" "$(calc "$frames / $main")"
fi
printf "  %-40s %7.3f s  %6.1f frames/s\n" "this rokina" "$plain" "$(calc "$frames / $plain")"
printf "  %-40s %7.3f s  %6.1f frames/s  %.4f x\n" "this rokina --report FILE" "$report" \
  "$(calc "$frames / $report")" "$(calc "$report / $plain")"
if [ -n "$main" ]; then
  printf "  --report against the other tree without it: %.4f x (target <= 1.01)\n" "$(calc "$report / $main")"
fi
