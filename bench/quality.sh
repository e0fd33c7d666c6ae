#!/usr/bin/env bash
# Measures how well rokina repairs synthetic tape dropouts drawn into real
# camera footage and into rolling credits, next to the ffmpeg filters a user
# might try instead, and draws the before/after pictures. Prints one Markdown
# table per case (progressive, woven interlaced, credits) and writes them to
# OUT/quality.md.
# rokina runs with its defaults: field mode from the clip's interlace tag, and
# footroom kept (luma that the filter only lifted from below black to black
# is written back as it came in).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
clip=/usr/share/doc/opencv-doc/examples/data/vtest.avi
frames=200
out="$root/build-quality/run"
build="$root/build-quality"
picture="$root/docs/quality.png"
credits_picture="$root/docs/credits.png"
install=1
editor=""
seed=1
tolerance=8

usage() {
  cat <<USAGE
usage: bench/quality.sh [options]
  --clip FILE     footage to use (default: $clip, from Debian's opencv-doc)
  --frames N      frames per case (default $frames)
  --out DIR       work folder for the clips and the table (default build-quality/run)
  --build DIR     build tree to configure and use (default build-quality)
  --picture FILE  where the before/after picture goes (default docs/quality.png; 'none' skips it
                  and the credits picture, docs/credits.png)
  --seed N        seed of the streak pattern (default $seed)
  --editor DIR    also the two plug-ins for the host editor, rokina_plus.auf and rokina.auf, run
                  under Wine as the editor runs them (editor_host.exe) from the Windows build DIR
  --no-install    do not run scripts/install-deps first
  --smoke         10 frames, no picture: a quick check that every step runs
USAGE
}

while [ $# -gt 0 ]; do
  case "$1" in
    --clip|--frames|--out|--build|--picture|--seed|--editor)
      [ $# -ge 2 ] || { echo "quality.sh: $1 needs a value" >&2; exit 2; } ;;
  esac
  case "$1" in
    --clip) clip="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --picture) picture="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --editor) editor="$(cd "$2" && pwd)"; shift 2 ;;
    --no-install) install=0; shift ;;
    --smoke) frames=10; picture=none; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "quality.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done
case "$frames" in ''|*[!0-9]*|0) echo "quality.sh: --frames needs a whole number above 0, got '$frames'" >&2; exit 2 ;; esac

[ "$install" = 1 ] && "$root/scripts/install-deps"
[ -r "$clip" ] || { echo "quality.sh: cannot read the footage $clip" >&2; exit 1; }

jobs="${JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target rokina streaks repair_score >/dev/null
rokina="$build/cli/rokina"
streaks="$build/tools/streaks"
score="$build/tools/repair_score"

mkdir -p "$out"
ff=(ffmpeg -v error -nostdin -y)
font=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
[ -r "$font" ] || { echo "quality.sh: cannot read the font $font (package fonts-dejavu-core)" >&2; exit 1; }
credits_frames=$((frames < 120 ? frames : 120))

# The filters a user might reach for instead, applied to the whole picture.
alternatives=(
  "removegrain=m0=4"
  "median=radius=1"
  "tpad=start=1:stop=1:start_mode=clone:stop_mode=clone,tmedian=radius=1"
  "atadenoise"
  "hqdn3d"
)

now() { date +%s.%N; }

# row NAME RESULT.y4m SECONDS: one table row from the scorer's figures.
row() {
  local name="$1" result="$2" seconds="$3"
  "$score" --tolerance "$tolerance" "$case_dir/clean.y4m" "$case_dir/mask.y4m" "$result" |
    awk -v name="$name" -v seconds="$seconds" -v frames="$case_frames" -v text_column="$text_column" '{
      for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
      fps = seconds == "-" ? "–" : sprintf("%.1f", f["frames"] / seconds)
      if (f["frames"] != frames) name = name " (" f["frames"] " of " frames " frames out)"
      text = text_column ? sprintf(" %.3f %% |", 100 * f["lit_changed"]) : ""
      printf "| %s |%s %.2f %% | %.3f %% | %.3f %% | %.3f %% | %.2f | %.2f | %s |\n", name, text, 100 * f["repaired"],
             100 * f["changed"], 100 * f["lifted"], 100 * f["damaged"], f["psnr"], f["psnr_mask"], fps
    }'
}

# frames_of CASE: how many frames CASE/clean.y4m has.
frames_of() {
  "$score" "$1/clean.y4m" "$1/mask.y4m" "$1/clean.y4m" | sed 's/^frames=\([0-9]*\).*/\1/'
}

# timed RESULT.y4m COMMAND...: runs the command (which writes RESULT.y4m)
# twice, prints the shorter wall time in seconds. Each run starts without
# RESULT.y4m and with written files flushed, so that neither truncating the
# old file nor the disk's write-back lands in the time.
timed() {
  local result="$1" start end best=""
  shift
  for _ in 1 2; do
    rm -f "$result"
    sync
    start="$(now)"
    "$@" >&2
    end="$(now)"
    best="$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best != "" && best < t) t = best; printf "%.3f", t }')"
  done
  echo "$best"
}

