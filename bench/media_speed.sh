#!/usr/bin/env bash
# rokina on a capture file, against the same transcode without the repair:
#   rokina capture.mkv out.mkv
#   ffmpeg -i capture.mkv -map 0 -c:v ffv1 -level 3 -slices 16 -c:a copy out.mkv
# on a 1080i FFV1 capture with 48 kHz stereo PCM made from the sample footage
# scaled up (target: at most 1.15 x the wall time), both on the same thread
# count (rokina --threads N; ffmpeg -threads N for its decoder and encoder).
# The two run in turn, round after round, and each keeps its best round, so
# that the other engineers' load on a shared machine falls on both alike.
#
#   bench/media_speed.sh [--frames N] [--threads N] [--rounds N] [--build DIR] [--work DIR]
#
# Needs the native tree built with FFmpeg's libraries (scripts/build), ffmpeg
# and the sample footage of the opencv-doc package (scripts/install-deps).
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=300
threads=8
rounds=3
more_options="--threads, --rounds"
more_option() {
  case "$1" in
    --threads) threads="$2" ;;
    --rounds) rounds="$2" ;;
    *) return 1 ;;
  esac
}
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup media_speed.sh media-speed "$@"
require_count media_speed.sh --frames "$frames"
require_count media_speed.sh --threads "$threads"
require_count media_speed.sh --rounds "$rounds"
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"

capture="$work/capture-1080i-$frames.mkv"
if [ ! -e "$capture" ]; then
  ffmpeg -v error -y -i "$sample" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -map 0:v -map 1:a -frames:v "$frames" -shortest \
    -vf "scale=1920:1080:flags=bicubic,setfield=tff" -c:v ffv1 -level 3 -slices 16 -threads 8 \
    -c:a pcm_s16le -ac 2 -f matroska "$capture.part"
  mv "$capture.part" "$capture"
fi
cat "$capture" >/dev/null

transcode() {
  ffmpeg -nostdin -v error -y -threads "$threads" -i "$capture" -map 0 -c:v ffv1 -level 3 -slices 16 \
    -threads "$threads" -c:a copy "$work/ffmpeg.mkv"
}
repair() { "$rokina" -q --threads "$threads" "$capture" "$work/rokina.mkv"; }

best_ffmpeg=""
best_rokina=""
cpu_ffmpeg=""
cpu_rokina=""
for ((round = 1; round <= rounds; round++)); do
  read -r wall cpu <<<"$(run_times transcode)"
  if [ -z "$best_ffmpeg" ] || holds "$wall < $best_ffmpeg"; then best_ffmpeg="$wall"; cpu_ffmpeg="$cpu"; fi
  read -r wall cpu <<<"$(run_times repair)"
  if [ -z "$best_rokina" ] || holds "$wall < $best_rokina"; then best_rokina="$wall"; cpu_rokina="$cpu"; fi
done

echo "$frames frames of 1920 x 1080 (tff) FFV1 with PCM sound, $threads threads, best of $rounds rounds, $(nproc) cores"
printf "  ffmpeg transcode (FFV1, sound copied)  %7.2f s wall  %7.2f s processor\n" "$best_ffmpeg" "$cpu_ffmpeg"
printf "  rokina capture.mkv out.mkv             %7.2f s wall  %7.2f s processor  %.2f x  (target <= 1.15: %s)\n" \
  "$best_rokina" "$cpu_rokina" "$(calc "$best_rokina / $best_ffmpeg")" "$(verdict "$best_rokina <= 1.15 * $best_ffmpeg")"
