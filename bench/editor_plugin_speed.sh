#!/usr/bin/env bash
# rokina_plus.auf under Wine, run as the host editor runs it (editor_host.exe:
# the frames in the editor's layout, each frame call timed alone), against the
# native rokina on one thread with the same options on the same frames
# (target: a frame costs at most 1.2 x). rokina's time is its wall time from a
# Y4M file to /dev/null, reading and writing included; the plug-in's is the
# time of its frame calls, the editor's own work not counted. Beside them,
# rokina.exe (the same frame path in the 32-bit build) under Wine on one
# thread, wall time to NUL: what the 32-bit build under Wine costs by itself.
#
#   bench/editor_plugin_speed.sh [--frames N] [--rounds N] [--size WxH] [--build DIR]
#                                [--windows-build DIR] [--work DIR]
#
# Cases: the defaults on a progressive clip (whole frames), every frame by
# field ("フィールド単位", rokina --fields tff), and the defaults without motion
# compensation ("動き補償" off, rokina --motion off); each with the editor's
# images as wide as the frame and 16 pixels wider. Each case runs the two in
# turn --rounds times (default 3) and keeps each one's least time, so that on
# a busy machine both are measured under the same load.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=100
rounds=3
size=1920x1080
windows="$root/build-windows"
more_options="--rounds, --size, --windows-build"
more_option() {
  case "$1" in
    --rounds) rounds="$2" ;;
    --size) size="$2" ;;
    --windows-build) windows="$(cd "$2" && pwd)" ;;
    *) return 1 ;;
  esac
}
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup editor_plugin_speed.sh editor-plugin-speed "$@"
require_count editor_plugin_speed.sh --frames "$frames"
require_count editor_plugin_speed.sh --rounds "$rounds"
streaks="$build/tools/streaks"
host="$windows/editor_host/editor_host.exe"
exe="$windows/cli/rokina.exe"
plugin="$windows/plugin/rokina_plus.auf"
for needed in "$streaks" "$host" "$plugin" "$exe"; do
  [ -e "$needed" ] || { echo "editor_plugin_speed.sh: $needed is missing; run scripts/build first" >&2; exit 1; }
done

clip="$work/vtest-$size-$frames-streaks.y4m"
if [ ! -s "$clip" ]; then
  ffmpeg -v error -i "$sample" -frames:v "$frames" -vf "scale=${size/x/:}:flags=bicubic" -pix_fmt yuv420p \
    -f yuv4mpegpipe - | "$streaks" --seed 1 - "$clip.part" "$work/mask.y4m"
  mv "$clip.part" "$clip"
fi
cp "$host" "$plugin" "$exe" "$work/"

# seconds COMMAND...: the wall time of the command, in seconds.
seconds() {
  local start end
  start="$(date +%s.%N)"
  "$@" >/dev/null 2>&1
  end="$(date +%s.%N)"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
# plugin_ms MARGIN SETTINGS...: ms a frame call of rokina_plus.auf takes, as editor_host reports it.
plugin_ms() {
  local margin="$1"
  shift
  (cd "$work" && "$root/cmake/wine-run" "$windows/wine-prefix" ./editor_host.exe --margin "$margin" "$@" \
    rokina_plus.auf "$(basename "$clip")" plugin-out.y4m 2>&1 >/dev/null) |
    sed -n 's/.* ms in all, \([0-9.]*\) ms a frame.*/\1/p'
}
# exe_seconds OPTIONS...: the wall time of rokina.exe on one thread under Wine.
exe_seconds() {
  (cd "$work" && seconds "$root/cmake/wine-run" "$windows/wine-prefix" ./rokina.exe --quiet --threads 1 "$@" \
    "$(basename "$clip")" NUL)
}
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

echo "ms per frame, $size, $frames frames: rokina --threads 1 (wall time, file to /dev/null) against"
echo "rokina_plus.auf under Wine (its frame calls), the least of $rounds rounds; target <= 1.2 x"
echo
echo "| case | rokina --threads 1 | rokina_plus.auf, images as wide as the frame | ratio | images 16 pixels wider | ratio | rokina.exe --threads 1 under Wine | ratio |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
cases=(
  "defaults (whole frames, motion)||--fields off"
  "by field (\"フィールド単位\", --fields tff)|--check 2=1|--fields tff"
  "without motion (\"動き補償\" off, --motion off)|--check 3=0|--fields off --motion off"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name settings options <<<"$entry"
  native="" tight="" wide="" windows_exe=""
  for _ in $(seq "$rounds"); do
    # shellcheck disable=SC2086 # the options are words
    native="$(least "$native" "$(seconds "$rokina" --quiet --threads 1 $options "$clip" /dev/null)")"
    # shellcheck disable=SC2086
    tight="$(least "$tight" "$(plugin_ms 0 $settings)")"
    # shellcheck disable=SC2086
    wide="$(least "$wide" "$(plugin_ms 16 $settings)")"
    # shellcheck disable=SC2086
    windows_exe="$(least "$windows_exe" "$(exe_seconds $options)")"
  done
  awk -v name="$name" -v s="$native" -v frames="$frames" -v t="$tight" -v w="$wide" -v e="$windows_exe" 'BEGIN {
    n = 1000 * s / frames
    x = 1000 * e / frames
    printf "| %s | %.2f | %.2f | %.2f x | %.2f | %.2f x | %.2f | %.2f x |\n", name, n, t, t / n, w, w / n, x, x / n
  }'
done
rm -f "$work/plugin-out.y4m"
