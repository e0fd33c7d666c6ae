# Sourced by the Wine comparison scripts: requires the native tree's programs
# (native_programs NATIVE_BUILD_DIR PROGRAM...) and moves into a scratch
# folder that is removed at exit.
native_programs() {
  local native="$1" program
  shift
  for program in "$@"; do
    if [ ! -x "$native/$program" ]; then
      echo "missing $native/$program: build the native tree ($native) first" >&2
      exit 1
    fi
  done
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}
