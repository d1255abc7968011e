#!/usr/bin/env bash
# The playtest of the whole world: the recorded routes' itineraries
# (slime-dungeon, then full-game) played from every map entry with a
# person's hands, in a scratch game folder; prints the table of both
# (tests/routes/README.md says how to read it). With --segment NAME it plays
# tests/routes/segments/NAME.plan from its debug start instead. Options after
# it go to the route bot and win over the defaults here: --playtest SEEDS,
# --maps PREFIX, --reaction, --jitter, --jobs. PLAYTEST_ROWS=DIR keeps the
# rows files there.
# usage: scripts/playtest.sh [--segment NAME] [ROUTEBOT OPTIONS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bot=$root/build/tools/routebot/routebot
game=$root/build/game
[ -x "$bot" ] || { echo "playtest.sh: build first (scripts/build.sh)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
segment=
if [ "${1:-}" = --segment ]; then
  segment=${2:?--segment needs a name}
  shift 2
fi
folder=$scratch/game
mkdir -p "$folder/save"
for part in data map sound text porukane; do ln -s "$game/$part" "$folder/$part"; done
# The options the routes were made with (the plans' heads).
options=(--playtest 3 --jobs 6 --step 12 --look 36 --care 20 --limit 8000)
if [ -n "$segment" ]; then
  cp "$root/tests/routes/segments/$segment.debug.ini" "$folder/debug.ini"
  plans=("$root/tests/routes/segments/$segment.plan")
else
  plans=("$root/tests/routes/slime-dungeon.plan" "$root/tests/routes/full-game.plan")
fi
tables=()
for plan in "${plans[@]}"; do
  rows=$scratch/$(basename "$plan" .plan).rows
  nice -n 10 "$bot" --dir "$folder" --plan "$plan" "${options[@]}" "$@" --rows "$rows" > /dev/null
  tables+=(--table "$rows")
  if [ -n "${PLAYTEST_ROWS:-}" ]; then mkdir -p "$PLAYTEST_ROWS" && cp "$rows" "$PLAYTEST_ROWS/"; fi
done
"$bot" "${tables[@]}"
