#!/usr/bin/env bash
# rokina's resident size does not grow with the length of the clip: the same
# frames streamed 1 000 and 10 000 times over, from a pipe, with the default
# threads. Prints the peak resident size of each run and the resident size
# sampled at each tenth of the longest run.
#
#   bench/resident_size.sh [--frames "1000 10000"] [--size 1920x1080] [--build DIR] [--work DIR]
#
# Needs the native tree built (scripts/build), ffmpeg and the sample footage
# of the opencv-doc package (both installed by scripts/install-deps). Linux
# only: it reads /proc.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
frames="1000 10000"  # the runs
size=1920x1080
more_options="--size"
more_option() { [ "$1" = --size ] && size="$2"; }
# shellcheck source=bench/footage_bench.sh
source "$root/bench/footage_bench.sh"
footage_bench_setup resident_size.sh resident-size "$@"

# 100 frames of the footage; each run streams them over and over.
clip="$work/vtest-$size-100.y4m"
if [ ! -s "$clip" ]; then
  ffmpeg -v error -y -i "$sample" -frames:v 100 -vf "scale=${size/x/:}:flags=bicubic" -pix_fmt yuv420p \
    -f yuv4mpegpipe "$clip.part"
  mv "$clip.part" "$clip"
fi
header_bytes=$(($(head -1 "$clip" | wc -c)))
frame_bytes=$((($(stat -c %s "$clip") - header_bytes) / 100))
cat "$clip" >/dev/null

# stream N: the header and N frames of the clip, on standard output.
stream() {
  local left="$1"
  head -c "$header_bytes" "$clip"
  while [ "$left" -ge 100 ]; do
    tail -c +$((header_bytes + 1)) "$clip"
    left=$((left - 100))
  done
  [ "$left" -eq 0 ] || tail -c +$((header_bytes + 1)) "$clip" | head -c $((left * frame_bytes))
}

# kB of a /proc/PID/status field, or nothing once the process is gone.
status_kb() { awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status" 2>/dev/null || true; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.0f MB", kb * 1024 / 1e6 }'; }

echo "$size frames (4:2:0, 8 bits) from a pipe, rokina with its default threads, $(nproc) cores"
longest=0
for count in $frames; do
  [ "$count" -gt "$longest" ] && longest="$count"
done
for count in $frames; do
  samples="$work/rss-$count.txt"
  : >"$samples"
  start="$(date +%s.%N)"
  stream "$count" | "$rokina" -q - /dev/null &
  pid=$!
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    rss="$(status_kb "$pid" VmRSS)"
    hwm="$(status_kb "$pid" VmHWM)"
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak="$hwm"
    [ -n "$rss" ] && echo "$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - s }') $rss" >>"$samples"
    sleep 0.2
  done
  wait "$pid"
  seconds="$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.1f", n - s }')"
  printf "  %6d frames: peak resident %s, %s s\n" "$count" "$(mb "$peak")" "$seconds"
  if [ "$count" = "$longest" ]; then
    printf "  resident at each tenth of the %d-frame run:" "$count"
    awk -v total="$seconds" '{ t[NR] = $1; r[NR] = $2 } END {
      for (k = 1; k <= 10; k++) {
        best = 1
        for (i = 1; i <= NR; i++) if (t[i] <= total * k / 10) best = i
        printf " %.0f", r[best] * 1024 / 1e6
      }
      print " (MB)"
    }' "$samples"
  fi
done
