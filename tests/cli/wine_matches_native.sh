#!/usr/bin/env bash
# Under Wine, rokina.exe with the real plug-in file (--plugin rokina.auf) must
# filter a clip with streaks and combing byte for byte like the native rokina.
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

"$native/cli/rokina" --quiet --raw "$size" noisy.raw native.raw
cp "$exe" rokina.exe
cp "$auf" rokina.auf
"$wine_run" "$prefix" rokina.exe --quiet --plugin rokina.auf --raw "$size" noisy.raw windows.raw

if cmp -s noisy.raw native.raw; then
  echo "the native rokina repaired nothing: the clip does not test anything" >&2
  exit 1
fi
if ! cmp native.raw windows.raw; then
  echo "rokina.exe with rokina.auf under Wine differs from the native rokina" >&2
  exit 1
fi
echo "rokina.exe --plugin rokina.auf matches the native rokina on $(($(stat -c %s native.raw) / 6)) pixels"
