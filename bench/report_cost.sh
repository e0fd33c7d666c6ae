#!/usr/bin/env bash
# What the damage report costs: rokina on a 1080p Y4M file with streaks
# (the sample footage scaled up, streaks drawn by tools/streaks), without
# --report and with it, and, with --base-build, the rokina of another tree
# (main built beside this one) without it, so that the counting of streaks
# where the repairs are settled is measured too. The runs take turns for a
# number of rounds; each keeps its least wall time and its least processor
# time (user and system, all threads), which a busy machine disturbs less
# (target: the report adds at most 1 %).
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
# "WALL PROCESSOR" seconds of one run (processor: user and system, all threads).
run() {
  local program="$1" TIMEFORMAT='%R %U %S'
  shift
  { time "$program" -q --threads "$threads" "$@" "$clip" /dev/null; } 2>&1 | awk '{ printf "%s %.3f", $1, $2 + $3 }'
}
# The lesser of two "WALL PROCESSOR" pairs, each figure on its own.
least() {
  if [ -z "$1" ]; then echo "$2"; return; fi
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    printf "%s %s", (y[1] < x[1] ? y[1] : x[1]), (y[2] < x[2] ? y[2] : x[2]) }'
}
plain="" report="" main=""
for round in $(seq "$rounds"); do
  # Every other round in the opposite order, so that none always runs first.
  order=(plain report main)
  [ $((round % 2)) -eq 0 ] && order=(main report plain)
  for which in "${order[@]}"; do
    case "$which" in
      plain) plain="$(least "$plain" "$(run "$rokina")")" ;;
      report) report="$(least "$report" "$(run "$rokina" --report "$work/report.csv")")" ;;
      main) if [ -n "$base" ]; then main="$(least "$main" "$(run "$base")")"; fi ;;
    esac
  done
done

wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
line() {
  printf "  %-40s %7.3f s  %6.1f frames/s  processor %7.3f s" "$1" "$(wall "$2")" "$(calc "$frames / $(wall "$2")")" "$(cpu "$2")"
  if [ -n "${3:-}" ]; then
    printf "  %.4f x, processor %.4f x" "$(calc "$(wall "$2") / $(wall "$3")")" "$(calc "$(cpu "$2") / $(cpu "$3")")"
  fi
  echo
}
echo "$frames frames of 1920 x 1080 with streaks, rokina --threads $threads, least of $rounds rounds taken in turn (every other round in the opposite order)"
if [ -n "$main" ]; then line "$base" "$main"; fi
line "this rokina" "$plain" "$main"
line "this rokina --report FILE" "$report" "$plain"
if [ -n "$main" ]; then
  printf "  --report against the other tree without it: %.4f x, processor %.4f x (target <= 1.01)\n" \
    "$(calc "$(wall "$report") / $(wall "$main")")" "$(calc "$(cpu "$report") / $(cpu "$main")")"
fi
