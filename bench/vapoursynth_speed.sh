#!/usr/bin/env bash
# rokina.Repair in VapourSynth against rokina, on the same frames with the
# same threads: vspipe running a script that reads a Y4M file, repairs it and
# writes Y4M, against rokina reading the same file and writing Y4M (target:
# a frame costs no more through vspipe, 1.0 x or less). The script reads the
# file with a small source plugin of the tree's own
# (bench/vapoursynth_y4m_source.cpp, as a user's script has a source plugin);
# the same script without Repair shows what reading and writing cost there.
# Then both write into a pipe (read by cat), as into an encoder, vspipe
# also with a script that raises its pipe to 1 MiB.
#
#   bench/vapoursynth_speed.sh [--frames N] [--threads "1 8 15"] [--rounds N] [--build DIR] [--work DIR]
#
# The threads are by default 1, 8 and the cores (VapourSynth's own default
# core.num_threads, and rokina's).
#
# Each case runs rokina and vspipe in turn, --rounds times (default 3), and
# keeps each one's least wall time and least processor time (user and
# system): on a busy machine the two are measured under the same load. A
# frame's cost is also given net of starting: vspipe starts Python and the
# core (about 0.15 s, rokina about 0.03 s), which on a short clip weighs as
# much as many frames; each program's run on the clip's first frame alone,
# timed the same way, is taken off its times. Starting is not all: the first
# frames of a run also fault in the memory it works in (at 1080p on 15
# threads vspipe's peak is some 800 MB, rokina's 500), which a long clip
# does once. So each cost is also given for the frames after the first
# third of the clip (the run on that third alone, timed the same way, taken
# off), what a frame costs once both are running.
#
# Needs the native tree built with its VapourSynth plugin (scripts/build),
# ffmpeg and the sample footage of the opencv-doc package.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=300
threads="1 8 $(nproc)"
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
footage_bench_setup vapoursynth_speed.sh vapoursynth-speed "$@"
require_count vapoursynth_speed.sh --frames "$frames"
require_count vapoursynth_speed.sh --rounds "$rounds"
streaks="$build/tools/streaks"
vspipe="$build/vapoursynth/run-vspipe"
plugin="$build/vapoursynth/librokina_vapoursynth.so"
source_plugin="$build/vapoursynth/librokina_bench_y4m_source.so"
for needed in "$streaks" "$vspipe" "$plugin" "$source_plugin"; do
  [ -e "$needed" ] || { echo "vapoursynth_speed.sh: $needed is missing; run scripts/build first" >&2; exit 1; }
done

# 1080p 4:2:0 with the quality benchmark's dropouts drawn in.
clip="$work/vtest-1080p-$frames-streaks.y4m"
if [ ! -s "$clip" ]; then
  ffmpeg -v error -i "$sample" -frames:v "$frames" -vf scale=1920:1080:flags=bicubic -pix_fmt yuv420p \
    -f yuv4mpegpipe - | "$streaks" --seed 1 - "$clip.part" "$work/mask.y4m"
  mv "$clip.part" "$clip"
fi
script() {  # $1: the clip the script outputs
  cat <<SCRIPT
import vapoursynth as vs
core = vs.core
core.num_threads = int(threads)
core.std.LoadPlugin("$plugin")
core.std.LoadPlugin("$source_plugin")
clip = core.rokinabench.Y4mSource("$clip")
($1).set_output()
SCRIPT
}
script "core.rokina.Repair(clip)" >"$work/repair-motion-on.vpy"
script "core.rokina.Repair(clip, motion=False)" >"$work/repair-motion-off.vpy"
script "clip" >"$work/source.vpy"
# The same script, with the pipe on vspipe's standard output raised to 1 MiB
# (as rokina does for its own), as a user's script can do.
{
  script "core.rokina.Repair(clip)"
  cat <<'SCRIPT'
import fcntl
try:
    fcntl.fcntl(1, fcntl.F_SETPIPE_SZ, 1 << 20)
except OSError:
    pass
SCRIPT
} >"$work/repair-wide-pipe.vpy"

# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"
per_frame() { calc "1000 * $1 / $frames"; }

# best_times NAME COMMAND...: one more run of the command, keeping NAME_wall
# and NAME_cpu the least seen.
best_times() {
  local name="$1" wall cpu times
  shift
  times="$(run_times "$@")"
  read -r wall cpu <<<"$times"
  local -n best_wall="${name}_wall" best_cpu="${name}_cpu"
  best_wall="$(lesser "$best_wall" "$wall")"
  best_cpu="$(lesser "$best_cpu" "$cpu")"
}

# The clip's first frame alone, for the start-up times.
first="$work/vtest-1080p-first-frame.y4m"
if [ ! -s "$first" ]; then
  head -c $(($(head -1 "$clip" | wc -c) + 6 + 1920 * 1080 * 3 / 2)) "$clip" >"$first.part"
  mv "$first.part" "$first"
fi
# The clip's first third, for the costs of the frames after it.
warm=$((frames / 3 > 0 ? frames / 3 : 1))
[ "$warm" -lt "$frames" ] || warm=$((frames - 1))
head_clip="$work/vtest-1080p-first-$warm-of-$frames.y4m"
if [ "$warm" -gt 0 ] && [ ! -s "$head_clip" ]; then
  head -c $(($(head -1 "$clip" | wc -c) + warm * (6 + 1920 * 1080 * 3 / 2))) "$clip" >"$head_clip.part"
  mv "$head_clip.part" "$head_clip"