# The cases. Each has a folder, a title, and a function clean_FOLDER OUT.y4m
# that writes its clean clip (bench/quality_clips.sh).
cases=(
  "progressive|Progressive footage:"
  "interlaced|Interlaced: two consecutive frames woven into one, top field first (tagged \`It\`):"
  "credits|Rolling credits: white serif text on black scrolling up 1.33 pixels a frame (720 × 480, $credits_frames frames):"
)
# shellcheck source=bench/quality_clips.sh
source "$root/bench/quality_clips.sh"

# rokina's rows: the case (* for every case), the row's name, rokina's
# options, and "ip" where the row runs on the noisy clip with its header
# saying Ip (as ffmpeg writes for a capture whose field order it does not
# know), so that the pictures decide. The first row of a case is the one the
# picture shows.
rokina_rows=(
  "*|(defaults)||"
  "*|\`--passes 2\`|--passes 2|"
  "*|\`--motion off\` (the neighbour frames as they are)|--motion off|"
  "progressive|\`--lift-below-black\`|--lift-below-black|"
  "interlaced|\`--fields off\` (whole frames, judged combed)|--fields off|"
  "interlaced|(defaults), the header saying \`Ip\` (untagged: each frame judged from its picture)||ip"
  "interlaced|\`--motion off\`, the header saying \`Ip\`|--motion off|ip"
)

# The plug-ins in the editor (with --editor): the row's name, the file, its settings.
editor_rows=(
  "**rokina_plus.auf** in the editor, under Wine (defaults; frames/s of its frame calls)|rokina_plus.auf|"
  "**rokina_plus.auf** \"フィールド単位\" on|rokina_plus.auf|--check 2=1"
  "**rokina.auf** in the editor, under Wine (defaults; frames/s of its frame calls)|rokina.auf|"
)

# measure CASE TITLE: draws the streaks into CASE/clean.y4m and prints its table.
measure() {
  case_dir="$out/$1"
  local noisy="$case_dir/noisy.y4m" result="$case_dir/result.y4m" seconds entry rows=0 name options input
  "$streaks" --seed "$seed" "$case_dir/clean.y4m" "$noisy" "$case_dir/mask.y4m"
  # The same noisy clip, its header's interlace tag replaced by Ip.
  { head -1 "$noisy" | sed -E 's/ I[ptbm?]( |$)/ Ip\1/'; tail -n +2 "$noisy"; } >"$case_dir/noisy-ip.y4m"
  case_frames="$(frames_of "$case_dir")"
  if [ "$case_frames" -lt 5 ]; then
    # ffmpeg's atadenoise never finishes on fewer.
    echo "quality.sh: the $1 case has only $case_frames frames of $clip; it needs at least 5" >&2
    exit 1
  fi
  echo
  echo "$2"
  echo
  text_column=""
  local text_header=""
  if [ "$1" = credits ]; then
    text_column=1
    text_header=" text pixels changed |"
  fi
  echo "| filter |$text_header streak pixels repaired (±$tolerance) | clean pixels changed | … of them only lifted from below black to black | clean pixels off by > $tolerance | PSNR all (dB) | PSNR streaks (dB) | frames/s |"
  echo "|---|${text_column:+---:|}---:|---:|---:|---:|---:|---:|---:|"
  row "none (the noisy input)" "$noisy" -
  for entry in "${rokina_rows[@]}"; do
    [ "${entry%%|*}" = "*" ] || [ "${entry%%|*}" = "$1" ] || continue
    entry="${entry#*|}"
    name="${entry%%|*}"
    entry="${entry#*|}"
    options="${entry%%|*}"
    input="$noisy"
    [ "${entry#*|}" = ip ] && input="$case_dir/noisy-ip.y4m"
    # shellcheck disable=SC2086 # the options are words
    seconds="$(timed "$result" "$rokina" --quiet $options "$input" "$result")"
    row "**rokina** $name" "$result" "$seconds"
    if [ "$rows" = 0 ]; then mv "$result" "$case_dir/rokina.y4m"; fi
    if [ "$options" = "--motion off" ]; then mv "$result" "$case_dir/motion-off.y4m"; fi
    rows=$((rows + 1))
  done
  if [ -n "$editor" ]; then
    # The editor hands its plug-ins frames and nothing of an interlace tag.
    # frames/s of their frame calls alone, the better of two runs: the
    # editor's own reading and converting is not theirs.
    for entry in "${editor_rows[@]}"; do
      IFS='|' read -r name plugin settings <<<"$entry"
      seconds=""
      for _ in 1 2; do
        # shellcheck disable=SC2086 # the settings are words
        seconds="$( (cd "$case_dir" && "$root/cmake/wine-run" "$editor/wine-prefix" "$editor/editor_host/editor_host.exe" \
          $settings "$editor/plugin/$plugin" noisy.y4m result.y4m 2>&1 >/dev/null) |
          awk -v best="$seconds" '/frame calls/ { t = $6 / 1000; if (best != "" && best < t) t = best; printf "%.3f", t }')"
      done
      row "$name" "$result" "$seconds"
    done
  fi
  for filter in "${alternatives[@]}"; do
    seconds="$(timed "$result" "${ff[@]}" -i "$noisy" -vf "$filter" -pix_fmt yuv420p -f yuv4mpegpipe "$result")"
    row "ffmpeg \`$filter\`" "$result" "$seconds"
  done
  rm -f "$result" "$case_dir/noisy-ip.y4m"
}

