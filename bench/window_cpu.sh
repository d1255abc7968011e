#!/usr/bin/env bash
# CPU share and resident memory of the windowed game on a virtual X display
# (Xvfb), once for each way of showing the window: the default choice, the
# GPU renderer (llvmpipe under Xvfb), the window surface and SDL's software
# renderer. Two scenes: the title left idle, and a field with demo play.
#
#   bench/window_cpu.sh [GAMEFOLDER] [SECONDS]
#
# GAMEFOLDER defaults to build/game, SECONDS (measured per run) to 20.
# Needs xvfb-run and iconv (Debian packages xvfb, libc-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(cd "${1:-$here/../build/game}" && pwd)
seconds=${2:-20}
warmup=8
ticks=$(getconf CLK_TCK)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A copy of the game whose saves stay in the scratch folder; for the field a
# debug start into the first demo map with demo play.
prepare() {
  local folder=$scratch/$1
  mkdir -p "$folder/save"
  cp "$game/porukane" "$folder/"
  for part in data sound map text; do ln -sfn "$game/$part" "$folder/$part"; done
  if [ "$1" = field ]; then
    printf '[DebugUse]\r\ndebug.iniを使用するか=1\r\nDEMOプレイするか=1\r\n[MapData]\r\nマップファイル=Demo2_01\r\nX座標=3\r\nY座標=12\r\n[PlayerData]\r\nライフポイント=128\r\nマジックポイント=128\r\nディフェンスLV=1\r\nスピードLV=1\r\nジャンプLV=1\r\nノーマルショットLV=1\r\n' |
      iconv -f UTF-8 -t CP932 > "$folder/debug.ini"
  fi
  echo "$folder"
}

# Prints "cpu% rssMB" of one run.
measure() {
  local folder=$1 presenter=$2
  xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    folder=$1 presenter=$2 warmup=$3 seconds=$4 ticks=$5
    if [ "$presenter" = default ]; then unset PORUKANE_PRESENTER; else export PORUKANE_PRESENTER=$presenter; fi
    "$folder/porukane" --window 2>/dev/null &
    game=$!
    sleep "$warmup"
    cpu() { awk "{print \$14 + \$15}" /proc/$game/stat; }
    before=$(cpu)
    sleep "$seconds"
    after=$(cpu)
    rss=$(awk "/VmRSS/ {print \$2}" /proc/$game/status)
    kill $game; wait $game 2>/dev/null || true
    awk -v b="$before" -v a="$after" -v s="$seconds" -v t="$ticks" -v r="$rss" \
      "BEGIN {printf \"%.1f %.0f\n\", 100 * (a - b) / (s * t), r / 1024}"
  ' measure "$folder" "$presenter" "$warmup" "$seconds" "$ticks"
}

echo "window CPU share under Xvfb, ${seconds} s per run; load: $(uptime | sed 's/.*load average: //')"
printf '%-9s %-7s %8s %8s\n' path scene "CPU %" "RSS MB"
for scene in title field; do
  folder=$(prepare $scene)
  for presenter in default renderer surface software; do
    read -r cpu rss < <(measure "$folder" $presenter)
    printf '%-9s %-7s %8s %8s\n' $presenter $scene "$cpu" "$rss"
  done
done
echo "load after: $(uptime | sed 's/.*load average: //')"
