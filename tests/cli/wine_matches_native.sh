#!/usr/bin/env bash
# Under Wine, rokina.exe with the real plug-in file (--plugin rokina.auf) must
# filter a clip with streaks and combing byte for byte like the native rokina,
# whole frames and field by field.
# usage: wine_matches_native.sh NATIVE_BUILD_DIR ROKINA_EXE ROKINA_AUF WINE_RUN WINE_PREFIX
set -euo pipefail
native="$1" exe="$2" auf="$3" wine_run="$4" prefix="$5"
for program in "$native/cli/rokina" "$native/tools/streaks" "$native/tests/cli/y4m_to_raw"; do
  if [ ! -x "$program" ]; then
    echo "missing $program: build the native tree ($native) first" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Moving content woven into interlaced frames (combing), then streaks.
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=320x240:rate=50 \
  -vf tinterlace=mode=interleave_top,setfield=tff -frames:v 12 -pix_fmt yuv420p \
  -f yuv4mpegpipe clean.y4m
"$native/tools/streaks" --seed 3 --count 25 clean.y4m noisy.y4m mask.y4m
size="$("$native/tests/cli/y4m_to_raw" noisy.y4m noisy.raw)"

cp "$exe" rokina.exe
cp "$auf" rokina.auf
# Raw frames whole and by field, and the Y4M clip (tagged It, so by field) as
# the command line gives it by default and as the tuning view.
runs=("--raw $size noisy.raw" "--raw $size --fields tff noisy.raw" "noisy.y4m" "--show-repairs noisy.y4m")
for i in "${!runs[@]}"; do
  read -r -a run <<<"${runs[$i]}"
  "$native/cli/rokina" --quiet "${run[@]}" "native.$i"
  "$wine_run" "$prefix" rokina.exe --quiet --plugin rokina.auf "${run[@]}" "windows.$i"
  if cmp -s "${run[-1]}" "native.$i"; then
    echo "the native rokina ${runs[$i]} repaired nothing: the clip does not test anything" >&2
    exit 1
  fi
  if ! cmp "native.$i" "windows.$i"; then
    echo "rokina.exe with rokina.auf under Wine differs from the native rokina: ${runs[$i]}" >&2
    exit 1
  fi
done
echo "rokina.exe --plugin rokina.auf matches the native rokina on $(($(stat -c %s native.0) / 6)) pixels, whole and by field, raw and Y4M"
