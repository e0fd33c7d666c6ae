#!/usr/bin/env bash
# The plug-in file's own speed: rokina.auf (i686, SSE2 and AVX2 when the
# processor has it) under Wine against the native plug-in, on the same frames,
# one frame call at a time, median of each case. Target: at most 1.5 x native.
#
#   bench/plugin_speed.sh [--seconds S] [--build DIR] [--windows-build DIR]
#
# Needs both trees built (scripts/build). --seconds is the time spent on each
# case in each tree (default 2; 0 runs each case three times, as a smoke test).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
windows="$root/build-windows"
seconds=2
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --windows-build) windows="$(cd "$2" && pwd)"; shift 2 ;;
    *) echo "plugin_speed.sh: unknown option $1 (accepted: --seconds, --build, --windows-build)" >&2; exit 2 ;;
  esac
done
for file in "$build/bench/rokina_plugin_speed" "$build/plugin/rokina.so" \
            "$windows/bench/rokina_plugin_speed.exe" "$windows/plugin/rokina.auf"; do
  [ -e "$file" ] || { echo "plugin_speed.sh: $file is missing; run scripts/build first" >&2; exit 1; }
done

native="$("$build/bench/rokina_plugin_speed" "$build/plugin/rokina.so" "$seconds")"
# Wine sees the Unix file system as drive Z:.
auf="Z:${windows//\//\\}\\plugin\\rokina.auf"
wine="$("$root/cmake/wine-run" "$windows/wine-prefix" \
  "$windows/bench/rokina_plugin_speed.exe" "$auf" "$seconds")"

echo "ms per frame call: native plug-in, rokina.auf under Wine, ratio (target <= 1.5)"
join <(sort <<<"$native") <(sort <<<"$wine") |
  awk '{ r = $3 / $2; printf "  %-34s %8.3f %8.3f %6.2f x  %s\n", $1, $2, $3, r, r <= 1.5 ? "met" : "MISSED" }'
