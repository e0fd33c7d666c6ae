#!/usr/bin/env bash
# check_man_page.sh MAN_PAGE ROKINA: man renders the page without a warning,
# and every option that `rokina --help` lists is in it.
set -euo pipefail
page="$1" rokina="$2"
export LC_ALL=C.UTF-8 MANWIDTH=80
if ! command -v man >/dev/null; then
  echo "man is not installed (scripts/install-deps installs man-db)" >&2
  exit 1
fi
warnings="$(man --warnings -l "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  printf 'man -l %s warns:\n%s\n' "$page" "$warnings" >&2
  exit 1
fi
rendered="$(man -l "$page" 2>/dev/null)"
missing=()
for option in $("$rokina" --help | grep -oE '^  -[-a-z]+(, -[a-z])?' | tr -d ','); do
  grep -qE -- "(^|[ ,])$option([ ,]|\$)" <<<"$rendered" || missing+=("$option")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "options of --help missing from $page: ${missing[*]}" >&2
  exit 1
fi
echo "$page: renders without warnings and lists all $(grep -c '^\.TP' "$page") options of --help"
