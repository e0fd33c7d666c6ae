# Sourced by the bench scripts that run the built rokina on the sample
# footage. The script sets `root` and `frames` (its default), may set
# `more_options` (the names of its other options, for the message) and define
# more_option OPTION VALUE (0 when it took the option), then calls
#   footage_bench_setup SCRIPT-NAME WORK-FOLDER-NAME "$@"
# Every option takes a value. Afterwards `build`, `work`, `frames`, `rokina`
# and `sample` are set, the program and the footage are there, and so is the
# work folder (default BUILD/WORK-FOLDER-NAME).
sample=/usr/share/doc/opencv-doc/examples/data/vtest.avi

footage_bench_setup() {
  local name="$1" folder="$2"
  shift 2
  build="$root/build"
  work=""
  while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || { echo "$name: $1 needs a value" >&2; exit 2; }
    case "$1" in
      --frames) frames="$2" ;;
      --build) build="$(cd "$2" && pwd)" ;;
      --work) work="$2" ;;
      *)
        if ! declare -F more_option >/dev/null || ! more_option "$1" "$2"; then
          echo "$name: unknown option $1 (accepted: --frames, --build, --work${more_options:+, $more_options})" >&2
          exit 2
        fi ;;
    esac
    shift 2
  done
  work="${work:-$build/$folder}"
  rokina="$build/cli/rokina"
  [ -x "$rokina" ] || { echo "$name: $rokina is missing; run scripts/build first" >&2; exit 1; }
  [ -r "$sample" ] || { echo "$name: $sample is missing (package opencv-doc)" >&2; exit 1; }
  mkdir -p "$work"
}

# require_count SCRIPT-NAME OPTION VALUE: stops the script unless VALUE is a
# count from 1 on.
require_count() {
  case "$3" in
    '' | *[!0-9]* | 0) echo "$1: $2 takes a count from 1 on" >&2; exit 2 ;;
  esac
}
