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
