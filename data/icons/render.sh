#!/usr/bin/env bash
# Renders the committed PNG icons from hirfut.svg (rsvg-convert is in Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128; do
  rsvg-convert -w "$size" -h "$size" hirfut.svg -o "hirfut-$size.png"
done
