#!/usr/bin/env bash
# check_installed_tree.sh PREFIX STREAKS
# check_installed_tree.sh --install BUILD_DIR STREAKS
# What a Linux user gets under PREFIX (or, with --install, under a temporary
# prefix that `cmake --install BUILD_DIR` fills): bin/rokina runs and repairs a
# clip with streaks, lib/rokina/rokina.so loaded with --plugin repairs it byte
# for byte the same, and so does rokina on the clip as a capture file (through
# lib/rokina/rokina-media.so), the manual page renders without warnings and lists
# every option of --help, and README.md's pages (in share/doc/rokina/, or on
# top as in the release tarball) came along with every picture and link they
# point at. STREAKS is tools/streaks of a native build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "$1" = --install ]; then
  prefix="$work/prefix"
  cmake --install "$2" --prefix "$prefix" >/dev/null
  shift 2
else
  prefix="$1"
  shift
fi
streaks="$1"

rokina="$prefix/bin/rokina"
for file in "$rokina" "$prefix/lib/rokina/rokina.so" "$prefix/lib/rokina/rokina-media.so" "$prefix/share/man/man1/rokina.1"; do
  [ -e "$file" ] || { echo "missing $file" >&2; exit 1; }
done
"$rokina" --version | grep -qx "rokina [0-9.]*" || { echo "$rokina --version fails" >&2; exit 1; }

ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 6 -pix_fmt yuv420p \
  -f yuv4mpegpipe "$work/clean.y4m"
"$streaks" --seed 5 --count 20 "$work/clean.y4m" "$work/noisy.y4m" "$work/mask.y4m"
"$rokina" --quiet "$work/noisy.y4m" "$work/built_in.y4m"
"$rokina" --quiet --plugin "$prefix/lib/rokina/rokina.so" "$work/noisy.y4m" "$work/plugin.y4m"
if cmp -s "$work/noisy.y4m" "$work/built_in.y4m"; then
  echo "the installed rokina repaired nothing" >&2
  exit 1
fi
cmp "$work/built_in.y4m" "$work/plugin.y4m" || { echo "the installed rokina.so repairs differently" >&2; exit 1; }
# A capture file goes through the installed media module, as the Y4M clip did not.
ffmpeg -nostdin -loglevel error -i "$work/noisy.y4m" -c:v ffv1 "$work/capture.mkv"
"$rokina" --quiet "$work/capture.mkv" "$work/repaired.mkv"
ffmpeg -nostdin -loglevel error -i "$work/repaired.mkv" -f yuv4mpegpipe "$work/repaired_capture.y4m"
cmp <(tail -c +"$(($(head -1 "$work/built_in.y4m" | wc -c) + 1))" "$work/built_in.y4m") \
  <(tail -c +"$(($(head -1 "$work/repaired_capture.y4m" | wc -c) + 1))" "$work/repaired_capture.y4m") ||
  { echo "the installed rokina repairs a capture file differently" >&2; exit 1; }

bash "$here/../docs/check_man_page.sh" "$prefix/share/man/man1/rokina.1" "$rokina"

pages="$prefix/share/doc/rokina"
[ -e "$pages/README.md" ] || pages="$prefix"
for page in "$here"/../docs/*.md; do
  [ -e "$pages/docs/$(basename "$page")" ] || { echo "missing $pages/docs/$(basename "$page")" >&2; exit 1; }
done
python3 "$here/../docs/check_pages.py" "$pages" >/dev/null
echo "$prefix: rokina and rokina.so repair alike, a capture file too; the manual page renders; the pages' links resolve"
