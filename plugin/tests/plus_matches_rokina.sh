#!/usr/bin/env bash
# rokina_plus.auf run as the host editor runs it (editor_host), on every frame
# of the quality clips with synthetic dropouts (progressive, woven, rolling
# credits), must give byte for byte what the native rokina gives with the
# matching options, whether the frames are asked for in order, at random or
# backwards. The plug-in has only the editor's frames: no interlace tag, so
# the woven clip is handed over untagged.
# usage: plus_matches_rokina.sh NATIVE_BUILD_DIR EDITOR_HOST PLUGIN [RUNNER...]
#   RUNNER: what runs EDITOR_HOST (cmake/wine-run PREFIX for the Windows files)
set -euo pipefail
native="$(cd "$1" && pwd)" editor_host="$(realpath "$2")" plugin="$(realpath "$3")"
shift 3
runner=()
for word in "$@"; do
  if [ -e "$word" ]; then runner+=("$(realpath "$word")"); else runner+=("$word"); fi
done
root="$(cd "$(dirname "$0")/../.." && pwd)"
for program in "$native/cli/rokina" "$native/tools/streaks"; do
  [ -x "$program" ] || { echo "missing $program: build the native tree ($native) first" >&2; exit 1; }
done
clip=/usr/share/doc/opencv-doc/examples/data/vtest.avi
font=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
for file in "$clip" "$font"; do
  [ -r "$file" ] || { echo "cannot read $file (scripts/install-deps installs it)" >&2; exit 1; }
done
frames="${ROKINA_QUALITY_FRAMES:-200}"
credits_frames=$((frames < 120 ? frames : 120))
ff=(ffmpeg -v error -nostdin -y)
# shellcheck source=bench/quality_clips.sh
source "$root/bench/quality_clips.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
for case in progressive interlaced credits; do
  "clean_$case" "$case.clean.y4m"
  "$native/tools/streaks" --seed 1 "$case.clean.y4m" "$case.y4m" "$case.mask.y4m"
done
# What the editor has of the woven clip: frames, no field order. In 4:2:2:
# rokina gives the fields of a 4:2:0 frame their own chroma rows, which the
# editor's whole-frame pictures do not keep apart; in 4:2:2 each pixel row
# has a chroma row of its own, so that both see the same pixels.
"${ff[@]}" -i interlaced.y4m -pix_fmt yuv422p -f yuv4mpegpipe - | sed '1s/ It / Ip /' >woven.y4m
# 4:4:4, where the tuning view paints each pixel's own chroma as the editor's pictures have it.
"${ff[@]}" -i interlaced.y4m -frames:v 30 -pix_fmt yuv444p -f yuv4mpegpipe - | sed '1s/ It / Ip /' >woven444.y4m
cp "$plugin" rokina_plus.auf
cp "$editor_host" "$(basename "$editor_host")"
host="./$(basename "$editor_host")"

# clip | the plug-in's settings (check boxes: 0 ｲﾝﾀｰﾚｰｽ, 1 ｲﾝﾀｰﾚｰｽ判定表示, 2 フィールド単位,
# 3 動き補償, 4 黒以下を保持, 5 補修箇所表示) | rokina's options. Both decide
# by field or whole from each untagged frame's picture, as --fields auto does.
cases=(
  "progressive||"
  "woven||"
  "woven|--check 2=1|--fields tff"
  "credits||"
  "credits|--check 3=0|--motion off"
  "progressive|--check 4=0|--lift-below-black"
  "progressive|--check 0=0|--no-interlace"
  "woven|--track 0=20 --track 1=4 --track 4=2|--threshold 20 --min-run 4 --passes 2"
  "woven444|--check 5=1|--show-repairs"
  "woven444|--check 5=1 --saving|"
  "woven444|--check 1=1|--show-comb-map --lift-below-black"
  "woven444|--check 1=1 --saving|"
)
failed=0
for i in "${!cases[@]}"; do
  IFS='|' read -r name settings options <<<"${cases[$i]}"
  # shellcheck disable=SC2086 # the options are words
  "$native/cli/rokina" --quiet $options "$name.y4m" "native.$i.y4m"
  if cmp -s "$name.y4m" "native.$i.y4m"; then
    echo "rokina $options changed nothing in $name: the case tests nothing" >&2
    exit 1
  fi
  for order in in random reverse; do
    # shellcheck disable=SC2086
    if ! "${runner[@]}" "$host" --order "$order" $settings rokina_plus.auf "$name.y4m" "plus.$i.y4m" 2>host.err; then
      echo "FAILED: $name, rokina_plus.auf ${settings:-(defaults)}, frames $order order: $(cat host.err)" >&2
      failed=1
      continue
    fi
    if ! cmp -s "native.$i.y4m" "plus.$i.y4m"; then
      echo "FAILED: $name, rokina_plus.auf ${settings:-(defaults)}, frames $order order, differs from rokina $options" >&2
      failed=1
    fi
  done
done
[ "$failed" = 0 ] || exit 1
echo "rokina_plus.auf matches rokina on ${#cases[@]} cases of the quality clips ($frames frames), frames in order, at random and backwards"