fi
cat "$clip" "$first" >/dev/null
[ "$warm" -eq 0 ] || cat "$head_clip" >/dev/null
echo "$frames frames of 1920 x 1080 4:2:0, Y4M file to Y4M on /dev/null, $(nproc) cores, best of $rounds rounds"
echo "ms per frame: wall time (the target: vspipe <= 1.0 x rokina), then processor time (user + system),"
echo "then both net of starting (the run of the first frame alone taken off), then both for the frames"
echo "after the first $warm (the run of those alone taken off)"
# Both with their defaults (motion-compensated neighbours), and both with the
# neighbour frames as they are.
# net NAME START: the per-frame cost of NAME's least wall time net of START.
net() { local -n total="$1"; per_frame "($total - $2) * $frames / ($frames - 1)"; }
# after_warm TOTAL WARM: the per-frame cost of the frames after the first
# $warm, from the least time of the whole clip and of those frames alone.
after_warm() { per_frame "($1 - $2) * $frames / ($frames - $warm)"; }
for t in $threads; do
  rokina_start_wall="" rokina_start_cpu="" vspipe_start_wall="" vspipe_start_cpu=""
  for _ in $(seq "$rounds"); do
    best_times rokina_start "$rokina" -q --threads "$t" "$first" /dev/null
    best_times vspipe_start "$vspipe" -a "threads=$t" -e 0 -c y4m "$work/repair-motion-on.vpy" /dev/null
  done
  printf "  %2s threads: the first frame alone: rokina %.3f s, vspipe %.3f s\n" "$t" "$rokina_start_wall" \
    "$vspipe_start_wall"
  for motion in on off; do
    rokina_wall="" rokina_cpu="" vspipe_wall="" vspipe_cpu=""
    rokina_warm_wall="" rokina_warm_cpu="" vspipe_warm_wall="" vspipe_warm_cpu=""
    for _ in $(seq "$rounds"); do
      best_times rokina "$rokina" -q --motion "$motion" --threads "$t" "$clip" /dev/null
      best_times vspipe "$vspipe" -a "threads=$t" -c y4m "$work/repair-motion-$motion.vpy" /dev/null
      if [ "$warm" -gt 0 ]; then
        best_times rokina_warm "$rokina" -q --motion "$motion" --threads "$t" "$head_clip" /dev/null
        best_times vspipe_warm "$vspipe" -a "threads=$t" -e $((warm - 1)) -c y4m "$work/repair-motion-$motion.vpy" \
          /dev/null
      fi
    done
    printf "  %2s threads, motion %-3s: wall: rokina %6.2f  vspipe with Repair %6.2f  %.2f x (%s)" "$t" "$motion" \
      "$(per_frame "$rokina_wall")" "$(per_frame "$vspipe_wall")" "$(calc "$vspipe_wall / $rokina_wall")" \
      "$(verdict "$vspipe_wall <= $rokina_wall")"
    printf "   processor: rokina %6.2f  vspipe %6.2f  %.2f x\n" "$(per_frame "$rokina_cpu")" \
      "$(per_frame "$vspipe_cpu")" "$(calc "$vspipe_cpu / $rokina_cpu")"
    rokina_net="$(net rokina_wall "$rokina_start_wall")" vspipe_net="$(net vspipe_wall "$vspipe_start_wall")"
    rokina_net_cpu="$(net rokina_cpu "$rokina_start_cpu")" vspipe_net_cpu="$(net vspipe_cpu "$vspipe_start_cpu")"
    printf "  %2s threads, motion %-3s, net of starting: wall: rokina %6.2f  vspipe %6.2f  %.2f x (%s)" "$t" "$motion" \
      "$rokina_net" "$vspipe_net" "$(calc "$vspipe_net / $rokina_net")" "$(verdict "$vspipe_net <= $rokina_net")"
    printf "   processor: rokina %6.2f  vspipe %6.2f  %.2f x\n" "$rokina_net_cpu" "$vspipe_net_cpu" \
      "$(calc "$vspipe_net_cpu / $rokina_net_cpu")"
    if [ "$warm" -gt 0 ]; then
      rokina_steady="$(after_warm "$rokina_wall" "$rokina_warm_wall")"
      vspipe_steady="$(after_warm "$vspipe_wall" "$vspipe_warm_wall")"
      rokina_steady_cpu="$(after_warm "$rokina_cpu" "$rokina_warm_cpu")"
      vspipe_steady_cpu="$(after_warm "$vspipe_cpu" "$vspipe_warm_cpu")"
      printf "  %2s threads, motion %-3s, after %s frames:   wall: rokina %6.2f  vspipe %6.2f  %.2f x (%s)" "$t" \
        "$motion" "$warm" "$rokina_steady" "$vspipe_steady" "$(calc "$vspipe_steady / $rokina_steady")" \
        "$(verdict "$vspipe_steady <= $rokina_steady")"
      printf "   processor: rokina %6.2f  vspipe %6.2f  %.2f x\n" "$rokina_steady_cpu" "$vspipe_steady_cpu" \
        "$(calc "$vspipe_steady_cpu / $rokina_steady_cpu")"
    fi
  done
  # Into a pipe, as to an encoder: the defaults, the reader being cat.
  rokina_wall="" rokina_cpu="" vspipe_wall="" vspipe_cpu="" wide_wall="" wide_cpu=""
  into_pipe() { "$@" | cat >/dev/null; }
  for _ in $(seq "$rounds"); do
    best_times rokina into_pipe "$rokina" -q --threads "$t" "$clip" -
    best_times vspipe into_pipe "$vspipe" -a "threads=$t" -c y4m "$work/repair-motion-on.vpy" -
    best_times wide into_pipe "$vspipe" -a "threads=$t" -c y4m "$work/repair-wide-pipe.vpy" -
  done
  printf "  %2s threads, into | cat: wall: rokina %6.2f  vspipe with Repair %6.2f  %.2f x, with the script's 1 MiB pipe %6.2f  %.2f x\n" \
    "$t" "$(per_frame "$rokina_wall")" "$(per_frame "$vspipe_wall")" "$(calc "$vspipe_wall / $rokina_wall")" \
    "$(per_frame "$wide_wall")" "$(calc "$wide_wall / $rokina_wall")"
  source_wall="" source_cpu=""
  for _ in $(seq "$rounds"); do
    best_times source "$vspipe" -a "threads=$t" -c y4m "$work/source.vpy" /dev/null
  done
  printf "  %2s threads: vspipe without Repair: wall %6.2f  processor %6.2f\n" "$t" "$(per_frame "$source_wall")" \
    "$(per_frame "$source_cpu")"
done
