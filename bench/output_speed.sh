#!/usr/bin/env bash
# What rokina's output costs: into a file (written in 1 MiB pieces) and into a
# pipe (each frame flushed as soon as it is complete, for a live reader), on
# frames far smaller than the buffer (64 x 48) and on 1080p frames, against
# another build of rokina (say, main's), the two run in turns, each case the
# best of its rounds. --motion off on 8 threads, so that the output is as
# large a share of the run as it gets. Also counts the write calls of each
# (with strace, where it is installed).
#
#   bench/output_speed.sh --baseline OTHER_ROKINA [--build DIR] [--work DIR] [--rounds N]
#
# The figures are wall times on a shared machine: noisy; the rounds and the
# turns are there for that.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
work=""
baseline=""
rounds=5
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { echo "output_speed.sh: $1 needs a value" >&2; exit 2; }
  case "$1" in
    --baseline) baseline="$2" ;;
    --build) build="$(cd "$2" && pwd)" ;;
    --work) work="$2" ;;
    --rounds) rounds="$2" ;;
    *) echo "output_speed.sh: unknown option $1 (accepted: --baseline, --build, --work, --rounds)" >&2; exit 2 ;;
  esac
  shift 2
done
rokina="$build/cli/rokina"
[ -x "$rokina" ] || { echo "output_speed.sh: $rokina is missing; run scripts/build first" >&2; exit 1; }
[ -x "$baseline" ] || { echo "output_speed.sh: --baseline names the rokina to compare with" >&2; exit 2; }
work="${work:-$build/output-speed}"
mkdir -p "$work"
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"

clip() {  # clip NAME SIZE FRAMES
  [ -s "$work/$1" ] || ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=$2:rate=25" -frames:v "$3" \
    -pix_fmt yuv420p -f yuv4mpegpipe "$work/$1"
}
clip tiny.y4m 64x48 20000
clip hd.y4m 1920x1080 300

to_file() { "$1" -q --motion off --threads 8 "$2" "$work/out.y4m"; }
to_pipe() { "$1" -q --motion off --threads 8 "$2" | cat >/dev/null; }

echo "rokina $rokina against $baseline, $rounds rounds in turns, $(nproc) cores"
for input in tiny.y4m hd.y4m; do
  cat "$work/$input" >/dev/null
  for output in to_file to_pipe; do
    new="" old=""
    for _ in $(seq "$rounds"); do
      new="$(lesser "$new" "$(run_times "$output" "$rokina" "$work/$input" | cut -d' ' -f1)")"
      old="$(lesser "$old" "$(run_times "$output" "$baseline" "$work/$input" | cut -d' ' -f1)")"
    done
    writes=""
    if command -v strace >/dev/null; then
      count() {
        strace -f -e trace=write -o "$work/strace.txt" "$1" -q --motion off --threads 8 "$work/$input" \
          "$([ "$output" = to_file ] && echo "$work/out.y4m" || echo /dev/stdout)" | cat >/dev/null
        grep -c '^[0-9]* *write(1\|^[0-9]* *write([3-9]' "$work/strace.txt" || true
      }
      writes="  writes $(count "$rokina") against $(count "$baseline")"
    fi
    printf "  %-9s %-7s %7.3f s against %7.3f s  %.3f x%s\n" "$input" "$output" "$new" "$old" \
      "$(calc "$new / $old")" "$writes"
  done
done