{
  echo "Footage: $(basename "$clip"), $frames frames per case, streaks from \`streaks --seed $seed\` (40 a frame)."
  echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC');"
  echo "$(ffmpeg -version | head -1 | cut -d' ' -f1-3); frames/s: the better of two runs, wall time for Y4M file in, Y4M file out."
  for entry in "${cases[@]}"; do
    mkdir -p "$out/${entry%%|*}"
    "clean_${entry%%|*}" "$out/${entry%%|*}/clean.y4m"
    measure "${entry%%|*}" "${entry#*|}"
  done
} | tee "$out/quality.md"

# busiest CASE: "FRAME X Y" of the crop (crop_w x crop_h, at one of nine
# places) whose part of the streak mask holds the most streak pixels in one
# frame, so that the picture shows plenty of streaks.
crop_w=256
crop_h=144
busiest() {
  local mask="$out/$1/mask.y4m" width height x y
  read -r width height < <(head -1 "$mask" | tr ' ' '\n' | sed -n 's/^W//p; s/^H//p' | paste -sd' ')
  for y in 0 $(((height - crop_h) / 4 * 2)) $((height - crop_h)); do
    for x in 0 $(((width - crop_w) / 4 * 2)) $((width - crop_w)); do
      "${ff[@]}" -i "$mask" -vf "crop=$crop_w:$crop_h:$x:$y,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" \
        -f null - | awk -v x="$x" -v y="$y" '
          /^frame:/ { split($1, kv, ":"); frame = kv[2] }
          /YAVG=/ { split($0, kv, "="); print kv[2], frame, x, y }'
    done
  done | sort -g -r | head -1 | cut -d' ' -f2-
}

if [ "$picture" != none ]; then
  # For each case, noisy | repaired by rokina, a crop at 2 x (each pixel a
  # 2 x 2 block), the cases one above the other.
  inputs=()
  graph=""
  stacked=""
  n=0
  for entry in "${cases[@]}"; do
    name="${entry%%|*}"
    [ "$name" = credits ] && continue  # it has a picture of its own, below
    read -r shown x y < <(busiest "$name")
    echo "Picture, $name: frame $shown, the $crop_w x $crop_h crop at ($x, $y)"
    pick="select=eq(n\\,$shown),crop=$crop_w:$crop_h:$x:$y,scale=iw*2:ih*2:flags=neighbor"
    inputs+=(-i "$out/$name/noisy.y4m" -i "$out/$name/rokina.y4m")
    graph+="[$((2 * n)):v]$pick,pad=iw+8:ih:0:0:white[n$n];[$((2 * n + 1)):v]$pick[r$n];[n$n][r$n]hstack,pad=iw:ih+8:0:0:white[c$n];"
    stacked+="[c$n]"
    n=$((n + 1))
  done
  [ "$n" -gt 1 ] && stacked+="vstack=$n,"
  mkdir -p "$(dirname "$picture")"
  "${ff[@]}" "${inputs[@]}" -filter_complex "${graph}${stacked}crop=iw:ih-8:0:0,format=rgb24" \
    -frames:v 1 -update 1 "$picture"
  echo
  echo "Picture: $picture (noisy | repaired by rokina, at 2 x, one row per case)"
fi

if [ "$picture" != none ]; then
  # Rolling credits, noisy | --motion off | rokina (defaults), a crop of the
  # text at 2 x, in the frame of the clip's middle.
  shown=$((credits_frames / 2))
  pick="select=eq(n\\,$shown),crop=260:100:170:180,scale=iw*2:ih*2:flags=neighbor"
  mkdir -p "$(dirname "$credits_picture")"
  "${ff[@]}" -i "$out/credits/noisy.y4m" -i "$out/credits/motion-off.y4m" -i "$out/credits/rokina.y4m" \
    -filter_complex "[0:v]$pick,pad=iw+8:ih:0:0:white[a];[1:v]$pick,pad=iw+8:ih:0:0:white[b];[2:v]$pick[c];[a][b][c]hstack=3,format=rgb24" \
    -frames:v 1 -update 1 "$credits_picture"
  echo "Picture: $credits_picture (rolling credits, frame $shown: noisy | --motion off | rokina, at 2 x)"
fi
