# Timing helpers of the speed scripts (sourced, not run).
seconds() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
holds() { awk "BEGIN { exit !($1) }"; }
# Wall time of a command line, the better of two runs.
timed() {
  local best="" start end t
  for _ in 1 2; do
    start="$(seconds)"
    "$@"
    end="$(seconds)"
    t="$(calc "$end - $start")"
    if [ -z "$best" ] || holds "$t < $best"; then best="$t"; fi
  done
  echo "$best"
}
verdict() { if holds "$1"; then echo met; else echo MISSED; fi; }
# One run of a command line: its wall time and its processor time (user and
# system, its children's included), in seconds, as "WALL CPU". The command's
# output is dropped; when it fails, its messages are shown and the script
# stops (call it in a command substitution).
run_times() {
  local TIMEFORMAT='%R %U %S' errors times
  errors="$(mktemp)"
  if ! times="$( { time "$@" >/dev/null 2>"$errors"; } 2>&1 )"; then
    echo "failed: $*" >&2
    cat "$errors" >&2
    rm -f "$errors"
    exit 1
  fi
  rm -f "$errors"
  awk '{ printf "%s %.6f\n", $1, $2 + $3 }' <<<"$times"
}
lesser() { if [ -z "$1" ] || holds "$2 < $1"; then echo "$2"; else echo "$1"; fi; }
