#!/usr/bin/env bash
# Encodes the dev service's pool of live segments: one test pattern with a beeping tone, in three
# qualities, cut into 2 s MPEG-TS segments on shared key frames so a player can switch between them.
# The service loops over the pool to fake a live window. Skips the work when OUTDIR is complete.
#   usage: encode-hls.sh OUTDIR        (HLS_SECONDS=20 sets the length of the pool)
set -euo pipefail

out=${1:?usage: encode-hls.sh OUTDIR}
seconds=${HLS_SECONDS:-20}
stamp="$out/.complete"
if [ -f "$stamp" ]; then
  echo "HLS pool already in $out"
  exit 0
fi
command -v ffmpeg >/dev/null || { echo "ffmpeg not found: install it (scripts/setup does)" >&2; exit 1; }

# label width height video-bitrate level
qualities=(
  "720p 1280 720 2400k 3.1"
  "480p 854 480 1100k 3.0"
  "360p 640 360 650k 3.0"
)

# The quality and a running clock drawn on the picture make switches and the loop visible.
font=""
for f in "$(dirname "$0")/../../node_modules/vazirmatn/fonts/ttf/Vazirmatn-Bold.ttf" \
         /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; do
  [ -f "$f" ] && { font=$f; break; }
done
have_drawtext=0
filters=$(ffmpeg -hide_banner -filters 2>/dev/null || true)
if [ -n "$font" ] && grep -q ' drawtext ' <<<"$filters"; then
  have_drawtext=1
fi

tmp="$out.tmp.$$"
trap 'rm -rf "$tmp"' EXIT
rm -rf "$tmp"
mkdir -p "$tmp"

n=${#qualities[@]}
graph="[0:v]split=$n"
for i in $(seq 0 $((n - 1))); do graph+="[v$i]"; done
graph+=";[1:a]asplit=$n"
for i in $(seq 0 $((n - 1))); do graph+="[a$i]"; done
outputs=()
for i in $(seq 0 $((n - 1))); do
  read -r label w h rate level <<<"${qualities[$i]}"
  chain="[v$i]scale=$w:$h"
  if [ "$have_drawtext" = 1 ]; then
    size=$((h / 12))
    chain+=",drawtext=fontfile='$font':text='Zelvane dev  $label  %{pts\\:hms}':fontsize=$size"
    chain+=":fontcolor=white:box=1:boxcolor=black@0.55:boxborderw=$((size / 3)):x=(w-tw)/2:y=h-th-$((h / 10))"
  fi
  graph+=";$chain[vo$i]"
  mkdir -p "$tmp/$label"
  outputs+=(
    -map "[vo$i]" -map "[a$i]"
    -c:v libx264 -profile:v baseline -level:v "$level" -preset veryfast -pix_fmt yuv420p
    -b:v "$rate" -maxrate "$rate" -bufsize "$rate"
    -g 60 -keyint_min 60 -sc_threshold 0 -force_key_frames "expr:gte(t,n_forced*2)"
    -c:a aac -b:a 96k -ac 2 -ar 48000
    -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod
    -hls_segment_filename "$tmp/$label/seg_%03d.ts" "$tmp/$label/index.m3u8"
  )
done

echo "Encoding ${seconds}s of HLS test media into $out ..."
start=$(date +%s)
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=$seconds" \
  -f lavfi -i "sine=frequency=330:beep_factor=4:sample_rate=48000:duration=$seconds,volume=0.25" \
  -filter_complex "$graph" "${outputs[@]}"

mkdir -p "$out"
for q in "${qualities[@]}"; do
  read -r label _ <<<"$q"
  rm -rf "${out:?}/$label"
  mv "$tmp/$label" "$out/$label"
done
touch "$stamp"
echo "HLS pool ready in $out ($(( $(date +%s) - start )) s)"
