#!/usr/bin/env bash
# The command-line filter where it usually runs, between two ffmpeg processes:
#   ffmpeg decode | rokina | ffmpeg encode
# on a 1080p FFV1 clip made from the sample footage scaled up, against the
# same pipe with cat in place of rokina (target: at most 1.1 x the wall
# time), and rokina's own throughput, reading a decoded Y4M file and writing
# nowhere: with 8 threads against 1 without motion compensation (target: at
# least 5 x), and on one thread with motion-compensated neighbours (the
# default) against --motion off (target: at most 2 x).
#
#   bench/pipe_speed.sh [--frames N] [--build DIR] [--work DIR]
#
# Needs the native tree built (scripts/build), ffmpeg and the sample footage
# of the opencv-doc package (both installed by scripts/install-deps).
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
# Long enough that what a run costs once (about 0.1 s for the first touch of
# the frame buffers at 8 threads on this kind of VM) does not stand in for
# the throughput: 600 frames take about 2 s at 8 threads.
frames=600
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup pipe_speed.sh pipe-speed "$@"
require_count pipe_speed.sh --frames "$frames"

# The clip: FFV1 in 16 slices, so that both ffmpeg ends can use several cores.
clip="$work/vtest-1080p-$frames.mkv"
ffv1=(-c:v ffv1 -level 3 -slices 16 -threads 8)
if [ ! -e "$clip" ]; then
  ffmpeg -v error -y -i "$sample" -frames:v "$frames" -vf scale=1920:1080:flags=bicubic \
    "${ffv1[@]}" -f matroska "$clip.part"
  mv "$clip.part" "$clip"
fi

decode() { ffmpeg -v error -threads 8 -i "$clip" -f yuv4mpegpipe -; }
encode() { ffmpeg -v error -y -f yuv4mpegpipe -i - "${ffv1[@]}" -f matroska "$work/out.mkv"; }
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"
pipe_cat() { decode | cat | encode; }
pipe_rokina() { decode | "$rokina" -q | encode; }

echo "$frames frames of 1920 x 1080, $(nproc) cores"
with_cat="$(timed pipe_cat)"
with_rokina="$(timed pipe_rokina)"
printf "  ffmpeg | cat | ffmpeg      %7.2f s\n" "$with_cat"
printf "  ffmpeg | rokina | ffmpeg   %7.2f s  %.2f x  (target <= 1.1: %s)\n" "$with_rokina" \
  "$(calc "$with_rokina / $with_cat")" "$(verdict "$with_rokina <= 1.1 * $with_cat")"

# rokina alone, from a decoded file that sits in the page cache.
y4m="$work/vtest-1080p-$frames.y4m"
if [ ! -s "$y4m" ]; then
  decode >"$y4m.part"
  mv "$y4m.part" "$y4m"
fi
cat "$y4m" >/dev/null
one="$(timed "$rokina" -q --threads 1 "$y4m" /dev/null)"
eight="$(timed "$rokina" -q --threads 8 "$y4m" /dev/null)"
still="$(timed "$rokina" -q --threads 1 --motion off "$y4m" /dev/null)"
eight_still="$(timed "$rokina" -q --threads 8 --motion off "$y4m" /dev/null)"
printf "  rokina --threads 1 --motion off %7.2f s  %6.1f frames/s\n" "$still" "$(calc "$frames / $still")"
printf "  rokina --threads 8 --motion off %7.2f s  %6.1f frames/s  %.2f x  (target >= 5: %s)\n" "$eight_still" \
  "$(calc "$frames / $eight_still")" "$(calc "$still / $eight_still")" "$(verdict "$still >= 5 * $eight_still")"
# With motion, one frame call aligns its two neighbours on two threads.
printf "  rokina --threads 1         %7.2f s  %6.1f frames/s  %.2f x --motion off  (target <= 2: %s)\n" "$one" \
  "$(calc "$frames / $one")" "$(calc "$one / $still")" "$(verdict "$one <= 2 * $still")"
printf "  rokina --threads 8         %7.2f s  %6.1f frames/s  %.2f x one thread\n" "$eight" \
  "$(calc "$frames / $eight")" "$(calc "$one / $eight")"
