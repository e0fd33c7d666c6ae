#!/usr/bin/env bash
# Under Wine, what rokina.exe does where a careless user or a small address
# space would lose frames: the output named as the input (three ways); for a
# 32-bit program, 8K frames, which it cannot hold (refused; insisted, then
# either filtered or stopped with a message, never a crash), and 4K, which
# the 4 GB of a large-address-aware program run on more than one thread.
# usage: wine_nothing_lost.sh ROKINA_EXE POINTER_BYTES WINE_RUN [--win64] WINE_PREFIX
set -uo pipefail
exe="$1" pointer_bytes="$2"
shift 2
wine_run=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$exe" rokina.exe
"${wine_run[@]}"  # the prefix, made once
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
run() { "${wine_run[@]}" rokina.exe "$@" 2> err; }
frame() { head -c "$1" /dev/zero | tr '\0' '\200'; }

# A small clip, and 8K and 4K headers with frames of grey.
{ echo "YUV4MPEG2 W64 H48 F25:1 Ip C420jpeg"; for i in 1 2 3; do echo FRAME; frame 4608; done; } > small.y4m
{ echo "YUV4MPEG2 W7680 H4320 F25:1 Ip C420jpeg"; for i in 1 2; do echo FRAME; frame 49766400; done; } > 8k.y4m
{ echo "YUV4MPEG2 W3840 H2160 F25:1 Ip C420jpeg"; for i in 1 2 3; do echo FRAME; frame 12441600; done; } > 4k.y4m
ln small.y4m link.y4m
cp small.y4m original.y4m

for output in small.y4m ./small.y4m link.y4m; do
  run small.y4m "$output"; status=$?
  [ "$status" = 2 ] || fail "same file $output: exit $status"
  grep -q "are the same file" err || fail "same file $output: $(cat err)"
  cmp -s small.y4m original.y4m || fail "same file $output: the input was changed"
  echo "[same file, output $output] exit $status: $(cat err)"
done

# Ctrl-C (Wine turns a SIGINT into the console's Ctrl-C event) while the
# input, a pipe, waits: the frame that has both neighbours is written,
# complete. Wine is started here as wine-run does, with the pipe as standard
# input (wine-run gives a program none).
idle="idle-$$" stopped="stopped-$$.y4m"
mkfifo "$idle"
(head -c $(( $(head -1 small.y4m | wc -c) + 2 * 4614 + 100 )) small.y4m; exec sleep 60) > "$idle" & feeder=$!
arch=win32
[ "${wine_run[1]}" = --win64 ] && arch=win64
(
  export WINEPREFIX="${wine_run[-1]}" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  exec wine rokina.exe - "$stopped" < "$idle" > /dev/null 2> err
) & runner=$!
for _ in $(seq 300); do
  # The program itself, not the start.exe that a 64-bit Wine runs it through.
  windows_pid="$(pgrep -f "(^|\\\\)rokina\\.exe - $stopped" | head -1)"
  [ -n "$windows_pid" ] && break
  sleep 0.1
done
sleep 2
kill -INT "$windows_pid"
wait "$runner"; status=$?
kill "$feeder" 2>/dev/null
[ "$status" = 130 ] || fail "Ctrl-C: exit $status: $(cat err)"
grep -q "stopped by Ctrl-C: 1 frame written, complete" err || fail "Ctrl-C: $(cat err)"
cmp -s "$stopped" <(head -c $(( $(head -1 small.y4m | wc -c) + 4614 )) small.y4m) ||
  fail "Ctrl-C: the output is not the header and the first frame"
echo "[Ctrl-C] exit $status: $(tr '\n' ' ' < err)"

[ "$pointer_bytes" = 4 ] || exit "$failed"
run 8k.y4m out8.y4m; status=$?
[ "$status" = 2 ] || fail "8K: exit $status"
grep -q "even one thread's window of 7680x4320 frames needs about" err || fail "8K: $(cat err)"
[ -e out8.y4m ] && fail "8K: an output was written"
echo "[8K] exit $status: $(cat err)"

run --ignore-memory-limit 8k.y4m out8.y4m; status=$?
header=$(head -1 8k.y4m | wc -c)
size=$(stat -c %s out8.y4m 2>/dev/null || echo -1)
if [ "$status" = 0 ]; then
  cmp -s 8k.y4m out8.y4m || fail "8K insisted: exit 0 with an output unlike the grey input"
elif [ "$status" = 1 ]; then
  grep -q "out of memory\|the filter failed" err || fail "8K insisted: $(cat err)"
  [ $(( (size - header) % 49766406 )) = 0 ] || fail "8K insisted: $size bytes, not the header and whole frames"
else
  fail "8K insisted: exit $status: $(cat err)"
fi
echo "[8K insisted] exit $status, $size bytes: $(tr '\n' ' ' < err)"

run 4k.y4m out4.y4m; status=$?
[ "$status" = 0 ] || fail "4K: exit $status: $(cat err)"
cmp -s 4k.y4m out4.y4m || fail "4K: the grey frames changed"
if grep -q "^rokina: 1 thread instead" err; then fail "4K ran on one thread: $(cat err)"; fi
echo "[4K] exit $status: $(tr '\n' ' ' < err)"
exit "$failed"
