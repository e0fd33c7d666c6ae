#!/usr/bin/env bash
# A 64-bit rokina.exe under Wine has a 64-bit process's memory: on 4K frames
# (3840x2160, motion on) its default thread count is not lowered to one, an
# explicit --threads 4 is accepted, and both give the native rokina's bytes.
# usage: wine_4k_threads.sh NATIVE_BUILD_DIR ROKINA_EXE WINE_RUN [--win64] WINE_PREFIX
set -euo pipefail
native="$1" exe="$2"
shift 2
wine_run=("$@")
source "$(dirname "$0")/native_programs.sh"
native_programs "$native" cli/rokina tools/streaks
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=3840x2160:rate=25 -frames:v 4 -pix_fmt yuv420p \
  -f yuv4mpegpipe clean.y4m
"$native/tools/streaks" --seed 5 --count 40 clean.y4m noisy.y4m mask.y4m
"$native/cli/rokina" --quiet noisy.y4m native.y4m
if cmp -s noisy.y4m native.y4m; then
  echo "the native rokina repaired nothing: the clip does not test anything" >&2
  exit 1
fi

cp "$exe" rokina.exe
for threads in "" "--threads 4"; do
  read -r -a option <<<"$threads"
  rm -f windows.y4m
  status=0
  "${wine_run[@]}" rokina.exe "${option[@]}" noisy.y4m windows.y4m 2>errors.txt || status=$?
  if [ "$status" -ne 0 ] || grep -Eq "^rokina: (1 thread instead|even one thread)" errors.txt; then
    echo "rokina.exe ${threads:-with its default threads} on 4K frames: exit $status" >&2
    cat errors.txt >&2
    exit 1
  fi
  if ! cmp native.y4m windows.y4m; then
    echo "rokina.exe ${threads:-with its default threads} on 4K frames differs from the native rokina" >&2
    exit 1
  fi
done
echo "rokina.exe on 4K frames: more than one thread, the native rokina's bytes"
