#!/usr/bin/env bash
# Renders every card in the source tree and the built-in demo with two builds of
# percussomatic-render and compares the files byte for byte (and the exit statuses), e.g.
# an earlier build's tool against this one's after a change that must not alter the sound.
#   tools/render/compare-renders.sh OLD_TOOL NEW_TOOL [SECONDS]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_TOOL NEW_TOOL [SECONDS]" >&2
  exit 2
fi
old="$1" new="$2" seconds="${3:-8}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

same=0 differ=0
compare() {  # name, then the tool's arguments before the output file
  local name="$1" old_status=0 new_status=0
  shift
  "$old" "$@" --seconds "$seconds" "$work/old.wav" >/dev/null 2>&1 || old_status=$?
  "$new" "$@" --seconds "$seconds" "$work/new.wav" >/dev/null 2>&1 || new_status=$?
  if [ "$old_status" != "$new_status" ]; then
    echo "DIFFERS $name: exit $old_status, now $new_status"
    differ=$((differ + 1))
  elif [ "$old_status" != 0 ]; then
    echo "same    $name: both refuse it (exit $old_status)"
    same=$((same + 1))
  elif cmp -s "$work/old.wav" "$work/new.wav"; then
    echo "same    $name: $(stat -c %s "$work/new.wav") bytes"
    same=$((same + 1))
  else
    echo "DIFFERS $name: $(cmp "$work/old.wav" "$work/new.wav" | head -1)"
    differ=$((differ + 1))
  fi
  rm -f "$work/old.wav" "$work/new.wav"
}

compare "the built-in demo"
while IFS= read -r card; do
  compare "${card#"$root/"}" --card "$card"
done < <(find "$root" -name '*.zelcard' -not -path '*/build*' | sort)
echo "$same the same, $differ different"
[ "$differ" = 0 ]
