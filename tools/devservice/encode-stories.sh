#!/usr/bin/env bash
# Encodes the dev service's story videos: a short one (5 s) and a long one (40 s), portrait, H.264 in
# MP4 with the index up front so a player starts before the whole file is in. Skips done work.
#   usage: encode-stories.sh OUTDIR
set -euo pipefail
out=${1:?usage: encode-stories.sh OUTDIR}
if [ -f "$out/short.mp4" ] && [ -f "$out/long.mp4" ]; then
  echo "Story videos already in $out"
  exit 0
fi
command -v ffmpeg >/dev/null || { echo "ffmpeg not found: install it (scripts/setup does)" >&2; exit 1; }
mkdir -p "$out"
encode() {
  local name=$1 seconds=$2 pattern=$3
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$pattern=size=540x960:rate=30:duration=$seconds" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -profile:v main -movflags +faststart -an "$out/$name.tmp.mp4"
  mv "$out/$name.tmp.mp4" "$out/$name.mp4"
}
encode short 5 testsrc2
encode long 40 smptebars
echo "Story videos in $out"
