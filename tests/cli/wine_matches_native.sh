#!/usr/bin/env bash
# Under Wine, rokina.exe (with the real plug-in file, --plugin rokina.auf,
# where the tree has one) must filter a clip with streaks and combing byte for
# byte like the native rokina, whole frames and field by field.
# usage: wine_matches_native.sh NATIVE_BUILD_DIR ROKINA_EXE ROKINA_AUF|none WINE_RUN [--win64] WINE_PREFIX
set -euo pipefail
native="$1" exe="$2" auf="$3"
shift 3
wine_run=("$@")
source "$(dirname "$0")/native_programs.sh"
native_programs "$native" cli/rokina tools/streaks tests/cli/y4m_to_raw
# Moving content woven into interlaced frames (combing), then streaks.
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=320x240:rate=50 \
  -vf tinterlace=mode=interleave_top,setfield=tff -frames:v 12 -pix_fmt yuv420p \
  -f yuv4mpegpipe clean.y4m
"$native/tools/streaks" --seed 3 --count 25 clean.y4m noisy.y4m mask.y4m
size="$("$native/tests/cli/y4m_to_raw" noisy.y4m noisy.raw)"

cp "$exe" rokina.exe
plugin=()
with="rokina.exe"
if [ "$auf" != none ]; then
  cp "$auf" rokina.auf
  plugin=(--plugin rokina.auf)
  with="rokina.exe with rokina.auf"
fi
# Raw frames whole and by field, and the Y4M clip (tagged It, so by field) as
# the command line gives it by default and as the tuning view.
runs=("--raw $size noisy.raw" "--raw $size --fields tff noisy.raw" "noisy.y4m" "--show-repairs noisy.y4m")
for i in "${!runs[@]}"; do
  read -r -a run <<<"${runs[$i]}"
  "$native/cli/rokina" --quiet "${run[@]}" "native.$i"
  "${wine_run[@]}" rokina.exe --quiet "${plugin[@]}" "${run[@]}" "windows.$i"
  if cmp -s "${run[-1]}" "native.$i"; then
    echo "the native rokina ${runs[$i]} repaired nothing: the clip does not test anything" >&2
    exit 1
  fi
  if ! cmp "native.$i" "windows.$i"; then
    echo "$with under Wine differs from the native rokina: ${runs[$i]}" >&2
    exit 1
  fi
done
echo "rokina.exe ${plugin[*]} matches the native rokina on $(($(stat -c %s native.0) / 6)) pixels, whole and by field, raw and Y4M"
